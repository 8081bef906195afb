/*
 * Runs FindFile over real folder trees built in a temporary directory and checks both the list in
 * Files() and the order of its callbacks. The Finder fixture installs handlers that append to one
 * event list, and its tests set up files, call run() and then compare that list or the found
 * names. Some tests replace a handler or use the onChange and onFound hooks to abort in the middle
 * of a search. The last tests use separate finders on file systems mounted for the occasion, and
 * are skipped where mounting is not possible.
 */
#include "components/find_file.h"
#include "platform/files/file_attributes.h"
#include "test_files.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using test::makeFolder;
using test::writeFile;

// The fixture fills attributes for "change" events and leaves them 0 for the other kinds. Equality
// compares them too, so an expected "change" has to carry the same attributes as the recorded one.
struct Event {
    std::string kind; // "before", "change", "found", "after"
    std::string folder;
    std::string name;
    int attributes = 0;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << event.kind << ' ' << event.folder << ' ' << event.name;
}

// Runs a finder over a folder of the test and records its events, with folders relative to it.
class Finder : public ::testing::Test {
protected:
    // The handlers capture the fixture, so a test that assigns its own handler also loses the
    // recording and the checks done here for that callback.
    void SetUp() override {
        finder.BeforeExecute = [this](FindFile&) { events.push_back({"before", "", ""}); };
        finder.AfterExecute = [this](FindFile&) { events.push_back({"after", "", ""}); };
        finder.OnChangeFolder = [this](FindFile& sender, const QString& folder, const SearchRec& entry) {
            EXPECT_EQ(&sender, &finder);
            EXPECT_TRUE(folder.endsWith('/')) << folder.toStdString();
            // The folder comes with its trailing slash, so plain concatenation gives the full path
            // of the entry.
            EXPECT_EQ(entry.Path, folder + entry.Name().toString());
            events.push_back(
                {"change", relative(folder), entry.Name().toString().toStdString(), entry.Attr()});
            // The event is recorded before the hook runs, so it stays in the list even if the hook
            // aborts. The hook gets a reference into the vector and must not append to events
            // while using it.
            if (onChange)
                onChange(events.back());
        };
        finder.OnFileFound = [this](FindFile&, const QString& folder, QStringView name) {
            EXPECT_TRUE(folder.endsWith('/'));
            // The match must already be the last item of Files() when this callback comes, which
            // is why an abort from here keeps it.
            EXPECT_EQ(finder.Files().constLast(), folder + name.toString());
            events.push_back({"found", relative(folder), name.toString().toStdString()});
            if (onFound)
                onFound(events.back());
        };
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // With the test folder at /tmp/t, "/tmp/t/A/" becomes "A/" and "/tmp/t/" becomes an empty
    // string. A path outside the test folder is returned whole.
    std::string relative(const QString& folder) const {
        const QString root = dir.path() + '/';
        return folder.startsWith(root) ? folder.mid(root.size()).toStdString() : folder.toStdString();
    }

    // The event list is not cleared here, so a second run in the same test appends to the events
    // of the first. Files() holds the results of the latest run alone.
    void run(const QString& directory, const QString& filter, bool recurse) {
        finder.setDirectory(directory);
        finder.setFilter(filter);
        finder.setRecurse(recurse);
        finder.Execute();
    }

    // A set makes the comparison independent of the order in which the file system lists a folder.
    // It also hides duplicates, so tests that care about counts look at Files().size().
    std::set<std::string> foundNames() const {
        std::set<std::string> names;
        for (const QString& file : finder.Files())
            names.insert(relative(file));
        return names;
    }

    // Keeps the recorded order, so the last selected event is the latest of its kind.
    std::vector<Event> eventsOf(const std::string& kind) const {
        std::vector<Event> selected;
        std::copy_if(events.begin(), events.end(), std::back_inserter(selected),
                     [&](const Event& event) { return event.kind == kind; });
        return selected;
    }

    // Declared before the finder and so destroyed after it; its destructor removes the tree from
    // disk.
    QTemporaryDir dir;
    FindFile finder;
    std::vector<Event> events;
    // Both hooks start out empty, and the handlers test them before the call, so a test sets just
    // the one it needs.
    std::function<void(const Event&)> onChange;
    std::function<void(const Event&)> onFound;
};

TEST_F(Finder, StartsWithItsDefaults) {
    EXPECT_FALSE(finder.Recurse());
    EXPECT_EQ(finder.Filter(), "*.*");
    EXPECT_TRUE(finder.Directory().isEmpty());
    EXPECT_TRUE(finder.Files().isEmpty());
}

// A holds B and C; each folder's subfolders are reported as they are queued, before its own
// matches, and each match is reported as a change and then as found ("." and ".." only as a change).
TEST_F(Finder, ReportsEventsInWalkOrder) {
    writeFile(path("A/a.wav"));
    writeFile(path("A/B/b.wav"));
    writeFile(path("A/C/c.wav"));
    run(path("A"), "*.*", true);

    // Asserted rather than expected, because events[1] and events[2] are read below.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), (Event{"before", "", ""}));
    EXPECT_EQ(events.back(), (Event{"after", "", ""}));
    // B and C may be listed in either order, so the pair is compared as a set and the recorded
    // order decides what is expected later.
    const std::set<std::string> queued = {events[1].name, events[2].name};
    EXPECT_EQ(queued, (std::set<std::string>{"B", "C"}));
    EXPECT_EQ(events[1].folder, "A/");
    EXPECT_EQ(events[2].folder, "A/");

    // The rest, folder by folder: A's entries, then those of the first queued, then the other.
    const std::vector<std::string> expectedFolders = {"A/", "A/" + events[1].name + "/",
                                                      "A/" + events[2].name + "/"};
    const std::vector<std::set<std::string>> expectedNames = {
        {".", "..", "B", "C", "a.wav"},
        {".", "..", events[1].name == "B" ? "b.wav" : "c.wav"},
        {".", "..", events[2].name == "B" ? "b.wav" : "c.wav"}};
    // Index 0 is "before" and 1 and 2 are the queued subfolders. A then gives 5 changes and 3
    // finds, and B and C give 3 changes and 1 find each, so at goes 3, 11, 15, 19.
    std::size_t at = 3;
    for (std::size_t folder = 0; folder < expectedFolders.size(); ++folder) {
        std::set<std::string> names;
        // The bound at + 1 keeps the closing "after" event out of the loop; a change of folder
        // ends the group.
        while (at + 1 < events.size() && events[at].folder == expectedFolders[folder]) {
            const Event& change = events[at++];
            EXPECT_EQ(change.kind, "change") << change;
            names.insert(change.name);
            if (change.name != "." && change.name != "..") {
                ASSERT_LT(at, events.size());
                EXPECT_EQ(events[at++], (Event{"found", change.folder, change.name}));
            }
        }
        EXPECT_EQ(names, expectedNames[folder]) << expectedFolders[folder];
    }
    // With 20 events in all, at must have stopped at 19, leaving nothing but "after".
    EXPECT_EQ(at + 1, events.size());
    EXPECT_EQ(foundNames(), (std::set<std::string>{"A/B", "A/C", "A/a.wav", "A/B/b.wav", "A/C/c.wav"}));
}

// Depth is the number of slashes in the relative path, and it may never drop from one result to
// the next. A depth-first walk would give "a/aa/x.wav" (2) before "b/x.wav" (1) and fail. Siblings
// may come in either order.
TEST_F(Finder, WalksBreadthFirst) {
    for (const char* file : {"x.wav", "a/x.wav", "b/x.wav", "a/aa/x.wav", "b/bb/x.wav", "a/aa/aaa/x.wav"})
        writeFile(path(file));
    run(dir.path(), "*.wav", true);

    ASSERT_EQ(finder.Files().size(), 6);
    // Starts below any real depth so that the first file, at depth 0, passes.
    int previousDepth = -1;
    for (const QString& file : finder.Files()) {
        const std::string name = relative(file);
        const int depth = static_cast<int>(std::count(name.begin(), name.end(), '/'));
        EXPECT_GE(depth, previousDepth) << file.toStdString();
        previousDepth = depth;
    }
    const std::vector<Event> found = eventsOf("found");
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found.back().folder, "a/aa/aaa/");
}

TEST_F(Finder, GivesTheSamePathsWithOrWithoutATrailingSlash) {
    writeFile(path("top/one.wav"));
    writeFile(path("top/sub/two.wav"));
    run(path("top"), "*.wav", true);
    // A copy is needed, since the next run replaces the finder's list. The comparison below covers
    // order as well as content.
    const QStringList without = finder.Files();
    run(path("top") + '/', "*.wav", true);
    EXPECT_EQ(finder.Files(), without);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"top/one.wav", "top/sub/two.wav"}));
}

TEST_F(Finder, WithoutRecursionListsMatchingSubfoldersButDoesNotEnterThem) {
    writeFile(path("x.wav"));
    writeFile(path("y.txt"));
    // This folder's name matches the filter, so it is reported like a file; "sub" does not match
    // and must not appear.
    makeFolder(path("folder.wav"));
    writeFile(path("sub/z.wav"));
    run(dir.path(), "*.wav", false);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"x.wav", "folder.wav"}));
    for (const Event& change : eventsOf("change"))
        EXPECT_EQ(change.folder, "");
}

TEST_F(Finder, StarDotStarMatchesEveryNameButReportsNoDotEntries) {
    writeFile(path("README"));
    writeFile(path("a.wav"));
    makeFolder(path("sub"));
    run(dir.path(), "*.*", false);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"README", "a.wav", "sub"}));
    std::set<std::string> changed;
    for (const Event& change : eventsOf("change"))
        changed.insert(change.name);
    // The dot entries match the filter and show up as changes, yet foundNames() above must not
    // contain them.
    EXPECT_EQ(changed, (std::set<std::string>{".", "..", "README", "a.wav", "sub"}));
}

TEST_F(Finder, IgnoresCaseOfNamesAndPattern) {
    // "d.wave" and "wav" guard the ends of the pattern: the extension must end the name, and the
    // dot is required.
    for (const char* name : {"a.wav", "B.WAV", "c.Wav", "Ärger.WAV", "d.wave", "e.txt", "wav"})
        writeFile(path(QString::fromUtf8(name)));
    run(dir.path(), "*.WAV", false);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"a.wav", "B.WAV", "c.Wav", "Ärger.WAV"}));
    run(dir.path(), QString::fromUtf8("ä*"), false);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"Ärger.WAV"}));
}

TEST_F(Finder, AnEmptyFilterFindsNothingButStillWalks) {
    writeFile(path("a.wav"));
    writeFile(path("sub/b.wav"));
    writeFile(path("sub/deeper/c.wav"));
    run(dir.path(), "", true);
    EXPECT_TRUE(finder.Files().isEmpty());
    const std::vector<Event> changes = eventsOf("change");
    // No name matches, so the changes left are those from queueing subfolders: "sub" from the
    // start folder, then "deeper" from "sub/".
    ASSERT_EQ(changes.size(), 2u);
    // The attributes are copied from the recorded event, because equality includes them and their
    // full value is not what is tested here.
    EXPECT_EQ(changes[0], (Event{"change", "", "sub", changes[0].attributes}));
    EXPECT_EQ(changes[1], (Event{"change", "sub/", "deeper", changes[1].attributes}));
    EXPECT_TRUE(changes[0].attributes & faDirectory);
}

TEST_F(Finder, AnEmptyDirectoryOnlyFiresBeforeAndAfter) {
    // A stale entry shows that Execute empties the list even when there is no directory to search.
    finder.setFiles({"left over"});
    run("", "*.*", true);
    EXPECT_EQ(events, (std::vector<Event>{{"before", "", ""}, {"after", "", ""}}));
    EXPECT_TRUE(finder.Files().isEmpty());
}

TEST_F(Finder, AMissingDirectoryFindsNothing) {
    run(path("missing"), "*.*", true);
    EXPECT_EQ(events, (std::vector<Event>{{"before", "", ""}, {"after", "", ""}}));
    // The non-recursive search is tried too. Events are not compared again, as they now hold both
    // runs.
    run(path("missing"), "*.*", false);
    EXPECT_TRUE(finder.Files().isEmpty());
}

TEST_F(Finder, ReportsEntryAttributes) {
    writeFile(path(".hidden.wav"));
    writeFile(path("plain.wav"));
    makeFolder(path("folder.wav"));
    run(dir.path(), "*.wav", false);
    for (const Event& change : eventsOf("change")) {
        // Comparing two booleans checks both directions: the flag is set on the one expected entry
        // and clear on the others. A leading dot is what makes a name hidden.
        EXPECT_EQ(bool(change.attributes & faDirectory), change.name == "folder.wav") << change;
        EXPECT_EQ(bool(change.attributes & faHidden), change.name == ".hidden.wav") << change;
    }
}

// The start folder is scanned before "sub", so the third match comes while f0 to f4 are being
// listed. No event may then carry the folder "sub/", and "after" still has to come last.
TEST_F(Finder, AbortFromFileFoundKeepsWhatWasFoundUpToThere) {
    for (int i = 0; i < 5; ++i) {
        writeFile(path(QStringLiteral("f%1.wav").arg(i)));
        writeFile(path(QStringLiteral("sub/g%1.wav").arg(i)));
    }
    int found = 0;
    onFound = [&](const Event&) {
        if (++found == 3)
            finder.Abort();
    };
    run(dir.path(), "*.wav", true);
    EXPECT_EQ(finder.Files().size(), 3);
    EXPECT_EQ(events.back(), (Event{"after", "", ""}));
    EXPECT_EQ(events[events.size() - 2].kind, "found");
    for (const Event& event : events)
        EXPECT_NE(event.folder, "sub/") << event;
}

// Either file may be listed first, so the name is taken from the event. The four events are
// before, change, found and after: the abort takes effect once the current match is finished.
TEST_F(Finder, AbortFromTheChangeOfAMatchStillAddsThatMatch) {
    writeFile(path("a.wav"));
    writeFile(path("b.wav"));
    onChange = [&](const Event& event) {
        if (event.name.ends_with(".wav"))
            finder.Abort();
    };
    run(dir.path(), "*.wav", false);
    ASSERT_EQ(finder.Files().size(), 1);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].kind, "change");
    EXPECT_EQ(events[2], (Event{"found", "", events[1].name}));
}

// The abort comes with the first queued subfolder, so the second is not reported and not even the
// start folder is scanned for "a.wav".
TEST_F(Finder, AbortWhileQueueingSubfoldersScansNothing) {
    writeFile(path("a.wav"));
    writeFile(path("one/b.wav"));
    writeFile(path("two/c.wav"));
    onChange = [&](const Event&) { finder.Abort(); };
    run(dir.path(), "*.wav", true);
    EXPECT_TRUE(finder.Files().isEmpty());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, "change");
    EXPECT_EQ(events[2].kind, "after");
}

TEST_F(Finder, AbortFromBeforeExecuteSearchesNothing) {
    writeFile(path("a.wav"));
    writeFile(path("sub/b.wav"));
    finder.BeforeExecute = [this](FindFile& sender) {
        events.push_back({"before", "", ""});
        sender.Abort();
    };
    for (const bool recurse : {false, true}) {
        // run() does not clear the events, so without this the second pass would also see those of
        // the first.
        events.clear();
        run(dir.path(), "*.*", recurse);
        EXPECT_EQ(events, (std::vector<Event>{{"before", "", ""}, {"after", "", ""}})) << recurse;
        EXPECT_TRUE(finder.Files().isEmpty());
    }
    // The next search starts afresh.
    finder.BeforeExecute = nullptr;
    run(dir.path(), "*.wav", true);
    EXPECT_EQ(finder.Files().size(), 2);
}

// The exception passes out of Execute to the caller. The replaced handler records nothing, so the
// list ends with the "change" of the match, and a missing "after" shows that AfterExecute was
// skipped.
TEST_F(Finder, AHandlerErrorEndsTheSearchWithoutAfterExecute) {
    writeFile(path("a.wav"));
    finder.OnFileFound = [](FindFile&, const QString&, QStringView) { throw std::runtime_error("stop"); };
    finder.setDirectory(dir.path());
    finder.setFilter("*.wav");
    EXPECT_THROW(finder.Execute(), std::runtime_error);
    EXPECT_EQ(events,
              (std::vector<Event>{{"before", "", ""}, {"change", "", "a.wav", events.back().attributes}}));
}

TEST_F(Finder, WorksWithoutHandlers) {
    writeFile(path("a.wav"));
    writeFile(path("sub/b.wav"));
    // A fresh finder has no handlers, unlike the fixture's. The exact list can be compared because
    // the two files lie at different depths, which fixes their order.
    FindFile bare;
    bare.setDirectory(dir.path());
    bare.setFilter("*.wav");
    bare.setRecurse(true);
    bare.Execute();
    EXPECT_EQ(bare.Files(), (QStringList{path("a.wav"), path("sub/b.wav")}));
}

TEST_F(Finder, DoesNotFollowLinksToFolders) {
    writeFile(path("top/real/x.wav"));
    // QFile::link takes the target first and the link's name second. This link points back to its
    // own parent folder, so following it would lead round in circles.
    ASSERT_TRUE(QFile::link(path("top"), path("top/loop")));
    ASSERT_TRUE(QFile::link(path("top/real"), path("top/alias")));
    run(path("top"), "*.wav", true);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"top/real/x.wav"}));
    // With "*" the links are listed as matches of their own, though nothing below them is.
    run(path("top"), "*", true);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"top/real", "top/loop", "top/alias", "top/real/x.wav"}));
}

// The start folder is the exception to not following links: it is entered, and the results keep
// the name of the link rather than that of its target.
TEST_F(Finder, StartsInALinkedFolder) {
    writeFile(path("real/x.wav"));
    writeFile(path("real/sub/y.wav"));
    ASSERT_TRUE(QFile::link(path("real"), path("alias")));
    run(path("alias"), "*.wav", true);
    EXPECT_EQ(foundNames(), (std::set<std::string>{"alias/x.wav", "alias/sub/y.wav"}));
}

TEST_F(Finder, SkipsUnreadableFoldersWithoutError) {
    writeFile(path("open/a.wav"));
    writeFile(path("closed/b.wav"));
    writeFile(path("closed/inner/c.wav"));
    // QTemporaryDir creates its folder for the owner alone, so it is opened up for the reduced
    // privileges used below.
    test::setPermissions(dir.path(), 0755);
    test::setPermissions(path("open"), 0755);
    test::setPermissions(path("closed"), 0000);
    // Root can read a folder whatever its mode bits say, so the walk has to run without privileges
    // to meet the closed folder. The lambda reports a failure as text, and an empty string means
    // success.
    const std::string failure = test::runWithoutPrivileges([&]() -> std::string {
        FindFile walker;
        walker.setDirectory(dir.path());
        walker.setFilter("*.wav");
        walker.setRecurse(true);
        int afterCount = 0;
        walker.AfterExecute = [&](FindFile&) { ++afterCount; };
        walker.Execute();
        if (walker.Files() != QStringList{path("open/a.wav")})
            return "found: " + walker.Files().join(", ").toStdString();
        if (afterCount != 1)
            return "AfterExecute did not come once";
        // The same walker now starts in the closed folder itself. The count must reach 2, so this
        // search too has to end normally with AfterExecute.
        walker.setDirectory(path("closed"));
        walker.Execute();
        if (!walker.Files().isEmpty() || afterCount != 2)
            return "an unreadable start folder yielded something";
        return {};
    });
    // Access is restored before the fixture goes away, as an owner without root rights could not
    // otherwise delete the folder's contents.
    test::setPermissions(path("closed"), 0755);
    EXPECT_EQ(failure, "");
}

TEST_F(Finder, DoesNotWalkIntoKernelFileSystems) {
    std::set<std::string> queuedAtRoot;
    // Subfolders of the root are all queued before a deeper folder is read, so the set is complete
    // when the first callback from below "/" arrives. Aborting there spares the test a walk over
    // the whole machine.
    finder.OnChangeFolder = [&](FindFile& sender, const QString& folder, const SearchRec& entry) {
        if (folder == "/")
            queuedAtRoot.insert(entry.Name().toString().toStdString());
        else
            sender.Abort();
    };
    finder.OnFileFound = nullptr;
    // The empty filter matches no name, which leaves just the callbacks for queued subfolders.
    run("/", "", true);
    // Shows that the root was really read; otherwise the zero counts below would prove nothing.
    EXPECT_TRUE(queuedAtRoot.count("etc") || queuedAtRoot.count("usr"));
    EXPECT_EQ(queuedAtRoot.count("proc"), 0u);
    EXPECT_EQ(queuedAtRoot.count("sys"), 0u);
    EXPECT_EQ(queuedAtRoot.count("dev"), 0u);
}

// The paths a recursive search below the folder finds, relative to it and sorted.
std::string walkBelow(const QString& folder, bool stayOnFileSystem) {
    FindFile finder;
    finder.setDirectory(folder);
    finder.setFilter(QStringLiteral("*"));
    finder.setRecurse(true);
    finder.setStayOnFileSystem(stayOnFileSystem);
    finder.Execute();
    QStringList found;
    // Cuts off the folder and one slash, so the folder must be given without a trailing slash. For
    // "/t/top", 6 characters long, "/t/top/mounted/deeper" is cut at 7 and gives "mounted/deeper".
    for (const QString& file : finder.Files())
        found.append(file.mid(folder.size() + 1));
    // Listing order varies between file systems; sorting lets callers compare against one fixed
    // string.
    found.sort();
    // A walk that went astray finds thousands of names; the first ones tell where.
    return found.join(u' ').left(300).toStdString();
}

TEST(FinderOnSeveralFileSystems, StaysOnTheStartFoldersFileSystemWhenAsked) {
    QTemporaryDir dir;
    const QString top = dir.filePath("top");
    writeFile(top + "/a.wav");
    makeFolder(top + "/mounted");
    ASSERT_TRUE(QFile::link(top, dir.filePath("alias")));
    // An empty optional means that the file system could not be mounted, while an empty string
    // inside it means that the checks passed.
    const std::optional<std::string> failure =
        test::runOnSmallFileSystem(top + "/mounted", 64, [&]() -> std::string {
            // The files are created inside the callback so that they land on the mounted file
            // system and not in the folder beneath it. Opening for writing is enough to create an
            // empty file.
            if (!QDir().mkpath(top + "/mounted/deeper") ||
                !QFile(top + "/mounted/deeper/b.wav").open(QIODevice::WriteOnly))
                return "cannot write to the mounted file system";
            const std::string staying = walkBelow(top, true);
            // The mount point itself is listed, being an entry of its parent, but nothing below it
            // may appear.
            if (staying != "a.wav mounted")
                return "staying found: " + staying;
            const std::string crossing = walkBelow(top, false);
            if (crossing != "a.wav mounted mounted/deeper mounted/deeper/b.wav")
                return "crossing found: " + crossing;
            // Started through a link, the search knows the mounts below its folder all the same.
            const std::string linked = walkBelow(dir.filePath("alias"), true);
            if (linked != "a.wav mounted")
                return "staying from the link found: " + linked;
            return {};
        });
    if (!failure)
        GTEST_SKIP() << "this machine lets no test mount a file system of its own";
    EXPECT_EQ(*failure, "");
}

TEST(FinderOnSeveralFileSystems, NeverEntersAKernelFileSystemMountedBelowItsStart) {
    QTemporaryDir dir;
    const QString top = dir.filePath("top");
    makeFolder(top + "/jail");
    // The mount covers top and hides the "jail" folder made above, so mkpath creates it again on
    // the new file system together with "proc".
    const std::optional<std::string> failure = test::runOnSmallFileSystem(top, 64, [&]() -> std::string {
        if (!QFile(top + "/a.wav").open(QIODevice::WriteOnly) || !QDir().mkpath(top + "/jail/proc"))
            return "cannot write to the mounted file system";
        if (!test::mountPrivately("proc", top + "/jail/proc"))
            return "no proc";
        // Crossing file systems is allowed here, so staying out of "jail/proc" cannot come from
        // that setting. The folder is still listed as an entry of "jail".
        const std::string found = walkBelow(top, false);
        if (found != "a.wav jail jail/proc")
            return "found: " + found;
        return {};
    });
    // Two things may be refused, the outer mount and the proc mount within it; either one skips
    // the test. The optional is checked first, before its value is read.
    if (!failure || *failure == "no proc")
        GTEST_SKIP() << "this machine lets no test mount a proc file system of its own";
    EXPECT_EQ(*failure, "");
}

} // namespace
} // namespace cantrevo

/*
 * Checks how ShellNamespace maps item ids to names, icons and file paths and back, on real folders
 * made in a temporary folder. The fixture builds the tree before a test runs; the test may add
 * folders of its own, then makes a ShellNamespace from a set of roots and questions it. An id is a
 * list of strings read from the desktop down: the empty list is the desktop itself, and each
 * further string goes one level deeper. Lookups that can fail return an optional, so "no id" or
 * "no listing" stays distinct from an empty one.
 */
#include "../app/permission_checks.h"
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "../shell_test_roots.h"
#include "../temp_folders.h"
#include "platform/shell/shell_namespace.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

// home/ with a desktop folder home/Desktop, and two mounts of their own: disk (local) and net (network).
class ShellNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(temp_.isValid());
        // home/.cache is there to be hidden, and empty has nothing in it for the subfolder tests.
        makeFolders(base(), {"home/Desktop/Projects/beats", "home/Music/loops", "home/.cache/x",
                             "disk/samples", "net/share/deep", "empty"});
        makeFiles(base(), {"home/Desktop/notes.txt", "home/Music/kick.wav"});
    }
    QString base() const { return temp_.path(); }
    QString home() const { return base() + QStringLiteral("/home"); }
    // The last field of a mount is its label. The one for net is left empty, so that mount shows
    // its bare path.
    ShellNamespace::Roots roots() const {
        return testRoots(base(), {{QStringLiteral("disk"), MountKind::Removable, QStringLiteral("Stick")},
                                  {QStringLiteral("net"), MountKind::Network, {}}});
    }
    // Keeps the order of the listing, so comparing the result checks the sorting as well as the
    // contents.
    static QStringList names(const std::vector<ShellItem>& items) {
        QStringList result;
        for (const ShellItem& item : items)
            result.append(item.displayName);
        return result;
    }

    // Each test has its own fixture and so its own tree, which is removed with it; folders added
    // by one test are not seen by another.
    QTemporaryDir temp_;
};

TEST_F(ShellNamespaceTest, DesktopHoldsHomeComputerAndTheDesktopFolders) {
    const ShellNamespace shell(roots());
    const auto items = shell.children({}, {});
    ASSERT_TRUE(items);
    // Home and Computer keep fixed places ahead of the folders, not alphabetical ones. The default
    // options leave notes.txt out.
    EXPECT_EQ(names(*items), (QStringList{"Home", "Computer", "Projects"}));
    EXPECT_EQ(shell.describe({}).displayName, QStringLiteral("Desktop"));
    // The desktop and Computer have no path of their own, although the desktop's further items
    // come from home/Desktop.
    EXPECT_EQ(shell.path({}), QString());
    EXPECT_EQ(shell.path({items->at(1).item}), QString());
    EXPECT_EQ(shell.path({items->at(0).item}), home());
    EXPECT_EQ(shell.path({items->at(2).item}), home() + QStringLiteral("/Desktop/Projects"));
    EXPECT_EQ(items->at(0).iconKind, ShellIconKind::Home);
    EXPECT_EQ(items->at(1).iconKind, ShellIconKind::Computer);

    // The options are folders, files and hidden ones, in this order.
    const auto withFiles = shell.children({}, {true, true, false});
    ASSERT_TRUE(withFiles);
    EXPECT_EQ(names(*withFiles), (QStringList{"Home", "Computer", "Projects", "notes.txt"}));
    EXPECT_FALSE(withFiles->back().isFolder);
}

TEST_F(ShellNamespaceTest, ComputerListsTheMountsWithTheirNamesAndKinds) {
    const ShellNamespace shell(roots());
    const auto computer = shell.children({}, {})->at(1);
    const auto mounts = shell.children({computer.item}, {});
    ASSERT_TRUE(mounts);
    EXPECT_EQ(names(*mounts), (QStringList{"/", "Stick (" + base() + "/disk)", base() + "/net"}));
    EXPECT_EQ(mounts->at(1).iconKind, ShellIconKind::RemovableDrive);
    EXPECT_EQ(mounts->at(2).iconKind, ShellIconKind::NetworkDrive);
    // Below a mount an item is just the folder's name, so an id can be put together by hand.
    EXPECT_EQ(shell.path({computer.item, mounts->at(1).item, QStringLiteral("samples")}),
              base() + QStringLiteral("/disk/samples"));
}

struct RouteCase {
    const char* relativePath; // below the temporary folder
    int routeItems;           // items from the desktop down
    const char* firstDisplayName;
};

// GoogleTest finds this through the namespace of RouteCase; without it a failing case would print
// as raw bytes.
void PrintTo(const RouteCase& row, std::ostream* out) {
    *out << row.relativePath;
}

class ShellNamespaceRoute : public ShellNamespaceTest, public ::testing::WithParamInterface<RouteCase> {};

// Each path goes through its nearest root and comes back as the same path.
TEST_P(ShellNamespaceRoute, ParsesThroughTheNearestRootAndBack) {
    const ShellNamespace shell(roots());
    const RouteCase& row = GetParam();
    const QString path = base() + u'/' + QString::fromLatin1(row.relativePath);
    const std::optional<ShellItemId> id = shell.parsePath(path);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), row.routeItems);
    // The first item alone is a valid id one level below the desktop, and its name tells which
    // root the route took.
    EXPECT_EQ(shell.describe(id->mid(0, 1)).displayName, QString::fromLatin1(row.firstDisplayName));
    EXPECT_EQ(shell.path(*id), path);
}

// home/Desktop is reached as Home, Desktop, which is 2 items. What lies inside it starts at the
// desktop instead: home/Desktop/Projects/beats is Projects, beats, also 2. net/share/deep is
// Computer, the mount, share, deep, which is 4.
INSTANTIATE_TEST_SUITE_P(Table, ShellNamespaceRoute,
                         ::testing::Values(RouteCase{"home", 1, "Home"},
                                           RouteCase{"home/Music/loops", 3, "Home"},
                                           RouteCase{"home/Desktop", 2, "Home"},
                                           RouteCase{"home/Desktop/Projects/beats", 2, "Projects"},
                                           RouteCase{"disk", 2, "Computer"},
                                           RouteCase{"disk/samples", 3, "Computer"},
                                           RouteCase{"net/share/deep", 4, "Computer"}),
                         named_cases::PrintedName());

TEST_F(ShellNamespaceTest, PathsOutsideHomeGoThroughTheRootMount) {
    const ShellNamespace shell(roots());
    const std::optional<ShellItemId> id = shell.parsePath(QStringLiteral("/usr/share/"));
    ASSERT_TRUE(id);
    // Leaves out the first item, above the mount. The slash at the end of the path adds no empty
    // item.
    EXPECT_EQ(id->mid(1), (QStringList{"/", "usr", "share"}));
    EXPECT_EQ(shell.path(*id), QStringLiteral("/usr/share"));
    EXPECT_EQ(shell.path(*shell.parsePath(QStringLiteral("/"))), QStringLiteral("/"));
    // An empty path gives no id at all, not the empty id, which would mean the desktop.
    EXPECT_FALSE(shell.parsePath(QString()));
}

TEST_F(ShellNamespaceTest, FoldersListInReadingOrderWithoutHiddenOnes) {
    makeFolders(home(), {"sort/folder10", "sort/Folder2", "sort/alpha", "sort/.hidden"});
    makeFiles(home(), {"sort/a.wav"});
    const ShellNamespace shell(roots());
    const ShellItemId sorted = *shell.parsePath(home() + QStringLiteral("/sort"));
    // Case is ignored and digits compare as numbers: 2 comes before 10, where comparing character
    // by character would put folder10 before Folder2.
    EXPECT_EQ(names(*shell.children(sorted, {})), (QStringList{"alpha", "Folder2", "folder10"}));
    // Files follow all folders, so a.wav comes last although it would sort before alpha.
    EXPECT_EQ(names(*shell.children(sorted, {true, true, true})),
              (QStringList{".hidden", "alpha", "Folder2", "folder10", "a.wav"}));
    EXPECT_EQ(names(*shell.children(sorted, {false, true, false})), (QStringList{"a.wav"}));
    // A path need not exist to be parsed; only listing it fails, with no value instead of an empty
    // list.
    EXPECT_FALSE(shell.children(*shell.parsePath(home() + QStringLiteral("/missing")), {}));
}

TEST_F(ShellNamespaceTest, SubfolderTestSeesFoldersLinksAndTheHiddenOption) {
    makeFolders(base(), {"onlyhidden/.secret", "withlink", "onlyfiles"});
    makeFiles(base(), {"onlyfiles/a.wav", "onlyfiles/b.wav"});
    ASSERT_TRUE(QFile::link(base() + QStringLiteral("/disk"), base() + QStringLiteral("/withlink/disk")));
    // A link to a file, named without an extension, must not be taken for a subfolder.
    ASSERT_TRUE(
        QFile::link(base() + QStringLiteral("/onlyfiles/a.wav"), base() + QStringLiteral("/onlyfiles/c")));
    const ShellNamespace shell(roots());
    const auto has = [&](const char* relative, bool hidden) {
        return shell.mayHaveSubFolders(*shell.parsePath(base() + u'/' + QString::fromLatin1(relative)),
                                       hidden);
    };
    EXPECT_TRUE(has("home", false));
    EXPECT_FALSE(has("empty", false));
    EXPECT_FALSE(has("onlyfiles", true));
    EXPECT_FALSE(has("onlyhidden", false));
    EXPECT_TRUE(has("onlyhidden", true));
    EXPECT_TRUE(has("withlink", false));
    EXPECT_FALSE(has("missing", false));
    const auto linked = shell.children(*shell.parsePath(base() + QStringLiteral("/withlink")), {});
    ASSERT_TRUE(linked);
    EXPECT_EQ(names(*linked), QStringList{"disk"});
}

// With hidden folders shown, a folder whose link count tells of a subfolder is not read: here it
// cannot be, and still has one.
TEST_F(ShellNamespaceTest, SubfolderTestWithHiddenFoldersTakesTheLinkCountWithoutReading) {
    makeFolders(base(), {"closed/inner", "closedempty"});
    const ShellNamespace shell(roots());
    const ShellItemId closed = *shell.parsePath(base() + QStringLiteral("/closed"));
    const ShellItemId closedEmpty = *shell.parsePath(base() + QStringLiteral("/closedempty"));
    // With only the execute right the folder can be entered and its link count queried, but its
    // entries cannot be listed.
    ASSERT_TRUE(QFile::setPermissions(base() + QStringLiteral("/closed"), QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(base() + QStringLiteral("/closedempty"), QFileDevice::ExeOwner));
    {
        const test::PermissionChecks permissions;
        // Where a file system counts subfolders as links, a folder has 2 of its own and one more
        // for each subfolder: closed has 3, closedempty 2.
        EXPECT_TRUE(shell.mayHaveSubFolders(closed, true));
        EXPECT_FALSE(shell.mayHaveSubFolders(closedEmpty, true));
    }
    // Gives the rights back so that the temporary folder can be deleted. The checks above do not
    // end the test when they fail, so this still runs.
    QFile::setPermissions(base() + QStringLiteral("/closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(base() + QStringLiteral("/closedempty"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A network mount may hang: it is never opened to find out whether it has subfolders.
TEST_F(ShellNamespaceTest, NetworkFoldersAreNotProbedForSubfolders) {
    makeFolders(base(), {"net/emptyshare"});
    const ShellNamespace shell(roots());
    // The share is empty, yet the answer is yes, since it is given without looking. The empty
    // local folder below gets a no.
    EXPECT_TRUE(shell.mayHaveSubFolders(*shell.parsePath(base() + QStringLiteral("/net/emptyshare")), false));
    EXPECT_TRUE(shell.isOnNetwork(*shell.parsePath(base() + QStringLiteral("/net"))));
    EXPECT_FALSE(shell.isOnNetwork(*shell.parsePath(base() + QStringLiteral("/disk"))));
    EXPECT_FALSE(shell.mayHaveSubFolders(*shell.parsePath(base() + QStringLiteral("/empty")), false));
}

TEST_F(ShellNamespaceTest, SpecialFoldersWithoutCounterpartHaveNoLocation) {
    const ShellNamespace shell(roots());
    // The desktop has a location, the empty id; this differs from the folders below that have
    // none.
    EXPECT_EQ(shell.specialFolderLocation(Pidls::PIDL_DESKTOP), ShellItemId());
    EXPECT_EQ(shell.describe(*shell.specialFolderLocation(Pidls::PIDL_DRIVES)).displayName,
              QStringLiteral("Computer"));
    EXPECT_EQ(shell.path(*shell.specialFolderLocation(Pidls::PIDL_DESKTOPDIRECTORY)),
              home() + QStringLiteral("/Desktop"));
    EXPECT_FALSE(shell.specialFolderLocation(Pidls::PIDL_PRINTERS));
    EXPECT_FALSE(shell.specialFolderLocation(Pidls::PIDL_BITBUCKET));
}

TEST_F(ShellNamespaceTest, DesktopFolderThatIsHomeAddsNoDesktopItems) {
    // Home and desktop are the same folder here, and there are no further mounts.
    const ShellNamespace shell({home(), home(), {}});
    EXPECT_EQ(names(*shell.children({}, {})), (QStringList{"Home", "Computer"}));
    // The route is Home, Music. Through the desktop it would be a single item, one that the
    // desktop does not list.
    EXPECT_EQ(shell.parsePath(home() + QStringLiteral("/Music"))->size(), 2);
}

} // namespace
} // namespace cantrevo

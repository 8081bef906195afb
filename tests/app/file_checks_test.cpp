/*
 * Runs FileChecks on real files in a temporary folder and compares the lists, the disk, the status
 * texts and the messages with what is expected. A test fills a list, queues the answer to any
 * question, and then calls checks(), which builds the unit under test from the two lists and the
 * callbacks in window_. Those callbacks write into counters and string lists of the fixture, which
 * the assertions read afterwards. The invalid-files dialog is worked through a static show hook,
 * so a test that expects it must install the hook before starting the check.
 */
#include "../audio/wave_fixtures.h"
#include "../named_cases.h"
#include "answered_messages.h"
#include "app/file_checks.h"
#include "app/invalid_files.h"
#include "list_widgets.h"
#include "permission_checks.h"
#include "playback/wave_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
using test::AnsweredMessages;
using test::TwoLists;

// The size is passed explicitly because wave data contains zero bytes, and without it QByteArray
// would stop at the first one. The constructor copies the bytes, so the result outlives the local
// buffer.
QByteArray waveBytes() {
    const fixtures::Bytes bytes = fixtures::pcmWave(1, 8000, 16, fixtures::ramp(400));
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

class FileChecksTest : public ::testing::Test {
protected:
    // The callbacks are assigned in the body, after every member exists, and before any test can
    // call checks(), which hands window_ to FileChecks.
    FileChecksTest() {
        window_.showStatus = [this](const QString& text) { status_.append(text); };
        window_.startStatusTimer = [this] { ++timerStarts_; };
        // Loads with the real player, so a file counts as bad when MMWaveFile cannot read it. The
        // lambda passes no result back, so a value returned by LoadFromFile would be dropped here.
        window_.load = [this](const QString& file) {
            player_.LoadFromFile(QFile::encodeName(file).toStdString());
        };
        window_.checkButtons = [this] { ++checks_; };
    }
    // The hook is static and captures this fixture. Left in place, it would point at a destroyed
    // object when a later test shows the dialog.
    ~FileChecksTest() override { InvalidFiles::setShowHook(nullptr); }

    QString path(const QString& name) const { return folder_.path() + u'/' + name; }
    // Writes the file as a side effect, so the returned entry exists on disk. Tests that need a
    // missing file use path() alone, which only builds the name.
    QString wave(const QString& name) const {
        test::writeFile(path(name), waveBytes());
        return path(name);
    }
    // Makes a file that exists but cannot be loaded, which separates the check for existence from
    // the check for validity.
    QString junk(const QString& name) const {
        test::writeFile(path(name), "not a wave file");
        return path(name);
    }
    FileList& list(WindowList id) { return two_.lists.list(id); }
    // Runs the invalid-files dialog as the user would: a hook sees it and works its buttons.
    void whenTheDialogShows(std::function<void(InvalidFiles&)> act) {
        // The paths are recorded before act runs, because its clicks may delete rows. The dialog
        // is shown first so that the clicks reach visible buttons and a test can see whether a
        // click closed it.
        InvalidFiles::setShowHook([this, act = std::move(act)](InvalidFiles& dialog) {
            ++dialogs_;
            shownPaths_ = dialog.paths();
            dialog.show();
            act(dialog);
        });
    }

    QTemporaryDir folder_;
    TwoLists two_;
    MMWaveFile player_;
    AnsweredMessages messages_;
    QStringList status_;
    int timerStarts_ = 0;
    int checks_ = 0;
    int dialogs_ = 0;
    QStringList shownPaths_;
    FileCheckWindow window_{nullptr, {}, {}, {}, {}};
    // Each call replaces the previous FileChecks, so a reference kept from an earlier call
    // dangles.
    FileChecks& checks() {
        checksUnit_ = std::make_unique<FileChecks>(two_.lists, window_);
        return *checksUnit_;
    }
    // Declared after window_ and two_, so it is destroyed before the objects it was built from.
    std::unique_ptr<FileChecks> checksUnit_;
};

// gone2 and gone3 stand side by side on purpose. A forward loop that steps on after each removal
// would pass over gone3 and report 2 instead of 3.
TEST_F(FileChecksTest, RemovingMissingFilesOfThePassedListShowsCheckingFilesThenTheCount) {
    const QString kept = wave("kept.wav");
    list(WindowList::Passed).replace({path("gone1.wav"), kept, path("gone2.wav"), path("gone3.wav")});
    checks().RemoveMissingFiles(WindowList::Passed);
    EXPECT_EQ(TwoLists::entries(*two_.passedList), QStringList{kept});
    EXPECT_EQ(status_, (QStringList{"Checking Files", "3 File(s) removed"}));
    EXPECT_EQ(timerStarts_, 1);
}

// Differs from the Passed list in two ways: there is no "Checking Files" text first, and "Removed"
// has a capital letter. Both texts are compared exactly.
TEST_F(FileChecksTest, RemovingMissingFilesOfTheAuditionListShowsOnlyTheCount) {
    list(WindowList::Audition).replace({path("gone1.wav"), path("gone2.wav"), path("gone3.wav")});
    checks().RemoveMissingFiles(WindowList::Audition);
    EXPECT_EQ(two_.audlist->count(), 0);
    EXPECT_EQ(status_, QStringList{"3 File(s) Removed"});
    EXPECT_EQ(timerStarts_, 1);
}

// With nothing removed the status is still set once, to an empty text, so status_ holds one empty
// string and not zero entries.
TEST_F(FileChecksTest, RemovingNothingLeavesTheCountEmpty) {
    list(WindowList::Audition).replace({wave("a.wav")});
    checks().RemoveMissingFiles(WindowList::Audition);
    EXPECT_EQ(status_, QStringList{""});
    EXPECT_EQ(two_.audlist->count(), 1);
}

// An entry survives only if it names an existing file. The folder exists and even ends in .wav,
// yet it is dropped, while notes.txt stays because neither extension nor content matters to this
// check.
TEST_F(FileChecksTest, FoldersAndEmptyEntriesCountAsMissing) {
    test::makeFolder(path("folder.wav"));
    const QString kept = junk("notes.txt");
    list(WindowList::Audition).replace({path("folder.wav"), "", kept});
    checks().RemoveMissingFiles(WindowList::Audition);
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{kept});
}

struct ExistCase {
    const char* name;
    WindowList list;
    // MessageButton::None stands for closing the question without pressing a button.
    MessageButton answer;
    const char* question;
    bool removes;
    const char* report; // empty: none
    // Help context expected on the second message; it is not looked at when report is empty.
    int reportHelp;
};

class CheckFilesExist : public FileChecksTest, public ::testing::WithParamInterface<ExistCase> {};

// The first message is the question and the second, if there is one, the report. The list starts
// with two missing files around one that exists, so each report has to count 2.
TEST_P(CheckFilesExist, AsksThenRemovesOrCountsTheMissingFiles) {
    const ExistCase& c = GetParam();
    const QString kept = wave("kept.wav");
    const QStringList before{path("gone1.wav"), kept, path("gone2.wav")};
    list(c.list).replace(before);
    messages_.answer(c.answer);
    checks().checkFilesExist(c.list);

    // Stops the test here when nothing was asked, since front() on an empty container is
    // undefined.
    ASSERT_FALSE(messages_.asked.empty());
    const MessageRequest& question = messages_.asked.front();
    EXPECT_EQ(question.text, QString::fromUtf8(c.question));
    EXPECT_EQ(question.kind, MessageKind::Confirmation);
    EXPECT_EQ(question.buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    EXPECT_EQ(question.helpContext, 311);
    EXPECT_EQ(list(c.list).entries(), c.removes ? QStringList{kept} : before);
    // Cancel and closing end the command early: no second message, and the buttons are not
    // refreshed.
    if (*c.report == '\0') {
        EXPECT_EQ(messages_.asked.size(), 1U);
        EXPECT_EQ(checks_, 0);
        return;
    }
    ASSERT_EQ(messages_.asked.size(), 2U);
    const MessageRequest& report = messages_.asked.back();
    EXPECT_EQ(report.text, QString::fromUtf8(c.report));
    EXPECT_EQ(report.kind, MessageKind::Information);
    EXPECT_EQ(report.buttons, MessageButtons(MessageButton::OK));
    EXPECT_EQ(report.helpContext, c.reportHelp);
    EXPECT_EQ(checks_, 1);
}

// The question is spelled "Entries" for the Passed list and "entries" for the Audition list.
// Answering No still counts the missing files but leaves them listed, and its report has a help
// context of its own, 312 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckFilesExist,
    ::testing::Values(ExistCase{"PassedYesRemoves", WindowList::Passed, MessageButton::Yes,
                                "Remove Defunct Entries from list ?", true, "2 File(s) removed", 0},
                      ExistCase{"AuditionYesRemoves", WindowList::Audition, MessageButton::Yes,
                                "Remove Defunct entries from list ?", true, "2 File(s) removed", 0},
                      ExistCase{"NoCountsAndKeepsTheList", WindowList::Audition, MessageButton::No,
                                "Remove Defunct entries from list ?", false, "2 File(s) not Found", 312},
                      ExistCase{"CancelDoesNothing", WindowList::Passed, MessageButton::Cancel,
                                "Remove Defunct Entries from list ?", false, "", 0},
                      ExistCase{"ClosingTheQuestionDoesNothing", WindowList::Audition, MessageButton::None,
                                "Remove Defunct entries from list ?", false, "", 0}),
    CaseName());

// Unlike RemoveMissingFiles, which leaves its text empty when nothing was removed, this command
// reports "0 File(s) removed".
TEST_F(FileChecksTest, CheckFilesExistReportsACountOfZeroLikeAnyOther) {
    list(WindowList::Passed).replace({wave("a.wav")});
    messages_.answer(MessageButton::Yes);
    checks().checkFilesExist(WindowList::Passed);
    EXPECT_EQ(messages_.texts().last(), QStringLiteral("0 File(s) removed"));
}

TEST_F(FileChecksTest, ValidFilesAreReportedWithoutTheDialog) {
    list(WindowList::Audition).replace({wave("a.wav"), wave("b.wav")});
    // The hook does nothing but count, so that dialogs_ would show it if the dialog appeared.
    whenTheDialogShows([](InvalidFiles&) {});
    checks().checkFilesAreValid(WindowList::Audition);
    EXPECT_EQ(dialogs_, 0);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("All Files appear to be Valid"));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Information);
    EXPECT_EQ(messages_.asked[0].helpContext, 0);
    EXPECT_EQ(two_.audlist->count(), 2);
}

// Files that cannot be parsed and files that do not exist both count as failed. The list is walked
// from its end: the bad entries at rows 3, 2 and 0 arrive as bad3, bad2, bad1.
TEST_F(FileChecksTest, FilesThatFailToLoadAreListedLastEntryFirst) {
    const QString bad1 = junk("bad1.wav");
    const QString bad2 = path("missing.wav");
    const QString bad3 = junk("bad3.wav");
    list(WindowList::Passed).replace({bad1, wave("good.wav"), bad2, bad3});
    whenTheDialogShows([](InvalidFiles& dialog) { QTest::mouseClick(dialog.bbOK(), Qt::LeftButton); });
    checks().checkFilesAreValid(WindowList::Passed);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(shownPaths_, (QStringList{bad3, bad2, bad1}));
}

// What leaves the list after the dialog depends on whether the file still exists, not on whether
// it loads. So bad.wav stays although it is invalid, missing.wav goes, and Cancel does not prevent
// this.
TEST_F(FileChecksTest, ClosingTheDialogKeepsBadFilesThatWereNotDeletedAndDropsMissingOnes) {
    const QString bad = junk("bad.wav");
    const QString good = wave("good.wav");
    list(WindowList::Audition).replace({bad, good, path("missing.wav")});
    whenTheDialogShows([](InvalidFiles& dialog) { QTest::mouseClick(dialog.bbCancel(), Qt::LeftButton); });
    checks().checkFilesAreValid(WindowList::Audition);
    EXPECT_EQ(TwoLists::entries(*two_.audlist), (QStringList{bad, good}));
    EXPECT_EQ(checks_, 1);
}

TEST_F(FileChecksTest, DeleteAllThenOkRemovesTheBadFilesFromDiskAndList) {
    const QString bad1 = junk("bad1.wav");
    const QString good = wave("good.wav");
    const QString bad2 = junk("bad2.wav");
    list(WindowList::Audition).replace({bad1, good, bad2});
    // Delete All empties the dialog's own list but leaves the dialog open; the OK click is what
    // closes it. The Audition list is compared after checkFilesAreValid returns.
    whenTheDialogShows([](InvalidFiles& dialog) {
        QTest::mouseClick(dialog.bbDeleteAll(), Qt::LeftButton);
        EXPECT_EQ(dialog.lbKfiles()->count(), 0);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
    });
    checks().checkFilesAreValid(WindowList::Audition);
    EXPECT_FALSE(QFile::exists(bad1));
    EXPECT_FALSE(QFile::exists(bad2));
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{good});
    EXPECT_EQ(two_.lists.audition().headerText(), QStringLiteral("Audition List (1 Files)"));
    EXPECT_TRUE(messages_.asked.empty());
}

TEST_F(FileChecksTest, DeleteAllKeepsAndReportsTheFilesItCouldNotDelete) {
    // The file has to be written before the folder becomes read-only. On Unix, deleting a file
    // needs write permission on its folder, so mode 0555 on "ro" is enough to make the deletion
    // fail.
    const QString stuck = junk("ro/stuck.wav");
    const QString bad = junk("bad.wav");
    list(WindowList::Audition).replace({stuck, bad});
    test::setPermissions(path("ro"), 0555);
    QStringList left;
    whenTheDialogShows([&](InvalidFiles& dialog) {
        // Held for the clicks alone, so the deletion is attempted while it is alive and the
        // assertions run after it has gone.
        const test::PermissionChecks permissions;
        QTest::mouseClick(dialog.bbDeleteAll(), Qt::LeftButton);
        left = dialog.paths();
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
    });
    checks().checkFilesAreValid(WindowList::Audition);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // QTemporaryDir a folder it cannot empty.
    test::setPermissions(path("ro"), 0755);

    EXPECT_EQ(left, QStringList{stuck});
    EXPECT_TRUE(QFile::exists(stuck));
    EXPECT_FALSE(QFile::exists(bad));
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("Could Not Delete File"));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[0].helpContext, 318);
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{stuck});
}

// Several failures give one message with their number, not one message per file. A single failure
// uses the text without a number, as the previous test shows.
TEST_F(FileChecksTest, DeleteAllCountsSeveralFilesItCouldNotDelete) {
    const QString stuck1 = junk("ro/stuck1.wav");
    const QString stuck2 = junk("ro/stuck2.wav");
    list(WindowList::Passed).replace({stuck1, stuck2});
    test::setPermissions(path("ro"), 0555);
    whenTheDialogShows([](InvalidFiles& dialog) {
        const test::PermissionChecks permissions;
        QTest::mouseClick(dialog.bbDeleteAll(), Qt::LeftButton);
        EXPECT_EQ(dialog.lbKfiles()->count(), 2);
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
    });
    checks().checkFilesAreValid(WindowList::Passed);
    test::setPermissions(path("ro"), 0755);
    EXPECT_EQ(messages_.texts(), QStringList{"Could Not Delete 2 Files"});
    EXPECT_EQ(two_.passedList->count(), 2);
}

} // namespace
} // namespace cantrevo

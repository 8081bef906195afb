/*
 * Checks the commands that save, open, merge, edit, swap and clear the two file lists. The fixture
 * replaces the file dialog with a static hook that records how the dialog was set up and answers
 * with the next name queued by choose(). Message boxes are answered from a queue too, so names and
 * answers must be queued before the command runs. Callbacks given to ListCommands record recent
 * files, button refreshes and requested checks for missing files, and the tests compare these with
 * the list contents and the files on disk.
 */
#include "../named_cases.h"
#include "answered_messages.h"
#include "app/list_commands.h"
#include "list_widgets.h"
#include "permission_checks.h"
#include "test_files.h"

#include <deque>
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
using test::AnsweredMessages;
using test::TwoLists;

// How a command set up its file dialog.
struct DialogSetUp {
    QString title;
    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    // The opposite of Qt's DontConfirmOverwrite option, so true means that the dialog asks before
    // replacing a file.
    bool confirmsOverwrite = false;
    // What the dialog had selected when the hook received it, before any name was chosen.
    QStringList selected;
};

class ListCommandsTest : public ::testing::Test {
protected:
    ListCommandsTest() {
        // The hook is static, so the one that was there is kept and put back by the destructor. It
        // captures this fixture and must not outlive it.
        previousHook_ = ListCommands::setFileDialogHook([this](QFileDialog& dialog) {
            dialogs_.push_back({dialog.windowTitle(), dialog.nameFilters(), dialog.defaultSuffix(),
                                dialog.acceptMode(), dialog.fileMode(),
                                !dialog.testOption(QFileDialog::DontConfirmOverwrite),
                                dialog.selectedFiles()});
            // An empty queue acts as a cancelled dialog, so a test that wants to cancel simply
            // does not call choose().
            if (chosen_.empty())
                return QString();
            const QString name = chosen_.front();
            chosen_.pop_front();
            return name;
        });
    }
    ~ListCommandsTest() override { ListCommands::setFileDialogHook(std::move(previousHook_)); }

    QString path(const QString& name) const { return folder_.path() + u'/' + name; }
    QString listFile(const QString& name, const QByteArray& bytes) const {
        test::writeFile(path(name), bytes);
        return path(name);
    }
    // The file the next file dialog is confirmed with.
    void choose(const QString& fileName) { chosen_.push_back(fileName); }
    FileList& list(WindowList id) { return two_.lists.list(id); }

    QTemporaryDir folder_;
    TwoLists two_;
    AnsweredMessages messages_;
    std::vector<DialogSetUp> dialogs_;
    // Names are taken from the front, one per dialog, so several dialogs in one test are answered
    // in the order of the choose() calls.
    std::deque<QString> chosen_;
    QStringList recent_;
    // Records the request only. No entry is removed by this callback, so paths that do not exist
    // can stay in the lists of these tests.
    QList<WindowList> missingChecks_;
    bool autoCheckExist_ = false;
    int checks_ = 0;
    // Must come after two_, whose lists it takes while being constructed. The lambdas read the
    // members when called, so a test can change autoCheckExist_ after construction and still
    // affect the next command.
    ListCommands commands_{
        two_.lists,
        {nullptr, [this] { ++checks_; }, [this](const QString& name) { recent_.append(name); },
         [this] { return autoCheckExist_; }, [this](WindowList id) { missingChecks_.append(id); }}};
    ListCommands::FileDialogHook previousHook_;
};

TEST_F(ListCommandsTest, SavingAnEmptyListSaysSoAndOpensNoDialog) {
    commands_.saveList(WindowList::Passed);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("No Filelist to Save"));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[0].helpContext, 307);
    EXPECT_TRUE(dialogs_.empty());
}

struct SaveCase {
    const char* name;
    WindowList list;
    const char* title;
    const char* filter;
    const char* suffix;
};

class SaveList : public ListCommandsTest, public ::testing::WithParamInterface<SaveCase> {};

// Every entry ends in CR LF, the last one included, and an empty entry becomes a bare line end,
// which is why two line ends follow each other after /a.wav. Text is written as UTF-8: "ä" becomes
// the bytes c3 a4.
TEST_P(SaveList, AsksForTheFileAndWritesEveryEntryWithCrLf) {
    const SaveCase& c = GetParam();
    list(c.list).replace({"/a.wav", "", "/ä.wav"});
    // The hook's answer bypasses the dialog's own handling of suffixes, so the file is really
    // called "saved". The suffix is checked as a setting only.
    choose(path("saved"));
    commands_.saveList(c.list);
    ASSERT_EQ(dialogs_.size(), 1U);
    EXPECT_EQ(dialogs_[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(dialogs_[0].filters, (QStringList{QString::fromUtf8(c.filter), "All Files (*)"}));
    EXPECT_EQ(dialogs_[0].suffix, QString::fromUtf8(c.suffix));
    EXPECT_EQ(dialogs_[0].acceptMode, QFileDialog::AcceptSave);
    EXPECT_TRUE(dialogs_[0].confirmsOverwrite);
    EXPECT_EQ(test::readFile(path("saved")), QByteArray("/a.wav\r\n\r\n/\xc3\xa4.wav\r\n"));
    EXPECT_EQ(recent_, QStringList{path("saved")});
    EXPECT_TRUE(messages_.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, SaveList,
                         ::testing::Values(SaveCase{"Audition", WindowList::Audition, "Save Audition List",
                                                    "Audition List Files (*.ALS)", "ALS"},
                                           SaveCase{"Passed", WindowList::Passed, "Save Passed List",
                                                    "Passed List Files (*.PLS)", "PLS"}),
                         CaseName());

// No name is queued, so the dialog counts as cancelled. The temporary folder must still be empty
// afterwards.
TEST_F(ListCommandsTest, SaveCancelledWritesNothing) {
    list(WindowList::Audition).replace({"/a.wav"});
    commands_.saveList(WindowList::Audition);
    EXPECT_EQ(dialogs_.size(), 1U);
    EXPECT_TRUE(recent_.isEmpty());
    EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

// Only the folder is made read-only, not the old list in it. The save must therefore fail because
// it needs to create a file there, and the old content has to survive the failed attempt.
TEST_F(ListCommandsTest, SaveThatCannotCreateTheFileShowsTheErrorAndKeepsTheOldFile) {
    const QString target = listFile("ro/list.ALS", "/old.wav\r\n");
    test::setPermissions(path("ro"), 0555);
    list(WindowList::Audition).replace({"/new.wav"});
    choose(target);
    {
        const test::PermissionChecks permissions;
        commands_.saveList(WindowList::Audition);
    }
    // Permissions go back before the checks, so the folder can be cleaned up whatever the result.
    test::setPermissions(path("ro"), 0755);
    EXPECT_EQ(messages_.texts(), QStringList{"Cannot create file " + target});
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(test::readFile(target), QByteArray("/old.wav\r\n"));
    EXPECT_TRUE(recent_.isEmpty());
}

// Uses a live dialog in place of the fixture's hook, because the extension is added by QFileDialog
// itself: "mine" with the suffix PLS becomes mine.PLS. The fixture's destructor replaces this hook
// as well.
TEST_F(ListCommandsTest, SaveThroughTheDialogAddsTheExtensionToANameTypedWithoutOne) {
    ListCommands::setFileDialogHook([this](QFileDialog& dialog) {
        dialog.setDirectory(folder_.path());
        // open() returns at once, whereas exec() would block and the typing below would never
        // happen. The directory is set first so that the typed name falls into the temporary
        // folder.
        dialog.open();
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(name, nullptr);
        // A plain return is needed because ASSERT macros return void and cannot be used in a
        // lambda that returns QString.
        if (name == nullptr)
            return QString();
        QTest::keyClicks(name, QStringLiteral("mine"));
        QTest::keyClick(name, Qt::Key_Return);
        return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    });
    list(WindowList::Passed).replace({"/a.wav"});
    commands_.saveList(WindowList::Passed);
    EXPECT_EQ(recent_, QStringList{path("mine.PLS")});
    EXPECT_EQ(test::readFile(path("mine.PLS")), QByteArray("/a.wav\r\n"));
}

TEST_F(ListCommandsTest, OpeningIntoAnEmptyAuditionListReadsTheFileAsItIsWithoutAsking) {
    // Mixes CR LF, a lone LF and a last line without any line end. All three lines must be read,
    // and the repeated /a.wav must stay, because reading into an empty list does not filter
    // duplicates.
    const QString file = listFile("set.ALS", "/a.wav\r\n/a.wav\n/b.wav");
    choose(file);
    commands_.openAuditionList();
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(TwoLists::entries(*two_.audlist), (QStringList{"/a.wav", "/a.wav", "/b.wav"}));
    EXPECT_EQ(recent_, QStringList{file});
    EXPECT_EQ(checks_, 1);
    ASSERT_EQ(dialogs_.size(), 1U);
    EXPECT_EQ(dialogs_[0].title, QStringLiteral("Open Audition List"));
    EXPECT_EQ(dialogs_[0].filters, (QStringList{"Audition List Files (*.ALS)", "All Files (*)"}));
    EXPECT_EQ(dialogs_[0].suffix, QStringLiteral("ALS"));
    EXPECT_EQ(dialogs_[0].acceptMode, QFileDialog::AcceptOpen);
    // AnyFile lets the user confirm a name that does not exist, so the command itself has to
    // report a file it cannot open.
    EXPECT_EQ(dialogs_[0].fileMode, QFileDialog::AnyFile);
}

struct MergeCase {
    const char* name;
    MessageButton answer;
    QStringList expected;
};

class OpenIntoAFullList : public ListCommandsTest, public ::testing::WithParamInterface<MergeCase> {};

// The list holds old and a, the file a, new and new. Merging skips a, which is already there, and
// adds new once; replacing takes the file line by line, repeats included.
TEST_P(OpenIntoAFullList, MergesOrReplacesAsTheUserAnswers) {
    list(WindowList::Audition).replace({"/old.wav", "/a.wav"});
    choose(listFile("set.ALS", "/a.wav\r\n/new.wav\r\n/new.wav\r\n"));
    messages_.answer(GetParam().answer);
    commands_.openAuditionList();
    ASSERT_EQ(messages_.asked.size(), 1U);
    const MessageRequest& question = messages_.asked[0];
    EXPECT_EQ(question.text,
              QStringLiteral("    Merge list into Current\n(NO will delete the Current List)"));
    EXPECT_EQ(question.kind, MessageKind::Confirmation);
    EXPECT_EQ(question.buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(question.helpContext, 310);
    EXPECT_EQ(TwoLists::entries(*two_.audlist), GetParam().expected);
}

// Closing the question gives the same result as Yes, so dismissing it does not cost the user the
// current list.
INSTANTIATE_TEST_SUITE_P(
    Answers, OpenIntoAFullList,
    ::testing::Values(
        MergeCase{"YesMergesEachNewEntryOnce", MessageButton::Yes, {"/old.wav", "/a.wav", "/new.wav"}},
        MergeCase{"NoReplacesKeepingDuplicates", MessageButton::No, {"/a.wav", "/new.wav", "/new.wav"}},
        MergeCase{"EscapeOrClosingMerges", MessageButton::None, {"/old.wav", "/a.wav", "/new.wav"}}),
    CaseName());

// The answer No asks for a replacement, but the old entries may go only once the file has been
// read. After the failure nothing is added to the recent files, and no check for missing files is
// requested although the setting is on.
TEST_F(ListCommandsTest, ReplaceThatCannotReadTheFileKeepsTheListAndShowsTheError) {
    list(WindowList::Audition).replace({"/old.wav"});
    choose(path("missing.ALS"));
    messages_.answer(MessageButton::No);
    autoCheckExist_ = true;
    commands_.openAuditionList();
    EXPECT_EQ(messages_.texts().last(), "Cannot open file " + path("missing.ALS"));
    EXPECT_EQ(messages_.asked.back().kind, MessageKind::Error);
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{"/old.wav"});
    EXPECT_TRUE(recent_.isEmpty());
    EXPECT_TRUE(missingChecks_.isEmpty());
}

// The second dialog is cancelled, since only one name was queued; it is opened just to look at its
// preselection. The last file is shared by both commands: the Passed dialog starts with the file
// opened for the Audition list.
TEST_F(ListCommandsTest, OpenDialogKeepsTheLastFileOpened) {
    const QString file = listFile("set.ALS", "/a.wav\r\n");
    choose(file);
    commands_.openAuditionList();
    commands_.openPassedList();
    ASSERT_EQ(dialogs_.size(), 2U);
    EXPECT_EQ(dialogs_[1].selected.value(0), file);
}

TEST_F(ListCommandsTest, OpenCancelledChangesNothing) {
    list(WindowList::Audition).replace({"/a.wav"});
    commands_.openAuditionList();
    EXPECT_EQ(two_.audlist->count(), 1);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_TRUE(recent_.isEmpty());
    // The buttons are refreshed once even when the dialog was cancelled.
    EXPECT_EQ(checks_, 1);
}

TEST_F(ListCommandsTest, OpenedListLosesMissingFilesWhenTheSettingSaysSo) {
    for (const bool setting : {false, true}) {
        autoCheckExist_ = setting;
        missingChecks_.clear();
        // Emptied in each round, because a list that still held /a.wav would bring up the merge
        // question.
        list(WindowList::Audition).clear();
        choose(listFile("set.ALS", "/a.wav\r\n"));
        commands_.openAuditionList();
        EXPECT_EQ(missingChecks_, setting ? QList<WindowList>{WindowList::Audition} : QList<WindowList>{});
    }
}

// Opening through the dialog replaces the Passed list straight away. The same file opened as a
// recent list brings up the merge question when the list is not empty.
TEST_F(ListCommandsTest, OpeningAPassedListAlwaysReplacesItWithoutAsking) {
    list(WindowList::Passed).replace({"/old.wav"});
    autoCheckExist_ = true;
    const QString file = listFile("kept.PLS", "/p.wav\r\n/p.wav\r\n");
    choose(file);
    commands_.openPassedList();
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(TwoLists::entries(*two_.passedList), (QStringList{"/p.wav", "/p.wav"}));
    EXPECT_EQ(recent_, QStringList{file});
    EXPECT_EQ(missingChecks_, QList<WindowList>{WindowList::Passed});
    ASSERT_EQ(dialogs_.size(), 1U);
    EXPECT_EQ(dialogs_[0].title, QStringLiteral("Open Passed List"));
    EXPECT_EQ(dialogs_[0].filters, (QStringList{"Passed List Files (*.PLS)", "All Files (*)"}));
    EXPECT_EQ(dialogs_[0].suffix, QStringLiteral("PLS"));
}

// A recent file needs no dialog and is not reported to the recent files again. The merge adds only
// /new.wav, since /old.wav is already listed.
TEST_F(ListCommandsTest, RecentAuditionListIsMergedAfterTheQuestionAndNotAddedAgain) {
    list(WindowList::Audition).replace({"/old.wav"});
    const QString file = listFile("set.ALS", "/old.wav\r\n/new.wav\r\n");
    messages_.answer(MessageButton::Yes);
    commands_.openRecentList(file);
    EXPECT_EQ(messages_.asked.at(0).helpContext, 310);
    EXPECT_EQ(TwoLists::entries(*two_.audlist), (QStringList{"/old.wav", "/new.wav"}));
    EXPECT_TRUE(recent_.isEmpty());
    EXPECT_TRUE(dialogs_.empty());
}

// The target list follows from the extension, here PLS, and so does the list whose missing files
// are checked. An empty target needs no question, and duplicates are kept.
TEST_F(ListCommandsTest, RecentPassedListGoesIntoAnEmptyPassedListAsItIs) {
    autoCheckExist_ = true;
    commands_.openRecentList(listFile("kept.PLS", "/p.wav\r\n/p.wav\r\n"));
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(TwoLists::entries(*two_.passedList), (QStringList{"/p.wav", "/p.wav"}));
    EXPECT_EQ(missingChecks_, QList<WindowList>{WindowList::Passed});
}

TEST_F(ListCommandsTest, RecentPassedListReplacesAFullPassedListWhenTheUserSaysNo) {
    list(WindowList::Passed).replace({"/old.wav"});
    messages_.answer(MessageButton::No);
    commands_.openRecentList(listFile("kept.PLS", "/p.wav\r\n"));
    EXPECT_EQ(TwoLists::entries(*two_.passedList), QStringList{"/p.wav"});
}

// For recent files the extension is compared with its case, so "als" is refused. The command still
// requests the missing-files check for the Audition list and refreshes the buttons after the
// error, although nothing was loaded.
TEST_F(ListCommandsTest, RecentListWithALowerCaseExtensionIsRefusedAndTheAuditionListChecked) {
    autoCheckExist_ = true;
    const QString file = listFile("mine.als", "/a.wav\r\n");
    commands_.openRecentList(file);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("File is not an Audition or Passed List"));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[0].helpContext, 316);
    EXPECT_EQ(two_.audlist->count(), 0);
    EXPECT_EQ(missingChecks_, QList<WindowList>{WindowList::Audition});
    EXPECT_EQ(checks_, 1);

    // The same file opens through the dialog, because that command does not look at the extension.
    choose(file);
    commands_.openAuditionList();
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{"/a.wav"});
}

struct DeleteEntryCase {
    const char* name;
    WindowList list;
    const char* message;
};

class DeleteEntry : public ListCommandsTest, public ::testing::WithParamInterface<DeleteEntryCase> {};

TEST_P(DeleteEntry, WithoutASelectionAsksForOne) {
    // replace() leaves no row selected, which is the state this test depends on.
    list(GetParam().list).replace({"/a.wav"});
    commands_.deleteEntry(GetParam().list);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[0].helpContext, 308);
    EXPECT_EQ(list(GetParam().list).count(), 1);
}

// Only the list entry goes; the file stays on disk. /x.wav does not exist and yet remains, so this
// command does not tidy up missing files.
TEST_P(DeleteEntry, RemovesTheSelectedEntryAndLeavesItsFile) {
    const QString file = listFile("a.wav", "x");
    list(GetParam().list).replace({"/x.wav", file});
    list(GetParam().list).widget().setCurrentRow(1);
    commands_.deleteEntry(GetParam().list);
    EXPECT_EQ(list(GetParam().list).entries(), QStringList{"/x.wav"});
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(checks_, 1);
}

// The wording differs between the lists, "from the" for Audition and "in the" for Passed, and is
// compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Lists, DeleteEntry,
    ::testing::Values(DeleteEntryCase{"Audition", WindowList::Audition,
                                      "Select the entry to Delete\nfrom the Audition List"},
                      DeleteEntryCase{"Passed", WindowList::Passed,
                                      "Select the entry to Delete\nin the Passed List"}),
    CaseName());

// Unlike deleteEntry, which asks for a selection, this command returns without any message.
TEST_F(ListCommandsTest, DeleteSelectedFileWithoutASelectionDoesNothing) {
    list(WindowList::Audition).replace({listFile("a.wav", "x")});
    commands_.deleteSelectedFile(WindowList::Audition);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(two_.audlist->count(), 1);
}

TEST_F(ListCommandsTest, DeleteSelectedFileAnsweredNoKeepsFileAndEntry) {
    const QString file = listFile("a.wav", "x");
    list(WindowList::Passed).replace({file});
    two_.passedList->setCurrentRow(0);
    messages_.answer(MessageButton::No);
    commands_.deleteSelectedFile(WindowList::Passed);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("Delete The Selected File ?"));
    EXPECT_EQ(messages_.asked[0].buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(messages_.asked[0].helpContext, 317);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(two_.passedList->count(), 1);
}

// Removing the only entry must also update the header, which counts down to "0 Files" instead of
// keeping the old number.
TEST_F(ListCommandsTest, DeleteSelectedFileOfTheLastEntryDeletesBothAndTheCountShowsZero) {
    const QString file = listFile("a.wav", "x");
    list(WindowList::Audition).replace({file});
    two_.audlist->setCurrentRow(0);
    messages_.answer(MessageButton::Yes);
    commands_.deleteSelectedFile(WindowList::Audition);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(two_.audlist->count(), 0);
    EXPECT_EQ(two_.lists.audition().headerText(), QStringLiteral("Audition List (0 Files)"));
    EXPECT_EQ(checks_, 1);
}

// The file is deleted first and the entry only if that worked, so a file that is still on disk
// stays in the list. The confirmation is message 0 and the failure message 1.
TEST_F(ListCommandsTest, DeleteSelectedFileThatFailsSaysSoAndKeepsTheEntry) {
    const QString file = listFile("ro/a.wav", "x");
    test::setPermissions(path("ro"), 0555);
    list(WindowList::Audition).replace({file});
    two_.audlist->setCurrentRow(0);
    messages_.answer(MessageButton::Yes);
    {
        const test::PermissionChecks permissions;
        commands_.deleteSelectedFile(WindowList::Audition);
    }
    test::setPermissions(path("ro"), 0755);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(two_.audlist->count(), 1);
    ASSERT_EQ(messages_.asked.size(), 2U);
    EXPECT_EQ(messages_.asked[1].text, QStringLiteral("File Delete Failed\nWrite Protected ?"));
    EXPECT_EQ(messages_.asked[1].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[1].helpContext, 318);
}

TEST_F(ListCommandsTest, SwapWithAnEmptyPassedListAsksNothing) {
    list(WindowList::Audition).replace({"/a.wav"});
    commands_.swapLists();
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(two_.audlist->count(), 1);
}

// Despite its name, the command moves entries one way: /p.wav goes to the Audition list, /a.wav is
// discarded and the Passed list ends up empty. Answering No changes nothing.
TEST_F(ListCommandsTest, SwapHappensOnlyWhenTheUserSaysYes) {
    list(WindowList::Audition).replace({"/a.wav"});
    list(WindowList::Passed).replace({"/p.wav"});
    messages_.answer(MessageButton::No);
    commands_.swapLists();
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{"/a.wav"});
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text,
              QStringLiteral("Swop Passed List Entries to Audition List\n            Are you Sure ?"));
    EXPECT_EQ(messages_.asked[0].helpContext, 315);

    messages_.answer(MessageButton::Yes);
    commands_.swapLists();
    EXPECT_EQ(TwoLists::entries(*two_.audlist), QStringList{"/p.wav"});
    EXPECT_EQ(two_.passedList->count(), 0);
    // One refresh for both calls together, so a refused swap and an accepted one do not each
    // refresh the buttons.
    EXPECT_EQ(checks_, 1);
}

// Neither the lost entries nor their number brings up a question; the command empties the list
// directly and refreshes the buttons once.
TEST_F(ListCommandsTest, ClearEmptiesTheListWithoutAsking) {
    list(WindowList::Passed).replace({"/a.wav", "/b.wav"});
    commands_.clearList(WindowList::Passed);
    EXPECT_EQ(two_.passedList->count(), 0);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(checks_, 1);
}

} // namespace
} // namespace cantrevo

#include "../named_cases.h"
#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "dialog_test_support.h"
#include "dialogs/copy_commands.h"
#include "dialogs/copy_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::Asked;
using test::FileDialogScript;
using test::MessageScript;
using test::readFile;
using test::WhenShown;

// Types the folder into the copy dialog and confirms it.
std::function<void(CopyDir&)> confirmFolder(const QString& folder) {
    // The folder is captured by value, because the returned function runs later, when the
    // argument, often a temporary, is gone. Setting the text replaces whatever default the field
    // held.
    return [folder](CopyDir& dialog) {
        dialog.findChild<QLineEdit*>("deCopyto")->setText(folder);
        QTest::mouseClick(dialog.findChild<QPushButton*>("bbOK"), Qt::LeftButton);
    };
}

// The tests compare whole vectors of these, so the number and order of the questions count as well
// as their texts.
const Asked copyCompleteQuestion{MessageKind::Confirmation, "    Copy Complete\n\nClear Passed File List?",
                                 MessageButton::Yes | MessageButton::No, 306};
// Refusing is Cancel here and gives up the whole copy, while No to the other two questions skips
// one file or keeps the list.
const Asked createFolderQuestion{MessageKind::Confirmation, "Create Directory ?",
                                 MessageButton::Yes | MessageButton::Cancel, 304};

// The target is the full path of the file to be replaced, not the folder.
Asked overwriteQuestion(const QString& target) {
    return {MessageKind::Warning, target + " Already Exists - Overwrite ?",
            MessageButton::Yes | MessageButton::No, 305};
}

// Errors are recorded along with the questions, so they take their place in the same ordered list.
Asked plainError(const QString& text) {
    return {MessageKind::Error, text, MessageButton::OK, 0};
}

class CopyCommands : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A small file whose bytes name it.
    QString file(const QString& name) {
        // Since the content is the relative name, a copy tells which source it came from even when
        // two sources share a file name, such as in/a/take.wav and in/b/take.wav.
        test::writeFile(path(name), name.toUtf8());
        return path(name);
    }

    // Hidden files are listed too, so a leftover under a dotted name would fail a comparison. The
    // order is by name, which lets the tests compare with a fixed list.
    QStringList filesIn(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The window is declared before the command that is built on it. One CopyCommand serves a
    // whole test, so the folder it keeps carries over from one copyPassedFiles() to the next.
    QTemporaryDir dir;
    test::WindowStandIn window;
    CopyCommand copy{window};
};

// The "Default Output Dir" setting and what the folder dialog opens with.
struct DefaultFolder {
    const char* name;
    bool set;
};

class CopyDialogOpens : public CopyCommands, public ::testing::WithParamInterface<DefaultFolder> {};

TEST_P(CopyDialogOpens, ShowingTheDefaultOutputFolder) {
    if (GetParam().set) {
        ASSERT_TRUE(window.settings().writeString(SettingsKeys::DefaultOutputDir, path("out")));
    }
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    // An empty field is a valid result when the setting is missing, so this marker tells it from a
    // dialog that did not open.
    QString shown = QStringLiteral("<not shown>");
    QString title;
    WhenShown<CopyDir> dialog([&](CopyDir& copyDir) {
        shown = copyDir.findChild<QLineEdit*>("deCopyto")->text();
        title = copyDir.windowTitle();
        // Closing the dialog from inside the steps is what lets copyPassedFiles() return.
        copyDir.findChild<QPushButton*>("bbCancel")->click();
    });
    copy.copyPassedFiles();
    EXPECT_EQ(shown, GetParam().set ? path("out") : QString());
    EXPECT_EQ(title, "Directory Selection");
}

INSTANTIATE_TEST_SUITE_P(Settings, CopyDialogOpens,
                         ::testing::Values(DefaultFolder{"WithTheSettingSet", true},
                                           DefaultFolder{"WithoutTheSetting", false}),
                         named_cases::CaseName());

TEST_F(CopyCommands, CancelCopiesNothingAndTheNextCopyAsksAgain) {
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    {
        // The block ends the first watcher before the second is made, so the second one can vouch
        // for the second dialog alone.
        WhenShown<CopyDir> dialog([](CopyDir& copyDir) { copyDir.reject(); });
        copy.copyPassedFiles();
        EXPECT_TRUE(dialog.shown());
    }
    EXPECT_EQ(copy.copyDestDir(), "");
    WhenShown<CopyDir> again([](CopyDir& copyDir) { copyDir.reject(); });
    copy.copyPassedFiles();
    EXPECT_TRUE(again.shown());
    // Neither run got as far as starting the tool or setting a status.
    EXPECT_TRUE(window.log.isEmpty());
}

TEST_F(CopyCommands, CopiesEveryPassedFileAndClearsTheListOnYes) {
    // The folder exists beforehand, so no question about creating it takes the answer meant for
    // clearing the list.
    QDir().mkpath(path("out"));
    window.setEntries(WindowList::Passed, {file("in/a/first.wav"), file("in/b/second.wav")});
    MessageScript messages({MessageButton::Yes});
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));

    copy.copyPassedFiles();

    EXPECT_EQ(readFile(path("out/first.wav")), "in/a/first.wav");
    EXPECT_EQ(readFile(path("out/second.wav")), "in/b/second.wav");
    EXPECT_EQ(messages.questions(), std::vector<Asked>{copyCompleteQuestion});
    // The log fixes the order: each status comes before its file is copied, the tool has ended
    // before the list is cleared, and the last status blanks the field. The status shows the file
    // name without its source folder.
    EXPECT_EQ(window.log, (QStringList{"tool started", "status2 Copying :first.wav --> " + path("out"),
                                       "status2 Copying :second.wav --> " + path("out"), "tool ended",
                                       "clearPassedList", "checkButtons", "status2 "}));
    EXPECT_TRUE(window.entries(WindowList::Passed).isEmpty());
    EXPECT_EQ(copy.copyDestDir(), "");
}

TEST_F(CopyCommands, ClearQuestionAnsweredNoKeepsTheList) {
    QDir().mkpath(path("out"));
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    MessageScript messages({MessageButton::No});
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    copy.copyPassedFiles();
    EXPECT_EQ(window.entries(WindowList::Passed), QStringList{path("in/take.wav")});
    // The status is blanked whether or not the list is cleared.
    EXPECT_EQ(window.status[2], "");
    EXPECT_FALSE(window.log.contains("clearPassedList"));
}

TEST_F(CopyCommands, AFolderTypedWithAClosingSlashIsUsedWithoutIt) {
    QDir().mkpath(path("out"));
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    MessageScript messages({MessageButton::No});
    WhenShown<CopyDir> dialog(confirmFolder(path("out") + u'/'));
    copy.copyPassedFiles();
    // The status text is where a kept slash would show, since the file system takes both spellings
    // for the same folder.
    EXPECT_TRUE(window.log.contains("status2 Copying :take.wav --> " + path("out")));
    EXPECT_EQ(filesIn("out"), QStringList{"take.wav"});
}

TEST_F(CopyCommands, AMissingFolderAnsweredYesIsMadeAndFilledWithoutTheDialogAgain) {
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    // Answers are used in order: Yes creates the folder, No keeps the list.
    MessageScript messages({MessageButton::Yes, MessageButton::No});
    int dialogs = 0;
    WhenShown<CopyDir> dialog([&](CopyDir& copyDir) {
        ++dialogs;
        // Neither level exists yet, so the parent has to be made as well. confirmFolder() returns
        // a function, which is called on this dialog right away.
        confirmFolder(path("new/deeper"))(copyDir);
    });
    copy.copyPassedFiles();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages.questions(), (std::vector<Asked>{createFolderQuestion, copyCompleteQuestion}));
    EXPECT_EQ(filesIn("new/deeper"), QStringList{"take.wav"});
}

TEST_F(CopyCommands, ACopyThatFailsInAFolderJustMadeShowsItsOwnError) {
    const QString missing = path("in/missing.wav");
    window.setEntries(WindowList::Passed, {missing});
    MessageScript messages({MessageButton::Yes});
    WhenShown<CopyDir> dialog(confirmFolder(path("new")));
    copy.copyPassedFiles();
    // The folder could be made, so the error must name the file that failed and not speak of the
    // directory.
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{createFolderQuestion, plainError("Cannot open file " + missing)}));
    // The new folder stays although nothing was copied into it, and it is kept as the destination
    // to offer next time.
    EXPECT_TRUE(QFileInfo(path("new")).isDir());
    EXPECT_EQ(copy.copyDestDir(), path("new"));
}

TEST_F(CopyCommands, AMissingFolderAnsweredCancelCopiesNothingAndTheNextCopyAsksAgain) {
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    MessageScript messages({MessageButton::Cancel});
    {
        WhenShown<CopyDir> dialog(confirmFolder(path("new")));
        copy.copyPassedFiles();
    }
    EXPECT_EQ(messages.questions(), std::vector<Asked>{createFolderQuestion});
    EXPECT_FALSE(QFileInfo::exists(path("new")));
    // Cancel drops the folder, unlike a failed copy, so the next run starts afresh.
    EXPECT_EQ(copy.copyDestDir(), "");
    WhenShown<CopyDir> again([](CopyDir& copyDir) { copyDir.reject(); });
    copy.copyPassedFiles();
    EXPECT_TRUE(again.shown());
}

TEST_F(CopyCommands, AFolderThatCannotBeMadeIsSaidOnceAndOfferedByTheNextCopy) {
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    // A folder below a regular file cannot be made by any user, root included, so the test does
    // not depend on permissions.
    const QString folder = path("in/take.wav/sub");
    MessageScript messages({MessageButton::Yes, MessageButton::Cancel});
    {
        WhenShown<CopyDir> dialog(confirmFolder(folder));
        copy.copyPassedFiles();
    }
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{createFolderQuestion, plainError("Error Creating Directory !")}));
    EXPECT_EQ(copy.copyDestDir(), folder);

    // The next Copy offers that folder in the dialog, where another can be chosen.
    QString offered;
    WhenShown<CopyDir> again([&](CopyDir& copyDir) {
        offered = copyDir.findChild<QLineEdit*>("deCopyto")->text();
        copyDir.reject();
    });
    copy.copyPassedFiles();
    EXPECT_TRUE(again.shown());
    EXPECT_EQ(offered, folder);
    // Still the two from the first run: offering the folder and rejecting the dialog raise no
    // message.
    EXPECT_EQ(messages.questions().size(), 2U);
    // Rejecting the dialog also drops the folder that the failure had kept.
    EXPECT_EQ(copy.copyDestDir(), "");
}

TEST_F(CopyCommands, AConfirmedEmptyFolderCopiesNothing) {
    window.setEntries(WindowList::Passed, {file("in/take.wav")});
    MessageScript messages;
    WhenShown<CopyDir> dialog(confirmFolder(QString()));
    copy.copyPassedFiles();
    EXPECT_TRUE(messages.questions().empty());
    // An empty folder ends the command before the tool starts, and without the question about
    // creating a directory.
    EXPECT_TRUE(window.log.isEmpty());
    EXPECT_EQ(copy.copyDestDir(), "");
}

// Two entries of one name: the answer to the question the second one raises.
struct SecondOfOneName {
    // The kept text is the content expected in out/take.wav afterwards, which names the source
    // that won. A question closed without an answer counts as No.
    const char* name;
    MessageButton answer;
    const char* kept;
};

class CopyOfTwoEntriesOfOneName : public CopyCommands,
                                  public ::testing::WithParamInterface<SecondOfOneName> {};

TEST_P(CopyOfTwoEntriesOfOneName, AsksBeforeTheSecondOverwritesTheFirst) {
    QDir().mkpath(path("out"));
    // The target does not exist when the run starts; the first entry creates it. A check of all
    // targets made beforehand would miss this, so each has to be checked when its turn comes.
    window.setEntries(WindowList::Passed, {file("in/a/take.wav"), file("in/b/take.wav")});
    MessageScript messages({GetParam().answer, MessageButton::No});
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    copy.copyPassedFiles();
    // The completion question follows even when the second file is refused, because the first one
    // was copied.
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{overwriteQuestion(path("out/take.wav")), copyCompleteQuestion}));
    EXPECT_EQ(readFile(path("out/take.wav")), GetParam().kept);
    EXPECT_EQ(filesIn("out"), QStringList{"take.wav"});
}

INSTANTIATE_TEST_SUITE_P(Answers, CopyOfTwoEntriesOfOneName,
                         ::testing::Values(SecondOfOneName{"Yes", MessageButton::Yes, "in/b/take.wav"},
                                           SecondOfOneName{"No", MessageButton::No, "in/a/take.wav"},
                                           SecondOfOneName{"Closed", MessageButton::None, "in/a/take.wav"}),
                         named_cases::CaseName());

TEST_F(CopyCommands, EveryTargetThereAndEveryQuestionAnsweredNoAsksNothingMore) {
    QDir().mkpath(path("out"));
    test::writeFile(path("out/a.wav"), "old a");
    test::writeFile(path("out/b.wav"), "old b");
    window.setEntries(WindowList::Passed, {file("in/a.wav"), file("in/b.wav")});
    MessageScript messages({MessageButton::No, MessageButton::No});
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    copy.copyPassedFiles();
    // With nothing copied there is no completion question, so the list is not offered for
    // clearing. The run still counts as finished: the status is blanked and the folder dropped.
    EXPECT_EQ(messages.questions(), (std::vector<Asked>{overwriteQuestion(path("out/a.wav")),
                                                        overwriteQuestion(path("out/b.wav"))}));
    EXPECT_EQ(readFile(path("out/a.wav")), "old a");
    EXPECT_EQ(window.entries(WindowList::Passed).size(), 2);
    EXPECT_EQ(window.status[2], "");
    EXPECT_EQ(copy.copyDestDir(), "");
}

TEST_F(CopyCommands, ACopyThatFailsEndsTheRunAndTheNextCopyOffersItsFolder) {
    QDir().mkpath(path("out"));
    const QString missing = path("in/missing.wav");
    // The missing file stands between two good ones: a.wav arrives and c.wav does not, which shows
    // that a failure ends the run instead of skipping one entry.
    window.setEntries(WindowList::Passed, {file("in/a.wav"), missing, file("in/c.wav")});
    MessageScript messages;
    {
        WhenShown<CopyDir> dialog(confirmFolder(path("out")));
        copy.copyPassedFiles();
    }
    EXPECT_EQ(messages.questions(), std::vector<Asked>{plainError("Cannot open file " + missing)});
    EXPECT_EQ(filesIn("out"), QStringList{"a.wav"});
    // The status is left at the file that failed, while a completed run blanks it.
    EXPECT_EQ(window.status[2], "Copying :missing.wav --> " + path("out"));
    EXPECT_EQ(copy.copyDestDir(), path("out"));
    // The tool state must be released on the error path too.
    EXPECT_FALSE(window.toolRunning);

    // The next Copy offers that folder in the dialog; confirmed, it copies there.
    window.setEntries(WindowList::Passed, {path("in/c.wav")});
    MessageScript again({MessageButton::No});
    QString offered;
    WhenShown<CopyDir> dialog([&](CopyDir& copyDir) {
        offered = copyDir.findChild<QLineEdit*>("deCopyto")->text();
        // Only OK is pressed and the text is left alone, so c.wav can arrive in the folder only if
        // the offered one is really used.
        QTest::mouseClick(copyDir.findChild<QPushButton*>("bbOK"), Qt::LeftButton);
    });
    copy.copyPassedFiles();
    EXPECT_TRUE(dialog.shown());
    EXPECT_EQ(offered, path("out"));
    EXPECT_EQ(filesIn("out"), (QStringList{"a.wav", "c.wav"}));
    // The completed run drops the folder that the failure had kept.
    EXPECT_EQ(copy.copyDestDir(), "");
}

TEST_F(CopyCommands, AnEntryInTheFolderItselfFailsAndStaysWhole) {
    const QString take = file("out/take.wav");
    window.setEntries(WindowList::Passed, {take});
    MessageScript messages({MessageButton::Yes});
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    copy.copyPassedFiles();
    // Even after a Yes the copy is refused. Opening the target for writing would empty the source,
    // as both are one file, so the content is checked as well.
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{overwriteQuestion(take), plainError("Cannot create file " + take)}));
    EXPECT_EQ(readFile(take), "out/take.wav");
    EXPECT_EQ(filesIn("out"), QStringList{"take.wav"});
}

TEST_F(CopyCommands, ACloseAskedForMeanwhileEndsTheRunAfterTheCurrentFile) {
    QDir().mkpath(path("out"));
    window.setEntries(WindowList::Passed, {file("in/a.wav"), file("in/b.wav")});
    // The status is set before a file is copied, so the close is already asked for when a.wav
    // begins. That file is still finished, and b.wav is not started.
    window.onStatus = [this](int, const QString&) { window.closeAsked = true; };
    MessageScript messages;
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    copy.copyPassedFiles();
    EXPECT_EQ(filesIn("out"), QStringList{"a.wav"});
    EXPECT_TRUE(messages.questions().empty());
    // The run ends without the completion question and without touching the list, but the tool
    // state is released.
    EXPECT_EQ(window.log.last(), "tool ended");
}

TEST_F(CopyCommands, TheWindowHandlesEventsWhileTheBytesMove) {
    // A target that takes the bytes only once an event of the window has opened its reading end:
    // the copy can end only if the window keeps handling its events meanwhile.
    QDir().mkpath(path("out"));
    const QString pipe = path("out/live.wav");
    // The pipe already exists under the target's name, so the copy first asks about overwriting;
    // the first scripted answer is for that.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    window.setEntries(WindowList::Passed, {file("in/live.wav")});
    int reader = -1;
    window.onStatus = [&](int, const QString& text) {
        if (!text.startsWith("Copying"))
            return;
        // Queued instead of opened here: opening the pipe straight from the status call would
        // succeed even if the copy handled no events.
        QTimer::singleShot(0, window.window(), [&] {
            // With O_NONBLOCK, opening the reading end returns at once even without a writer. A
            // blocking open would stop the very thread that has to go on copying.
            reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        });
    };
    MessageScript messages({MessageButton::Yes, MessageButton::No});
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    copy.copyPassedFiles();
    ASSERT_GE(reader, 0);
    char got[32] = {};
    // The content in/live.wav is 11 bytes long. It stays in the pipe after the copy has closed its
    // end, because the reader is still open. The zeroed buffer is larger, so the text is
    // terminated.
    EXPECT_EQ(::read(reader, got, sizeof got), 11);
    EXPECT_EQ(QByteArray(got), "in/live.wav");
    ::close(reader);
}

// Entries that are no file to copy: each is refused at once with the copy's own error, by the Copy
// command and by the quick copy alike.
class CopyOfNoFile : public CopyCommands, public ::testing::WithParamInterface<test::NotAFile> {};

TEST_P(CopyOfNoFile, IsRefusedAtOnceByTheCopyCommand) {
    QDir().mkpath(path("out"));
    const QString entry = path("in/take.wav");
    QDir().mkpath(path("in"));
    ASSERT_TRUE(GetParam().make(entry));
    window.setEntries(WindowList::Passed, {entry});
    MessageScript messages;
    WhenShown<CopyDir> dialog(confirmFolder(path("out")));
    // A copy that waited for the pipe's writer would be let go only after two seconds, so the
    // limit of one second turns such a wait into a failure.
    EXPECT_LT(test::millisecondsTaken([&] { copy.copyPassedFiles(); }, entry), 1000);
    EXPECT_EQ(messages.questions(), std::vector<Asked>{plainError("Cannot open file " + entry)});
    // The source is refused before a target is created, so no empty file is left behind.
    EXPECT_EQ(filesIn("out"), QStringList());
    EXPECT_FALSE(window.toolRunning);
}

TEST_P(CopyOfNoFile, IsRefusedAtOnceByTheQuickCopy) {
    const QString entry = path("take.wav");
    ASSERT_TRUE(GetParam().make(entry));
    FileDialogScript files({{path("copy.wav")}});
    MessageScript messages;
    // Starts as true, so the false expected below has to come from the command.
    bool copied = true;
    EXPECT_LT(test::millisecondsTaken([&] { copied = quickCopy(window, entry); }, entry), 1000);
    EXPECT_FALSE(copied);
    EXPECT_EQ(messages.questions(), std::vector<Asked>{plainError("Cannot open file " + entry)});
    EXPECT_FALSE(QFileInfo::exists(path("copy.wav")));
    EXPECT_FALSE(window.toolRunning);
}

INSTANTIATE_TEST_SUITE_P(Entries, CopyOfNoFile, ::testing::ValuesIn(test::notAFiles),
                         named_cases::CaseName());

TEST_F(CopyCommands, ClearReadOnlyLetsTheOwnerWrite) {
    const QString take = file("take.wav");
    ASSERT_EQ(::chmod(QFile::encodeName(take).constData(), 0444), 0);
    clearReadOnly(take);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(take).constData(), &status), 0);
    // Only the owner's write bit is added: 0444 | 0200 is 0644, and group and others gain nothing.
    // The mask removes the file type from the mode.
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

class QuickCopy : public CopyCommands {};

TEST_F(QuickCopy, CopiesTheEntryToTheChosenNameAndLeavesTheListsAlone) {
    const QString take = file("in/take.wav");
    window.setEntries(WindowList::Audition, {take});
    FileDialogScript files({{path("copy.wav")}});
    MessageScript messages;
    EXPECT_TRUE(quickCopy(window, take));
    // An assertion that ends the test, because the next lines index the first request.
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].mode, WaveFileRequest::Mode::Save);
    EXPECT_EQ(files.requests[0].title, "Save Selected File as ..");
    EXPECT_EQ(files.requests[0].fileName, "take.wav");
    EXPECT_EQ(readFile(path("copy.wav")), "in/take.wav");
    EXPECT_TRUE(messages.questions().empty());
    EXPECT_EQ(window.entries(WindowList::Audition), QStringList{take});
    // No status lines appear here, unlike the copy of the passed list, but the tool state brackets
    // this copy too.
    EXPECT_EQ(window.log, (QStringList{"tool started", "tool ended"}));
}

TEST_F(QuickCopy, ReplacesAFileOfTheChosenNameWithoutAsking) {
    const QString take = file("in/take.wav");
    test::writeFile(path("copy.wav"), "old");
    FileDialogScript files({{path("copy.wav")}});
    MessageScript messages;
    EXPECT_TRUE(quickCopy(window, take));
    EXPECT_EQ(readFile(path("copy.wav")), "in/take.wav");
    // The copy of the passed list asks before each overwrite; this one does not ask at all.
    EXPECT_TRUE(messages.questions().empty());
}

TEST_F(QuickCopy, CancelledCopiesNothing) {
    const QString take = file("in/take.wav");
    // A script without a name to give stands for a cancelled dialog: it is requested once and
    // nothing is copied.
    FileDialogScript files;
    EXPECT_FALSE(quickCopy(window, take));
    EXPECT_EQ(filesIn("in"), QStringList{"take.wav"});
    EXPECT_EQ(files.requests.size(), 1u);
}

TEST_F(QuickCopy, WithoutASelectedEntryDoesNothing) {
    FileDialogScript files;
    EXPECT_FALSE(quickCopy(window, QString()));
    // The empty entry is turned away before the file dialog is requested.
    EXPECT_TRUE(files.requests.empty());
}

// Names of the source itself, chosen as the quick copy's target.
struct SelfName {
    const char* name;
    // A function instead of a fixed path, because the table is built before the test's temporary
    // folder exists.
    QString (*target)(const QTemporaryDir& dir);
};

class QuickCopyOntoItself : public QuickCopy, public ::testing::WithParamInterface<SelfName> {};

TEST_P(QuickCopyOntoItself, FailsWithTheCopysErrorAndKeepsTheFile) {
    const QString take = file("take.wav");
    const QString target = GetParam().target(dir);
    FileDialogScript files({{target}});
    MessageScript messages;
    EXPECT_FALSE(quickCopy(window, take));
    // The error names the chosen target, which for the link differs from the source. Comparing the
    // two paths as text would not reveal that they are one file.
    EXPECT_EQ(messages.questions(), std::vector<Asked>{plainError("Cannot create file " + target)});
    EXPECT_EQ(readFile(take), "take.wav");
}

INSTANTIATE_TEST_SUITE_P(
    Names, QuickCopyOntoItself,
    ::testing::Values(SelfName{"SamePath", [](const QTemporaryDir& dir) { return dir.filePath("take.wav"); }},
                      SelfName{"LinkToIt",
                               [](const QTemporaryDir& dir) {
                                   // On Unix this makes a symbolic link, so writing through it
                                   // would overwrite take.wav itself.
                                   QFile::link(dir.filePath("take.wav"), dir.filePath("link.wav"));
                                   return dir.filePath("link.wav");
                               }}),
    named_cases::CaseName());

TEST_F(QuickCopy, AMissingSourceShowsTheCopysError) {
    FileDialogScript files({{path("copy.wav")}});
    MessageScript messages;
    EXPECT_FALSE(quickCopy(window, path("gone.wav")));
    EXPECT_EQ(messages.questions(), std::vector<Asked>{plainError("Cannot open file " + path("gone.wav"))});
    // The source is opened first, so a missing one leaves no empty copy under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(path("copy.wav")));
}

} // namespace
} // namespace cantrevo

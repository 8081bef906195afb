/*
 * Drives the window's list commands with clicks, keys, drops and menu actions, then checks the
 * entries, headers, buttons and messages that result. A message or file dialog would block the
 * test, so the fixture answers both from what the test queued beforehand: answers through
 * messages, file names through chooseFile(). Settings are written to the settings file before the
 * window is made. The parameterized suites repeat one scenario for a full disk, for names that are
 * no regular files, for the answers to the merge question and for the ways to remove an entry.
 */
#include "../named_cases.h"
#include "answered_messages.h"
#include "app/invalid_files.h"
#include "app/list_commands.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "components/shell_tree.h"
#include "list_widgets.h"
#include "playback/wave_file.h"
#include "test_files.h"
#include "widgets/info_panel.h"
#include "window_fixture.h"

#include <deque>
#include <gtest/gtest.h>
#include <optional>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
using test::TwoLists;

// The window's list commands as a person gives them, each message answered and each file dialog
// confirmed as the test says.
class WindowListCommands : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Made after the window test's own hook, so that this one answers.
        messages.emplace();
        // Takes the place of the base fixture's hook, which gives the same chosenFile_ to each
        // dialog. This one hands out queued names in order, one per dialog, and records the
        // titles, so a test can also check which dialog opened.
        ListCommands::setFileDialogHook([this](QFileDialog& dialog) {
            fileDialogTitles.append(dialog.windowTitle());
            // An empty name cancels the dialog, so a dialog the test did not expect changes
            // nothing, though its title is still recorded.
            if (files_.empty())
                return QString();
            const QString name = files_.front();
            files_.pop_front();
            return name;
        });
    }

    void TearDown() override {
        // The window goes while these answers stand; then the window test's own hook comes back for
        // its TearDown to clear, so that no hook outlives the test.
        window_.reset();
        messages.reset();
        WindowTest::TearDown();
    }

    // The file the next file dialog is confirmed with; without one it is cancelled.
    void chooseFile(const QString& name) { files_.push_back(name); }

    static QStringList inFolder(const QString& folder, const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths.append(folder + u'/' + name);
        return paths;
    }
    QString header(const char* name) const {
        return window_->findChild<QLabel*>(QLatin1String(name))->text();
    }
    bool enabled(const char* control) const {
        return window_->commandAction(QLatin1String(control))->isEnabled();
    }
    void click(const char* button) {
        QTest::mouseClick(window_->toolbarButton(QLatin1String(button)), Qt::LeftButton);
    }
    void trigger(const char* action) { window_->commandAction(QLatin1String(action))->trigger(); }
    // Call this before the window is made, as the tests here do. A failed write is reported here,
    // but the ASSERT leaves this function alone and the calling test goes on.
    static void writeSettings(const QString& key, const QString& value) {
        SettingsFile settings(SettingsFile::defaultPath());
        ASSERT_TRUE(settings.writeString(key, value)) << settings.errorString().toStdString();
    }
    // Waits until the run has ended: nothing plays and no next file waits for its delay.
    bool runEnds() {
        // Both conditions are needed: between two files nothing plays, yet the run is not over.
        // After 20 seconds the wait gives up and returns false.
        return QTest::qWaitFor([this] { return !window_->playing() && !window_->engine().Between(); }, 20000);
    }

    // An optional, so that its life can begin after the base SetUp and end before the base
    // TearDown, inside the fixture's own life.
    std::optional<test::AnsweredMessages> messages;
    QStringList fileDialogTitles;

private:
    std::deque<QString> files_;
};

TEST_F(WindowListCommands, WithIgnoreRootTheRootAddsNothing) {
    writeSettings(QString(SettingsKeys::IgnoreRoot), QStringLiteral("true"));
    MainWindow& window = showWindow();
    ASSERT_TRUE(window.ignoreRoot());
    window.audList().addItem(QStringLiteral("/x.wav"));
    window.folderTree().setDirectory(QStringLiteral("/"));
    // Makes sure that the tree did move to the root; otherwise the unchanged list below would
    // prove nothing about the setting.
    ASSERT_EQ(window.folderTree().Directory(), QStringLiteral("/"));
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList{"/x.wav"});
}

TEST_F(WindowListCommands, FilesDroppedOnTheTreeOrThePassedListJoinTheAuditionList) {
    const QString text = homePath() + QStringLiteral("/notes.txt");
    test::writeFile(text, "x");
    const QString folder = waveFolder("Sounds", {});
    MainWindow& window = showWindow();
    test::dropFiles(*window.folderTree().viewport(),
                    {QUrl::fromLocalFile(text), QUrl::fromLocalFile(folder)});
    // The text file is dropped a second time and must not be listed twice. The other name holds a
    // colon and a backslash, both legal in a file name here, and must arrive unchanged.
    test::dropFiles(*window.passedList().viewport(),
                    {QUrl::fromLocalFile(text), QUrl::fromLocalFile("/x/a:b\\c.wav")});
    // The dropped folder is listed as an entry of its own, and neither the text file nor the path
    // that does not exist is turned away.
    EXPECT_EQ(TwoLists::entries(window.audList()), (QStringList{text, folder, "/x/a:b\\c.wav"}));
    EXPECT_EQ(window.passedList().count(), 0);
    EXPECT_EQ(header("Panel5"), QStringLiteral("Audition List (3 Files)"));
    EXPECT_TRUE(enabled("tbaClearAll"));
}

TEST_F(WindowListCommands, DoubleClickAndDragCopyEntriesToThePassedList) {
    const QString folder = waveFolder("Sounds", {"a.wav", "b.wav", "c.wav"});
    MainWindow& window = showWindow();
    window.folderTree().setDirectory(folder);
    // Choosing the folder in the tree has filled the Audition list, so these are the entries for
    // its three files in list order.
    const QStringList all = TwoLists::entries(window.audList());

    test::doubleClick(window.audList(), 0);
    test::dragRow(window.audList(), 1, *window.passedList().viewport());

    // Row 0 came by the double click and row 1 by the drag, so the first two entries are expected
    // in that order. The Audition list must still hold all three, since both gestures copy.
    EXPECT_EQ(TwoLists::entries(window.passedList()), all.first(2));
    EXPECT_EQ(TwoLists::entries(window.audList()), all);
    EXPECT_EQ(header("Panel6"), QStringLiteral("Passed List (2 Files)"));
    EXPECT_TRUE(enabled("tbSwoplists"));
}

TEST_F(WindowListCommands, DraggingAPassedEntryBackAddsItToTheAuditionList) {
    MainWindow& window = showWindow();
    window.passedList().addItems({"/p.wav", "/q.wav"});
    // Row 1 is /q.wav; /p.wav must stay behind, which shows that the dragged row is taken and not
    // the first one.
    test::dragRow(window.passedList(), 1, *window.audList().viewport());
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList{"/q.wav"});
    EXPECT_TRUE(enabled("tbasaveAL"));
}

TEST_F(WindowListCommands, DeleteListEntryWithoutASelectionSaysSoAndWithOneRemovesIt) {
    MainWindow& window = showWindow();
    window.audList().addItems({"/a.wav", "/b.wav"});
    // The entries went straight into the widget and not through a command, so the test calls
    // checkButtons() itself before it clicks.
    window.checkButtons();
    click("tbaDeleteEntry");
    ASSERT_EQ(messages->asked.size(), 1U);
    // The message is recognised by its help context, so a change of its wording does not break
    // this test.
    EXPECT_EQ(messages->asked[0].helpContext, 308);
    window.audList().setCurrentRow(0);
    click("tbaDeleteEntry");
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList{"/b.wav"});
    EXPECT_EQ(header("Panel5"), QStringLiteral("Audition List (1 Files)"));
}

TEST_F(WindowListCommands, SwapAfterYesMakesThePassedListTheAuditionList) {
    MainWindow& window = showWindow();
    window.audList().addItem(QStringLiteral("/old.wav"));
    window.passedList().addItem(QStringLiteral("/kept.wav"));
    window.checkButtons();
    // The answer is queued before the click, because the click does not return until the command,
    // with its question, is done.
    messages->answer(MessageButton::Yes);
    click("tbSwoplists");
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList{"/kept.wav"});
    EXPECT_EQ(window.passedList().count(), 0);
    EXPECT_FALSE(enabled("tbSwoplists"));
    EXPECT_EQ(header("Panel6"), QStringLiteral("Passed List (0 Files)"));
}

TEST_F(WindowListCommands, DeleteSelectedFileOfTheLastEntryLeavesTheListsCommandsOff) {
    MainWindow& window = showWindow();
    const QString file = homePath() + QStringLiteral("/doomed.wav");
    // The file must really exist, since the test checks below that the command deletes it from the
    // disk and not just from the list.
    test::writeFile(file, "x");
    window.passedList().addItem(file);
    window.passedList().setCurrentRow(0);
    window.checkButtons();
    messages->answer(MessageButton::Yes);
    focus(&window.passedList());
    // Control makes the difference: Delete alone removes the entry and leaves the file, while
    // Ctrl+Delete also deletes the file after a Yes.
    QTest::keyClick(&window.passedList(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(header("Panel6"), QStringLiteral("Passed List (0 Files)"));
    // The deleted entry was the last one, so the commands that need an entry must go off without a
    // further checkButtons() from the test.
    EXPECT_FALSE(enabled("DeleteEntry1"));
    EXPECT_FALSE(enabled("Print1"));
}

TEST_F(WindowListCommands, SavingAListWritesItAndOffersItAmongTheRecentLists) {
    MainWindow& window = showWindow();
    window.passedList().addItems({"/a.wav", "/b.wav"});
    window.checkButtons();
    const QString file = homePath() + QStringLiteral("/kept.PLS");
    chooseFile(file);
    click("tbpSavePL");
    EXPECT_EQ(fileDialogTitles, QStringList{"Save Passed List"});
    // CR LF follows each entry, the last one included.
    EXPECT_EQ(test::readFile(file), QByteArray("/a.wav\r\n/b.wav\r\n"));
    auto* recent = window.findChild<QMenu*>(QStringLiteral("RecentLists1"));
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    EXPECT_TRUE(recent->isEnabled()) << "the menu opens, not only its item";
    // The list is also stored in the settings file as Item_0, the key from which other tests here
    // fill the menu of a new window.
    EXPECT_EQ(SettingsFile(SettingsFile::defaultPath()).readString(QStringLiteral("Item_0"), {}), file);
}

// Saving onto a file system with no room left, run inside a child process: every failure comes
// back as text.
struct FullDiskSave {
    const char* name;
    // Two entries come to 46 bytes with their line ends, 5000 to about 129 kilobytes, so a small
    // write and a large one both meet the full disk.
    int entries;
};

class WindowSavesOntoAFullDisk : public WindowListCommands,
                                 public ::testing::WithParamInterface<FullDiskSave> {};

TEST_P(WindowSavesOntoAFullDisk, SaysWhyKeepsTheOldListWholeAndOffersItNotAmongTheRecentLists) {
    const QString folder = homePath() + QStringLiteral("/lists");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/old.ALS");
    const QByteArray old = "/old/one.wav\r\n/old/two.wav\r\n/old/three.wav\r\n";
    const std::string failure =
        test::runOnFullDisk(folder, [&](const std::function<void()>& fill) -> std::string {
            // The old list has to be written before fill() uses up the room, or there would be
            // nothing to keep whole.
            test::writeFile(file, old);
            fill();
            MainWindow& window = showWindow();
            window.audList().clear();
            for (int i = 0; i < GetParam().entries; ++i)
                window.audList().addItem(QStringLiteral("/music/new take %1.wav").arg(i));
            window.checkButtons();
            chooseFile(file);
            click("tbasaveAL");
            // The message must go on with a reason in brackets. One that ends in "()" has lost its
            // reason and counts as a failure below.
            const QString said = "Cannot write file " + file + " (";
            const QStringList texts = messages->texts();
            if (texts.size() != 1 || !texts[0].startsWith(said) || texts[0].endsWith("()"))
                return "said " + texts.join(" | ").toStdString();
            // A save that emptied or overwrote the old file before it failed would show here. The
            // report is cut to 60 bytes, since the list may be long.
            if (test::readFile(file) != old)
                return "the old list is now " + test::readFile(file).left(60).toStdString();
            if (!window.findChild<QMenu*>(QStringLiteral("RecentLists1"))->actions().isEmpty())
                return "the list joined the recent lists";
            // An empty text means success; the parent compares it with "" after the child has
            // ended.
            return {};
        });
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(Lists, WindowSavesOntoAFullDisk,
                         ::testing::Values(FullDiskSave{"TwoEntries", 2},
                                           FullDiskSave{"ThousandsOfEntries", 5000}),
                         CaseName());

// A pipe or a device under a list file's name: every command that reads a list refuses it at once.
class WindowOpensNoFile : public WindowListCommands, public ::testing::WithParamInterface<test::NotAFile> {};

TEST_P(WindowOpensNoFile, AsAListIsRefusedAtOnceByEveryCommandThatReadsOne) {
    const QString audition = homePath() + QStringLiteral("/set.ALS");
    const QString passed = homePath() + QStringLiteral("/kept.PLS");
    ASSERT_TRUE(GetParam().make(audition));
    ASSERT_TRUE(GetParam().make(passed));
    // Stored before the window is made, so that the Recent Lists menu offers the name without the
    // list having been opened.
    writeSettings(QStringLiteral("Item_0"), passed);
    MainWindow& window = showWindow();
    window.audList().clear();
    window.checkButtons();

    chooseFile(audition);
    // Opening a pipe for reading can block until somebody writes to it, so the time taken is
    // checked as well as the message. One second is the limit for each of the three commands.
    EXPECT_LT(test::millisecondsTaken([this] { click("tbaOpenAL"); }, audition), 1000);
    chooseFile(passed);
    EXPECT_LT(test::millisecondsTaken([this] { click("tbpOpenPL"); }, passed), 1000);
    // value(0) gives a null pointer for an empty menu, where an index would be out of range, so
    // the ASSERT below can report it.
    QAction* recent = window.findChild<QMenu*>(QStringLiteral("RecentLists1"))->actions().value(0);
    ASSERT_NE(recent, nullptr);
    EXPECT_LT(test::millisecondsTaken([recent] { recent->trigger(); }, passed), 1000);

    // One message for each command, in the order given: the Audition list, the Passed list, then
    // the recent list, which names the Passed list's file again.
    EXPECT_EQ(messages->texts(), (QStringList{"Cannot open file " + audition, "Cannot open file " + passed,
                                              "Cannot open file " + passed}));
    EXPECT_EQ(window.audList().count(), 0);
    EXPECT_EQ(window.passedList().count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowOpensNoFile, ::testing::ValuesIn(test::notAFiles), CaseName());

struct OpenCase {
    const char* name;
    MessageButton answer;
    QStringList expected;
};

class WindowOpensAuditionList : public WindowListCommands, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(WindowOpensAuditionList, MergesOrReplacesAsAnswered) {
    // The entries name files that do not exist. With the check on, opening the list would remove
    // them, as a later test shows, and the merge could not be seen.
    writeSettings(QString(SettingsKeys::CheckFilesExist), QString(SettingsKeys::FalseText));
    MainWindow& window = showWindow();
    window.audList().addItems({"/old.wav", "/a.wav"});
    window.checkButtons();
    const QString file = homePath() + QStringLiteral("/set.ALS");
    // The three line ends differ on purpose: CR LF, CR alone and LF alone. They must read as
    // /a.wav, /new.wav and /new.wav again.
    test::writeFile(file, "/a.wav\r\n/new.wav\r/new.wav\n");
    chooseFile(file);
    messages->answer(GetParam().answer);
    focus(&window.audList());
    QTest::keyClick(&window.audList(), Qt::Key_F5);
    EXPECT_EQ(fileDialogTitles, QStringList{"Open Audition List"});
    ASSERT_EQ(messages->asked.size(), 1U);
    EXPECT_EQ(messages->asked[0].helpContext, 310);
    EXPECT_EQ(TwoLists::entries(window.audList()), GetParam().expected);
    EXPECT_EQ(header("Panel5"), QStringLiteral("Audition List (%1 Files)").arg(GetParam().expected.size()));
}

// Merging adds what the list lacks: /a.wav is there already and the second /new.wav repeats the
// first, so only /new.wav joins. Replacing takes the file as it is, repeated entry included.
// Escape counts as Yes, so closing the question loses no entries.
INSTANTIATE_TEST_SUITE_P(
    Answers, WindowOpensAuditionList,
    ::testing::Values(OpenCase{"YesMerges", MessageButton::Yes, {"/old.wav", "/a.wav", "/new.wav"}},
                      OpenCase{"NoReplaces", MessageButton::No, {"/a.wav", "/new.wav", "/new.wav"}},
                      OpenCase{"EscapeMerges", MessageButton::None, {"/old.wav", "/a.wav", "/new.wav"}}),
    CaseName());

TEST_F(WindowListCommands, OpenedListLosesTheEntriesOfMissingFilesWithCheckFilesExistOn) {
    MainWindow& window = showWindow();
    // No setting was written, so this also checks that the option is on by default.
    ASSERT_TRUE(window.autoCheckExist());
    const QString kept = homePath() + QStringLiteral("/kept.wav");
    test::writeFile(kept, "x");
    const QString file = homePath() + QStringLiteral("/kept.PLS");
    // One file exists and two do not, hence one entry left and "2 File(s) removed" in the status
    // bar. No question is asked, so no answer is queued.
    test::writeFile(file, (kept + "\r\n/gone/a.wav\r\n/gone/b.wav\r\n").toUtf8());
    chooseFile(file);
    click("tbpOpenPL");
    EXPECT_EQ(TwoLists::entries(window.passedList()), QStringList{kept});
    EXPECT_EQ(window.statusText(1), QStringLiteral("2 File(s) removed"));
    EXPECT_EQ(header("Panel6"), QStringLiteral("Passed List (1 Files)"));
}

TEST_F(WindowListCommands, RecentListsOpenTheirListAndRefuseALowerCaseExtension) {
    const QString passed = homePath() + QStringLiteral("/kept.PLS");
    const QString lower = homePath() + QStringLiteral("/mine.als");
    test::writeFile(passed, "/p.wav\r\n");
    // The content is a proper list, so the refusal below can only be due to the lower-case
    // extension.
    test::writeFile(lower, "/a.wav\r\n");
    writeSettings(QStringLiteral("Item_0"), passed);
    writeSettings(QStringLiteral("Item_1"), lower);
    writeSettings(QString(SettingsKeys::CheckFilesExist), QStringLiteral("False"));
    MainWindow& window = showWindow();
    const QList<QAction*> recent = window.findChild<QMenu*>(QStringLiteral("RecentLists1"))->actions();
    ASSERT_EQ(recent.size(), 2);
    recent[0]->trigger();
    EXPECT_EQ(TwoLists::entries(window.passedList()), QStringList{"/p.wav"});
    recent[1]->trigger();
    EXPECT_EQ(messages->texts(), QStringList{"File is not an Audition or Passed List"});
    EXPECT_EQ(window.audList().count(), 0);
}

TEST_F(WindowListCommands, CheckFilesAreValidOffersTheBadFilesForDeletion) {
    const QString good = waveFolder("Sounds", {"good.wav"}) + QStringLiteral("/good.wav");
    MainWindow& window = showWindow();
    const QString bad = homePath() + QStringLiteral("/Sounds/bad.wav");
    test::writeFile(bad, "not a wave file");
    window.audList().addItems({good, bad});
    window.checkButtons();
    QStringList offered;
    // The hook stands in for showing the dialog to a person: it notes the paths offered, marks
    // them all for deletion and confirms with OK.
    const InvalidFiles::ShowHook previous = InvalidFiles::setShowHook([&](InvalidFiles& dialog) {
        offered = dialog.paths();
        dialog.show();
        QTest::mouseClick(dialog.bbDeleteAll(), Qt::LeftButton);
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
    });
    trigger("CheckFilesAreValid1");
    // The hook refers to the local variable offered, so it must be gone before the test returns.
    InvalidFiles::setShowHook(previous);
    EXPECT_EQ(offered, QStringList{bad});
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList{good});
    EXPECT_EQ(header("Panel5"), QStringLiteral("Audition List (1 Files)"));
}

TEST_F(WindowListCommands, CheckFilesExistAnsweredYesRemovesTheMissingOnes) {
    MainWindow& window = showWindow();
    const QString kept = homePath() + QStringLiteral("/kept.wav");
    test::writeFile(kept, "x");
    window.passedList().addItems({"/gone.wav", kept});
    window.checkButtons();
    messages->answer(MessageButton::Yes);
    trigger("CheckFilesExist1");
    EXPECT_EQ(TwoLists::entries(window.passedList()), QStringList{kept});
    // The last message is compared, because the question answered with Yes comes before it.
    EXPECT_EQ(messages->texts().last(), QStringLiteral("1 File(s) removed"));
    EXPECT_EQ(header("Panel6"), QStringLiteral("Passed List (1 Files)"));
}

TEST_F(WindowListCommands, DeletingTheEntryPlayingGoesOnWithTheEntryAfterIt) {
    MainWindow& window = showWindow();
    // The files last 60 seconds by default, so the first is still playing when its entry is
    // deleted.
    fillWithWaves(window.passedList(), 3);
    const QStringList all = TwoLists::entries(window.passedList());
    play(Qt::RightButton);
    // PlayIndex() is 1 while the first entry plays. Deleting that entry must lower it to 0, or the
    // skip would pass over the second file, which has moved up to row 0.
    ASSERT_EQ(window.engine().PlayIndex(), 1);
    // The Passed list's own delete stays offered while it plays.
    click("tbpDeleteEntry");
    EXPECT_EQ(TwoLists::entries(window.passedList()), all.mid(1));
    EXPECT_EQ(window.engine().PlayIndex(), 0);
    click("tbSkip");
    // The file name is checked together with IsStarted(), because the device may still be started
    // for the old file just after the click.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window.waveOut().IsStarted() && window.player().Wave().FileName() == all[1].toStdString();
        },
        10000));
}

TEST_F(WindowListCommands, ClearingTheListPlayingEndsTheRunAfterTheFilePlaying) {
    MainWindow& window = showWindow();
    // Files of 300 milliseconds let the run end by itself well within the limit of runEnds().
    fillWithWaves(window.passedList(), 3, 300);
    play(Qt::RightButton);
    click("tbpClearPassedList");
    EXPECT_EQ(window.passedList().count(), 0);
    EXPECT_TRUE(runEnds());
    // fillWithWaves() names its files by list and number, so PassedList-0.wav is the first. The
    // player still holding it means that no other file was loaded after the list was cleared.
    EXPECT_EQ(window.player().Wave().FileName(),
              (homePath() + QStringLiteral("/PassedList-0.wav")).toStdString());
}

// A removal of the Audition list's selected entry, as a person makes it.
struct RemovalCase {
    const char* name;
    // The four commands that can take out an entry; the test turns each into its key press or menu
    // action.
    enum class Command { DeleteListEntry, DeleteSelectedFile, CheckFilesExist, CheckFilesAreValid } command;
    // What the selected entry's file is when it is removed: a WAVE file, no file, or not a WAVE file.
    enum class Selected { Wave, Missing, NotAWave } selected;
    // What the command itself says, in order.
    QStringList said;
};

class WindowRemovals : public WindowListCommands, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(WindowRemovals, LeaveNothingSelectedAndLoadNoOtherEntrysDetails) {
    using enum RemovalCase::Command;
    using enum RemovalCase::Selected;
    MainWindow& window = showWindow();
    QListWidget& list = window.audList();
    fillWithWaves(list, 3, 500);
    const QStringList all = TwoLists::entries(list);
    // The file is spoiled before the entry is selected, so the selection already meets the missing
    // or bad file.
    if (GetParam().selected == Missing)
        ASSERT_TRUE(QFile::remove(all[1]));
    else if (GetParam().selected == NotAWave)
        test::writeFile(all[1], "not a wave file");
    window.checkButtons();
    focus(&list);
    // An item has no valid rectangle until the list is laid out, and a click aimed by it would
    // miss the row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(1)).isValid(); }, 2000));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, test::rowCentre(list, 1));
    ASSERT_EQ(window.selectedEntry(WindowList::Audition), 1);
    // Kept for comparison: if the removal selected a neighbouring entry, that entry's name would
    // replace this text.
    const QString detailsShown = window.findChild<MMPanel*>(QStringLiteral("mmpFilename"))->text();
    // Selecting the entry may have led to messages of its own; from here on only those of the
    // command count.
    messages->asked.clear();

    // Set for each case, though only CheckFilesAreValid is meant to open this dialog, and put back
    // after the switch.
    const InvalidFiles::ShowHook previous = InvalidFiles::setShowHook([](InvalidFiles& dialog) {
        dialog.show();
        QTest::mouseClick(dialog.bbDeleteAll(), Qt::LeftButton);
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
    });
    switch (GetParam().command) {
    case DeleteListEntry:
        QTest::keyClick(&list, Qt::Key_Delete);
        break;
    case DeleteSelectedFile:
        messages->answer(MessageButton::Yes);
        QTest::keyClick(&list, Qt::Key_Delete, Qt::ControlModifier);
        break;
    case CheckFilesExist:
        messages->answer(MessageButton::Yes);
        // This is the command for the Audition list; CheckFilesExist1, used in an earlier test,
        // works on the Passed list.
        trigger("CheckFilesExist2");
        break;
    case CheckFilesAreValid:
        trigger("CheckFilesAreValid1");
        break;
    }
    InvalidFiles::setShowHook(previous);
    // Lets events posted by the command run first, so that a late selection or a late load of
    // details would be seen below.
    QApplication::processEvents();

    EXPECT_EQ(TwoLists::entries(list), (QStringList{all[0], all[2]}));
    // The window's own record and the widget's selection are checked separately, since either
    // could still point at the entry that moved up into row 1.
    EXPECT_EQ(window.selectedEntry(WindowList::Audition), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(messages->texts(), GetParam().said);
    EXPECT_EQ(window.findChild<MMPanel*>(QStringLiteral("mmpFilename"))->text(), detailsShown);

    // Space keeps nothing, and Del asks for an entry to delete.
    window.activateWindow();
    // A dialog may have taken the keyboard focus, so the window must be active again before keys
    // are sent to the list.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focus(&list);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(window.passedList().count(), 0);
    messages->asked.clear();
    QTest::keyClick(&list, Qt::Key_Delete);
    ASSERT_EQ(messages->asked.size(), 1U);
    EXPECT_EQ(messages->asked[0].helpContext, 308);
    EXPECT_EQ(list.count(), 2);
}

// DeleteListEntry acts without a question, and CheckFilesAreValid uses its dialog and no message,
// so both expect silence. CheckFilesExist asks first and then reports the one entry removed.
INSTANTIATE_TEST_SUITE_P(Commands, WindowRemovals,
                         ::testing::Values(RemovalCase{"DeleteListEntry",
                                                       RemovalCase::Command::DeleteListEntry,
                                                       RemovalCase::Selected::Wave,
                                                       {}},
                                           RemovalCase{"DeleteSelectedFile",
                                                       RemovalCase::Command::DeleteSelectedFile,
                                                       RemovalCase::Selected::Wave,
                                                       {texts::deleteSelectedFile}},
                                           RemovalCase{
                                               "CheckFilesExist",
                                               RemovalCase::Command::CheckFilesExist,
                                               RemovalCase::Selected::Missing,
                                               {texts::removeDefunctAudition, texts::filesRemoved.arg(1)}},
                                           RemovalCase{"CheckFilesAreValid",
                                                       RemovalCase::Command::CheckFilesAreValid,
                                                       RemovalCase::Selected::NotAWave,
                                                       {}}),
                         CaseName());

} // namespace
} // namespace cantrevo

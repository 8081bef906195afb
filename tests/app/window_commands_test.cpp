/*
 * Checks which commands the main window offers and which one a key or click runs, while idle and
 * while playing. The parameterized tests put a window into a given state and compare its actions
 * with the command table, or send one key and record the actions triggered. Lists are filled
 * directly, so the tests call checkButtons on the window before relying on the states of its
 * commands. Presses of Play are traced through a timer of the window, which shows that the handler
 * ran even when there is nothing to play.
 */
#include "../named_cases.h"
#include "app/command_state.h"
#include "components/shell_tree.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

class WindowCommands : public test::WindowTest {
protected:
    bool enabled(const char* control) { return window_->commandAction(QLatin1String(control))->isEnabled(); }
    // The Play handler starts this timer, so an active timer is the sign that a press arrived.
    QTimer& clearTimer() { return *window_->findChild<QTimer*>(QStringLiteral("ClearSBTimer")); }
};

// One situation of the window; CaseName turns the name into the test's name.
struct WindowState {
    const char* name;
    bool playing;
    WindowList list; // the list played, or selected in while idle
    int auditionCount;
    int passedCount;
    // A value of -1 means that no entry is selected.
    int selected; // in that list
};

class WindowCommandStates : public WindowCommands, public ::testing::WithParamInterface<WindowState> {};

// The expected states come from the free checkButtons function, given the same numbers as the
// window. The test therefore shows that the window passes on its state correctly and applies the
// outcome to its actions, headers and popup policies; it doesn't check the rules of the table
// themselves.
TEST_P(WindowCommandStates, ShowsTheStatesOfTheCommandTableOnEverySurface) {
    const WindowState& c = GetParam();
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), c.auditionCount);
    fillWithWaves(window.passedList(), c.passedCount);
    // The row is set before Play is pressed, because playback starts from the selected entry.
    window.list(c.list).setCurrentRow(c.selected);
    if (c.playing)
        play(c.list == WindowList::Audition ? Qt::LeftButton : Qt::RightButton);
    window.checkButtons();

    // While idle no list is being played, so the table gets an empty value even though the case
    // names a list for its selection.
    const std::optional<WindowList> played = c.playing ? std::optional(c.list) : std::nullopt;
    const CommandOutcome expected =
        checkButtons({c.playing, played, c.auditionCount, c.passedCount, c.selected});
    for (const CommandRow& row : commandRows())
        EXPECT_EQ(enabled(row.control), expected.enabled(row.control)) << row.control;
    EXPECT_EQ(window.auditionHeader().text(), expected.auditionHeader);
    EXPECT_EQ(window.passedHeader().text(), expected.passedHeader);
    // PreventContextMenu also keeps the request from being handed on to the parent widget, which
    // NoContextMenu would do.
    const Qt::ContextMenuPolicy popups = c.playing ? Qt::PreventContextMenu : Qt::CustomContextMenu;
    EXPECT_EQ(window.audList().contextMenuPolicy(), popups);
    EXPECT_EQ(window.passedList().contextMenuPolicy(), popups);
    // The commands the table leaves alone stay on.
    for (const char* control :
         {"tbbexit", "tbbpref", "tbbMixer", "tbAudioProps", "tbPrint", "tbLoop", "Preferences2",
          "Preferences3", "PrintSetup1", "ResetAllDevices1", "Exit1", "Contents1", "About1",
          "OpenAuditionList1", "OpenPassedList2", "miSave1", "File1"})
        EXPECT_TRUE(enabled(control)) << control;
}

// The cases differ in whether an entry follows the selected one: row 1 of three Audition entries
// has a successor, while row 1 of two Passed entries is the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCommandStates,
    ::testing::Values(WindowState{"EmptyListsWhileIdle", false, WindowList::Audition, 0, 0, -1},
                      WindowState{"FilledListsWhileIdle", false, WindowList::Audition, 3, 2, 1},
                      WindowState{"PlayingTheAuditionList", true, WindowList::Audition, 3, 2, 1},
                      WindowState{"PlayingTheLastPassedEntry", true, WindowList::Passed, 3, 2, 1},
                      WindowState{"PlayingWithAnEmptyPassedList", true, WindowList::Audition, 2, 0, 0}),
    CaseName());

TEST_F(WindowCommands, StartsWithPlayOnAndTheListCommandsOffButTheToolbarsPrintButton) {
    // Nothing is filled and checkButtons isn't called on the window here, so these are the states
    // the window has from its construction.
    makeWindow();
    EXPECT_TRUE(enabled("tbPlay"));
    EXPECT_FALSE(enabled("tbStop"));
    EXPECT_FALSE(enabled("tbSkip"));
    EXPECT_FALSE(enabled("Print1"));
    EXPECT_TRUE(enabled("tbPrint"));
    EXPECT_FALSE(enabled("tbbCopy"));
    EXPECT_FALSE(enabled("RecentLists1"));
}

TEST_F(WindowCommands, DisablesTheAuditionSaveItemOnceTheLastEntryIsGone) {
    MainWindow& window = makeWindow();
    // Made-up paths are enough here, since nothing is played and the commands depend on the number
    // of entries.
    fill(window.audList(), 1);
    fill(window.passedList(), 1);
    window.checkButtons();
    EXPECT_TRUE(enabled("SaveAuditionlist"));
    EXPECT_TRUE(enabled("DeleteEntry1"));
    window.audList().clear();
    window.passedList().clear();
    window.checkButtons();
    EXPECT_FALSE(enabled("SaveAuditionlist"));
    EXPECT_FALSE(enabled("DeleteEntry1"));
    EXPECT_FALSE(enabled("Print1"));
}

TEST_F(WindowCommands, OpensAListsPopupMenuOnlyWhileNothingPlays) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 2);
    window.checkButtons();
    QMenu* popup = window.findChild<QMenu*>(QStringLiteral("AudPopUp"));
    QWidget* viewport = window.audList().viewport();
    // A context menu request is an event of its own, apart from the mouse press, so it is sent
    // directly to the viewport, which covers the list's entries.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &request);
    EXPECT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000));
    // An open popup takes mouse input for itself, so it has to be gone before Play is pressed.
    popup->close();

    play(Qt::LeftButton);
    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &again);
    // Lets a popup that was merely queued appear before the test looks for one.
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// One key press, the control it goes to, and the command expected to run.
struct ShortcutCase {
    const char* name;
    bool playing;
    const char* focus; // object name of the control with the focus
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* runs; // the command that runs, or empty for none
};

class WindowShortcuts : public WindowCommands, public ::testing::WithParamInterface<ShortcutCase> {};

// Every action with a shortcut is watched, not just the expected one, so a key that runs a second
// command as well fails the test.
TEST_P(WindowShortcuts, RunOnlyTheCommandTheFocusedListOrTheMainMenuOffers) {
    const ShortcutCase& c = GetParam();
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 2);
    fillWithWaves(window.passedList(), 2);
    // Both lists get a selected entry, so a delete command that stays silent does so because of
    // the focus or the playback and not for want of an entry.
    window.audList().setCurrentRow(0);
    window.passedList().setCurrentRow(0);
    window.checkButtons();
    if (c.playing)
        play(Qt::LeftButton);

    // A QSignalSpy can't be copied or moved, so the vector holds pointers. The names are added in
    // step with the spies, and one index serves both.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) {
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
            names.append(action->objectName());
        }
    }
    // A command that shows a dialog of its own (the search) finds it closed at once.
    QTimer closer;
    // A modal dialog runs its own event loop inside the key press, which would not return until
    // the dialog closes; the timer still fires in that loop and rejects it.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(1);
    focus(window.findChild<QWidget*>(QLatin1String(c.focus)));
    // The key goes to the widget that really has the focus, as shortcuts limited to one control
    // depend on it.
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);

    QStringList ran;
    for (std::size_t i = 0; i < spies.size(); ++i) {
        if (spies[i]->count() > 0)
            ran.append(QStringLiteral("%1 x%2").arg(names[static_cast<qsizetype>(i)]).arg(spies[i]->count()));
    }
    // The number of runs is part of the text: a search started twice would read "Search1 x2" and
    // fail. An empty runs field expects an empty list.
    EXPECT_EQ(ran, *c.runs == 0 ? QStringList() : QStringList{QStringLiteral("%1 x1").arg(c.runs)});
}

// F5 and F6 each belong to two commands, one of a list's popup menu and one of the main menu. The
// focus decides: F5 runs LoadAuditionList1 in the Audition list but OpenAuditionList1 in the
// Passed list. Delete has no counterpart in the main menu, so in the tree it runs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowShortcuts,
    ::testing::Values(
        ShortcutCase{
            "F5InTheAuditionListOpensItsList", false, "Audlist", Qt::Key_F5, {}, "LoadAuditionList1"},
        ShortcutCase{"F5InThePassedListOpensTheAuditionListFromTheMainMenu",
                     false,
                     "PassedList",
                     Qt::Key_F5,
                     {},
                     "OpenAuditionList1"},
        ShortcutCase{"F6InThePassedListOpensItsList", false, "PassedList", Qt::Key_F6, {}, "OpenPassedList1"},
        ShortcutCase{"F6InTheTreeOpensThePassedListFromTheMainMenu",
                     false,
                     "explbox1",
                     Qt::Key_F6,
                     {},
                     "OpenPassedList2"},
        ShortcutCase{"F7Searches", false, "explbox1", Qt::Key_F7, {}, "Search1"},
        ShortcutCase{"F5DoesNothingWhilePlaying", true, "Audlist", Qt::Key_F5, {}, ""},
        ShortcutCase{"F6DoesNothingWhilePlaying", true, "PassedList", Qt::Key_F6, {}, ""},
        ShortcutCase{"F7DoesNothingWhilePlaying", true, "explbox1", Qt::Key_F7, {}, ""},
        ShortcutCase{
            "DelInTheAuditionListDeletesItsEntry", false, "Audlist", Qt::Key_Delete, {}, "DeleteEntry2"},
        ShortcutCase{
            "DelInThePassedListDeletesItsEntry", false, "PassedList", Qt::Key_Delete, {}, "DeleteEntry1"},
        ShortcutCase{"CtrlDelInTheAuditionListDeletesItsFile", false, "Audlist", Qt::Key_Delete,
                     Qt::ControlModifier, "DeleteSelectedFile1"},
        ShortcutCase{"CtrlDelInThePassedListDeletesItsFile", false, "PassedList", Qt::Key_Delete,
                     Qt::ControlModifier, "DeleteSelectedFile2"},
        ShortcutCase{"DelInTheTreeDeletesNothing", false, "explbox1", Qt::Key_Delete, {}, ""},
        ShortcutCase{"DelWhilePlayingDeletesNothing", true, "Audlist", Qt::Key_Delete, {}, ""},
        ShortcutCase{"CtrlDelWhilePlayingDeletesNothing", true, "PassedList", Qt::Key_Delete,
                     Qt::ControlModifier, ""}),
    CaseName());

TEST_F(WindowCommands, DeleteInAnEmptyListIsTakenByItsDisabledItem) {
    MainWindow& window = showWindow();
    QSignalSpy deleted(window.commandAction(QStringLiteral("DeleteEntry2")), &QAction::triggered);
    focus(&window.audList());
    QTest::keyClick(&window.audList(), Qt::Key_Delete);
    EXPECT_EQ(deleted.count(), 0);
}

TEST_F(WindowCommands, RightClickOnPlayReachesThePlayHandlerAndOpensNoMenu) {
    MainWindow& window = showWindow();
    QToolButton* play = window.toolbarButton(QStringLiteral("tbPlay"));
    ASSERT_TRUE(play->isEnabled());
    // Both lists are empty, so no file starts, and the timer alone shows that the right button
    // reached the handler.
    QTest::mouseClick(play, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_TRUE(clearTimer().isActive());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QMenu* menu : window.findChildren<QMenu*>())
        EXPECT_FALSE(menu->isVisible()) << menu->objectName().toStdString();
}

TEST_F(WindowCommands, LeftPressOnPlayReachesThePlayHandler) {
    MainWindow& window = showWindow();
    // The timer is checked before the release, because the handler acts on the press and not on a
    // finished click.
    QTest::mousePress(window.toolbarButton(QStringLiteral("tbPlay")), Qt::LeftButton);
    EXPECT_TRUE(clearTimer().isActive());
    QTest::mouseRelease(window.toolbarButton(QStringLiteral("tbPlay")), Qt::LeftButton);
}

TEST_F(WindowCommands, PlayDisabledWhilePlayingTakesNoPress) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1);
    fillWithWaves(window.passedList(), 1);
    play(Qt::LeftButton);
    // Starting playback has set the timer going, so it is stopped here; if it runs again, one of
    // the two clicks below got through.
    clearTimer().stop();
    ASSERT_FALSE(window.toolbarButton(QStringLiteral("tbPlay"))->isEnabled());
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbPlay")), Qt::RightButton);
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbPlay")), Qt::LeftButton);
    EXPECT_FALSE(clearTimer().isActive());
}

TEST_F(WindowCommands, GivesTheDialogsTheListsEntriesAndSelections) {
    MainWindow& window = makeWindow();
    // Nothing is played here, so files of 10 ms, 80 bytes of samples each, will do.
    fillWithWaves(window.audList(), 3, 10);
    window.audList().setCurrentRow(2);
    // The calls go through the interface type, which is how code that doesn't know MainWindow
    // itself sees the lists.
    MainWindowAccess& access = window;
    EXPECT_EQ(access.entries(WindowList::Audition),
              QStringList({window.entry(WindowList::Audition, 0), window.entry(WindowList::Audition, 1),
                           window.entry(WindowList::Audition, 2)}));
    EXPECT_TRUE(access.entries(WindowList::Audition)[2].endsWith(QStringLiteral("Audlist-2.wav")));
    EXPECT_EQ(access.selectedEntry(WindowList::Audition), 2);
    EXPECT_EQ(access.entries(WindowList::Passed), QStringList());
    EXPECT_EQ(access.selectedEntry(WindowList::Passed), -1);
    // clearSelection leaves the current row at 2, so the -1 expected next has to come from the
    // selection and not from the current row.
    window.audList().clearSelection();
    EXPECT_EQ(access.selectedEntry(WindowList::Audition), -1);
    EXPECT_EQ(access.window(), &window);
}

TEST_F(WindowCommands, ExitClosesTheWindow) {
    MainWindow& window = showWindow();
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbbexit")), Qt::LeftButton);
    // The fixture's window_ still owns the window, so the object must outlive its closing for this
    // check.
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace cantrevo

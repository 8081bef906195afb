/*
 * Checks which help page opens from F1, from the Help menu and from dialogs, and that the help can
 * be used beside a modal dialog and ends with the program. The tests give their input as key
 * presses, clicks and triggered commands, then ask the shared window behind helpWindow() which
 * page it shows. A command that opens a modal dialog does not return until the dialog closes, so
 * the steps on it run from a timer inside the dialog's event loop. The fixture destroys the help
 * window after each test, so no page carries over to the next.
 */
#include "../named_cases.h"
#include "components/help_window.h"
#include "test_files.h"
#include "window_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

class WindowHelp : public test::WindowTest {
protected:
    static QUrl page(const char* name) { return HelpWindow::pageUrl(QLatin1String(name)); }
    static bool showing(const char* name) {
        return helpWindow().isVisible() && helpWindow().currentPage() == page(name);
    }

    // Clicks the help's Index tab through the window system, which holds back what a modal
    // window blocks; true when the tab opened.
    static bool helpTakesAClick() {
        HelpWindow& help = helpWindow();
        if (!help.isVisible())
            return false;
        auto* tabs = help.findChild<QTabWidget*>(QStringLiteral("tabs"));
        // The first tab is chosen beforehand, so that finding indexTab in front afterwards proves
        // that the click arrived.
        tabs->setCurrentIndex(0);
        QTabBar* bar = tabs->tabBar();
        // The click goes to the native window, so the middle of tab 1 is mapped from the tab bar's
        // coordinates to those of the help window.
        QTest::mouseClick(help.windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(&help, bar->tabRect(1).center()));
        return tabs->currentWidget()->objectName() == "indexTab";
    }

    // Runs steps on the modal dialog that command shows, then closes the dialog if the steps left
    // it open; false when no dialog showed.
    static bool onItsDialog(QAction* command, const std::function<void(QDialog&)>& steps) {
        // trigger() blocks while the modal dialog runs, so the steps cannot simply follow it. The
        // timer fires in the dialog's event loop and does the work there.
        QTimer watch;
        bool shown = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The timer keeps looking until a visible QDialog is the active modal widget; a modal
            // widget of another kind is passed over.
            if (shown || dialog == nullptr || !dialog->isVisible())
                return;
            // Marked before the steps run, because they process events themselves and a further
            // timeout must not start them a second time.
            shown = true;
            watch.stop();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            steps(*dialog);
            // A dialog left open would keep trigger() from returning and hang the test.
            if (dialog->isVisible())
                dialog->reject();
        });
        watch.start(1);
        command->trigger();
        return shown;
    }
};

TEST_F(WindowHelp, F1OpensTheHelpOfTheFocusedControl) {
    MainWindow& window = showWindow();
    focus(&window.passedList());
    QTest::keyClick(&window.passedList(), Qt::Key_F1);
    EXPECT_TRUE(helpWindow().isReady()) << helpWindow().errorString().toStdString();
    EXPECT_TRUE(showing("window.html"));
}

TEST_F(WindowHelp, F1InAnOpenMenuOpensTheHelpOfItsItem) {
    MainWindow& window = showWindow();
    auto* file = window.findChild<QMenu*>(QStringLiteral("File1"));
    for (const auto& [item, shown] : {std::pair{"Search1", "search.html"}, std::pair{"Mixer1", "mixer.html"},
                                      std::pair{"PrintSetup1", "file_menu.html"}}) {
        file->popup(window.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([file] { return QApplication::activePopupWidget() == file; }, 2000));
        // The item is made active but not triggered, so F1 has an item to explain while its
        // command does not run.
        file->setActiveAction(window.commandAction(QLatin1String(item)));
        QTest::keyClick(file, Qt::Key_F1);
        EXPECT_TRUE(showing(shown)) << item;
        file->close();
    }
}

TEST_F(WindowHelp, TheHelpMenuOpensTheContentsTheSearchAndTheHelpOnHelp) {
    MainWindow& window = showWindow();
    window.commandAction(QStringLiteral("Contents1"))->trigger();
    EXPECT_TRUE(showing("contents.html"));
    window.commandAction(QStringLiteral("HowtoUseHelp1"))->trigger();
    EXPECT_TRUE(showing("using_help.html"));
    // Hidden first, so that a visible window afterwards can only come from the search command.
    helpWindow().hide();
    window.commandAction(QStringLiteral("SearchforHelpOn1"))->trigger();
    EXPECT_TRUE(helpWindow().isVisible());
}

TEST_F(WindowHelp, FileExitWithTheHelpOpenEndsTheProgramAndTheHelpWithIt) {
    // The application ends here, and with it every later test's event loop.
    if (test::otherTestsRunHere()) {
        EXPECT_EQ(test::runTestAlone(), "");
        return;
    }
    MainWindow& window = showWindow();
    window.commandAction(QStringLiteral("Contents1"))->trigger();
    // The pointer turns null when the help window is destroyed, which tells a destroyed window
    // from one that is merely hidden.
    QPointer<HelpWindow> help = &helpWindow();
    ASSERT_TRUE(help->isVisible());
    // File, then E&xit, chosen as a person does while the program's event loop runs.
    QTimer::singleShot(0, &window, [&window] {
        QMenuBar* bar = window.menuBar();
        auto* file = window.findChild<QMenu*>(QStringLiteral("File1"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        // X is the mnemonic of E&xit and needs the File menu open. If the menu does not open, the
        // timer below ends the loop.
        if (QTest::qWaitFor([file] { return QApplication::activePopupWidget() == file; }, 2000))
            QTest::keyClick(file, Qt::Key_X);
    });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    // Exit code 1 after five seconds makes a program that does not end fail the comparison with 0
    // instead of hanging.
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QApplication::exit(1); });
    stillRunning.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(help.isNull());
}

struct DialogHelpCase {
    const char* name;
    const char* command;
    // The dialog's help is asked for with its Help button, else with F1.
    bool helpButton;
    const char* page;
    bool dialogStaysOnTop;
};

class HelpFromADialog : public WindowHelp, public ::testing::WithParamInterface<DialogHelpCase> {};

TEST_P(HelpFromADialog, IsUsableWhileTheDialogStaysUsableAndIsNotCoveredByIt) {
    const DialogHelpCase& c = GetParam();
    MainWindow& window = showWindow();
    // The message needs an entry and no selection; it is shown for real.
    fill(window.audList(), 1);
    window.audList().setCurrentRow(-1);
    window.checkButtons();
    setMessageHook({});
    bool dialogClosedByEscape = false;
    const bool shown = onItsDialog(window.commandAction(QLatin1String(c.command)), [&](QDialog& dialog) {
        if (c.helpButton) {
            auto* message = qobject_cast<MessageDialog*>(&dialog);
            // A failed ASSERT leaves this lambda, not the test; onItsDialog() then closes the
            // dialog and the checks after it still run.
            ASSERT_NE(message, nullptr);
            QPushButton* help = message->helpButton();
            QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {},
                              help->mapTo(&dialog, help->rect().center()));
        } else {
            QWidget* focused = dialog.focusWidget();
            QTest::keyClick(focused != nullptr ? focused : &dialog, Qt::Key_F1);
        }
        EXPECT_TRUE(showing(c.page));
        EXPECT_TRUE(helpTakesAClick());
        // Both windows must agree on the stays-on-top flag: help without it could lie under a
        // dialog that has it, such as the search.
        EXPECT_EQ(helpWindow().windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.dialogStaysOnTop);
        EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.dialogStaysOnTop);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        dialogClosedByEscape = !dialog.isVisible();
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(dialogClosedByEscape);
    // With the dialog gone the help is still there and leaves the window usable.
    EXPECT_TRUE(helpWindow().isVisible());
    EXPECT_TRUE(helpTakesAClick());
    setMessageHook([](const MessageRequest&) { return MessageButton::None; });
    // With no current row, Down moves to row 0, so the row shows whether the key reached the list.
    window.audList().setCurrentRow(-1);
    window.audList().setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(window.audList().currentRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, HelpFromADialog,
    ::testing::Values(DialogHelpCase{"AMessagesHelpButton", "DeleteEntry2", true, "msg_select_entry.html",
                                     false},
                      DialogHelpCase{"F1InPreferences", "Preferences1", false, "preferences.html", false},
                      DialogHelpCase{"F1InTheSearch", "Search1", false, "search.html", true}),
    named_cases::CaseName());

} // namespace
} // namespace cantrevo

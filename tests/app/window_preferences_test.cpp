// The Preferences command of the window: the toolbar button, the File menu item and both pop-up
// items open the dialog over the window, and what OK applies reaches the window's own controls and
// outlives it through the settings it keeps by itself.
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "answered_messages.h"
#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "components/shell_tree.h"
#include "dialogs/prefs.h"
#include "widgets/color_grid.h"
#include "widgets/level.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

class WindowPreferences : public test::WindowTest {
protected:
    // The runners are static, so one left behind by a test that stopped early would be called in
    // the next test with references to variables that no longer exist.
    ~WindowPreferences() override {
        Prefs::setModalRunner({});
        ColorGrid::setDragRunner({});
    }

    // Opens the dialog through the control named and works it with steps; returns whether it opened.
    bool runPreferences(const QString& control, const std::function<void(Prefs&)>& steps) {
        bool opened = false;
        // Takes the place of the dialog's modal loop: open returns at once, the steps work the
        // visible dialog, and the result they leave goes back to the window as if the loop had
        // ended.
        Prefs::setModalRunner([&](Prefs& dialog) {
            opened = true;
            EXPECT_EQ(dialog.parentWidget(), window_.get());
            dialog.open();
            // The steps send mouse events to positions inside the dialog, so it has to be on
            // screen and laid out first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            steps(dialog);
            return dialog.result();
        });
        // The toolbar button gets a real click; the menu and pop-up items are triggered through
        // their actions, so no menu has to be opened.
        if (control == "tbbpref")
            QTest::mouseClick(window_->toolbarButton(control), Qt::LeftButton);
        else
            window_->findChild<QAction*>(control)->trigger();
        // The runner refers to locals of this call and must not outlive it. If the window refused
        // to open the dialog, the runner was not called and opened is still false.
        Prefs::setModalRunner({});
        return opened;
    }

    // Static so that the step functions, most of which capture nothing, can call it without a
    // fixture object.
    static void click(Prefs& dialog, const char* name) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Chooses the grid's background colour and carries it onto the target as a drag does.
    static void dropColour(Prefs& dialog, int cell, const char* target) {
        auto* grid = dialog.findChild<ColorGrid*>(QStringLiteral("ColorGrid1"));
        QWidget* control = dialog.findChild<QWidget*>(QString::fromLatin1(target));
        // A list widget receives its drag events on the viewport, so they are sent there and not
        // to the frame around it.
        if (auto* list = qobject_cast<QListWidget*>(control))
            control = list->viewport();
        // Replaces the drag's own event loop with an enter and a drop on the target. The pointer
        // is captured by value because the runner stays set after this function returns.
        ColorGrid::setDragRunner([control](QDrag& drag) {
            const QPoint at = control->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(control, &enter);
            QDropEvent drop(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(control, &drop);
        });
        const QPoint from = grid->cellRect(cell).center();
        // The right click chooses the background colour; the left press and move that follow only
        // start the drag.
        QTest::mouseClick(grid, Qt::RightButton, {}, from);
        QTest::mousePress(grid, Qt::LeftButton, {}, from);
        // Two pixels beyond the distance at which Qt takes a move for a drag: with a distance of
        // 10 the pointer moves 12.
        QTest::mouseMove(grid, from + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, from);
    }

    // True as soon as one toolbar button shows its hint, so a false result means that none does.
    bool buttonTooltips() {
        for (QToolButton* button : window_->findChildren<QToolButton*>()) {
            if (qobject_cast<QToolBar*>(button->parentWidget()) != nullptr && window_->showsHint(button))
                return true;
        }
        return false;
    }

    // The colour the list paints behind its rows, read near the bottom corner of what it shows once
    // it has been emptied, so that no row covers the pixel.
    static QColor paintedBackground(QListWidget& list) {
        // Empties the caller's list for good, so checks on its entries have to come before this
        // call.
        list.clear();
        // Grabs what is really drawn, which would reveal a background that the palette names but
        // the painting ignores. The pixel is taken four in from the corner to stay clear of the
        // edge.
        const QImage painted = list.viewport()->grab().toImage();
        return painted.pixelColor(painted.width() - 4, painted.height() - 4);
    }
};

struct OpeningCase {
    const char* name;
    const char* control;
};

class WindowPreferencesOpening : public WindowPreferences,
                                 public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(WindowPreferencesOpening, ShowsTheDialogOverTheWindow) {
    showWindow();
    EXPECT_TRUE(
        runPreferences(QString::fromLatin1(GetParam().control), [](Prefs& dialog) { dialog.reject(); }));
}

INSTANTIATE_TEST_SUITE_P(Controls, WindowPreferencesOpening,
                         ::testing::Values(OpeningCase{"ToolbarButton", "tbbpref"},
                                           OpeningCase{"FileMenuItem", "Preferences1"},
                                           OpeningCase{"AuditionPopupItem", "Preferences2"},
                                           OpeningCase{"PassedPopupItem", "Preferences3"}),
                         CaseName());

TEST_F(WindowPreferences, WhilePlayingWarnsAndOpensNoDialog) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1);
    window.audList().setCurrentRow(0);
    play(Qt::LeftButton);
    test::AnsweredMessages messages;
    // False shows that the refusal came before the dialog was run at all, not that it was opened
    // and closed again.
    EXPECT_FALSE(runPreferences(QStringLiteral("tbbpref"), [](Prefs&) {}));
    EXPECT_EQ(messages.texts(), QStringList{"Please Stop Playback First!"});
    ASSERT_EQ(messages.asked.size(), 1U);
    EXPECT_EQ(messages.asked[0].helpContext, 309);
}

TEST_F(WindowPreferences, OkAppliesTheSwitchesAndTheDelayToTheWindow) {
    MainWindow& window = showWindow();
    // Hints must be off beforehand, or finding them on after OK would show no change.
    ASSERT_FALSE(buttonTooltips());
    runPreferences(QStringLiteral("Preferences1"), [](Prefs& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("cbStopInvalid"))->setChecked(true);
        dialog.findChild<QCheckBox*>(QStringLiteral("cbIgnoreRoot"))->setChecked(false);
        dialog.findChild<QSpinBox*>(QStringLiteral("seDelay"))->setValue(12);
        click(dialog, "bbOK");
    });
    EXPECT_TRUE(buttonTooltips()); // the dialog's hints box starts ticked
    EXPECT_TRUE(window.engine().NotifyInvalid());
    EXPECT_EQ(window.engine().DelaySecs(), 12);
    EXPECT_FALSE(window.ignoreRoot());
}

TEST_F(WindowPreferences, CancelAppliesNothingButTheSettingsAreReadAgain) {
    MainWindow& window = showWindow();
    runPreferences(QStringLiteral("Preferences2"), [](Prefs& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("cbStopInvalid"))->setChecked(true);
        // Written behind the dialog's back, as another copy of the program might.
        ASSERT_TRUE(SettingsFile().writeString(SettingsKeys::Delay, QStringLiteral("7")));
        click(dialog, "bbCancel");
    });
    EXPECT_FALSE(buttonTooltips());
    EXPECT_FALSE(window.engine().NotifyInvalid());
    // The window reads its settings once the dialog has closed, even by Cancel, so the 7 written
    // to the file arrives while the ticked box above is dropped.
    EXPECT_EQ(window.engine().DelaySecs(), 7);
}

TEST_F(WindowPreferences, ColoursAndFontsReachTheListsAndBothMetersAndOutliveTheWindow) {
    MainWindow& window = showWindow();
    const QFont font(QStringLiteral("Monospace"), 15);
    Prefs::setFontChooser([&font](QWidget*, const QFont&) { return font; });
    runPreferences(QStringLiteral("Preferences3"), [](Prefs& dialog) {
        // The expected colours below follow from the cells: 11 is yellow and goes to the audition
        // list, 9 is red and goes to the third bar of both meters, although the dialog has a
        // single target for them.
        dropColour(dialog, 11, "ListBox2");
        dropColour(dialog, 9, "pmeter3");
        auto* passed = dialog.findChild<QListWidget*>(QStringLiteral("ListBox3"));
        // Comes before the font button so that the chosen font lands on the passed list.
        QTest::mouseClick(passed->viewport(), Qt::LeftButton, {},
                          passed->visualItemRect(passed->item(0)).center());
        click(dialog, "bbPrefFont");
        click(dialog, "bbOK");
    });
    Prefs::setFontChooser({});
    EXPECT_EQ(window.audList().palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(paintedBackground(window.audList()), QColor(Qt::yellow));
    EXPECT_EQ(window.passedList().font().family(), "Monospace");
    EXPECT_EQ(window.passedList().font().pointSize(), 15);
    EXPECT_EQ(window.levelL().bar3Color(), QColor(Qt::red));
    EXPECT_EQ(window.levelR().bar3Color(), QColor(Qt::red));

    window.close();
    // The first window is destroyed before the second is made, so the colours and the font can
    // reach the new one only through the stored settings.
    window_.reset();
    MainWindow& again = showWindow();
    EXPECT_EQ(again.audList().palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(paintedBackground(again.audList()), QColor(Qt::yellow));
    EXPECT_EQ(again.passedList().font().family(), "Monospace");
    EXPECT_EQ(again.levelR().bar3Color(), QColor(Qt::red));
}

TEST_F(WindowPreferences, OkMovesTheFolderTreeToTheWaveFolder) {
    const QString folder = QDir(homePath()).filePath(QStringLiteral("waves"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(SettingsFile().writeString(SettingsKeys::DefaultWaveDir, folder));
    MainWindow& window = showWindow();
    // Moves the tree away first, so that finding it in the wave folder afterwards is the work of
    // OK and not of the window's start.
    window.folderTree().setDirectory(homePath());
    ASSERT_EQ(window.folderTree().Directory(), homePath());
    // Nothing is edited in the dialog; confirming it unchanged is enough to move the tree.
    runPreferences(QStringLiteral("tbbpref"), [](Prefs& dialog) { click(dialog, "bbOK"); });
    EXPECT_EQ(window.folderTree().Directory(), folder);
}

TEST_F(WindowPreferences, TheMixerCommandStartsTheProgramChosenEvenAfterCancel) {
    // A mixer that leaves a mark when it runs.
    const QString mixer = QDir(homePath()).filePath(QStringLiteral("my mixer"));
    const QString ran = mixer + QStringLiteral(".ran");
    QFile program(mixer);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(ran).toUtf8());
    // Closed before it is run, both to flush the script and because Linux refuses to execute a
    // file that is still open for writing.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    MainWindow& window = showWindow();
    Prefs::setProgramChooser([&mixer](QWidget*, const QString&, const QString&) { return mixer; });
    runPreferences(QStringLiteral("tbbpref"), [](Prefs& dialog) {
        click(dialog, "bbMixSelect");
        // The chosen program is stored as soon as it is picked, so Cancel does not take it back.
        click(dialog, "bbCancel");
    });
    Prefs::setProgramChooser({});
    EXPECT_EQ(SettingsFile().readString(SettingsKeys::Mixer), mixer);
    window.commandAction(QStringLiteral("Mixer1"))->trigger();
    // The mixer runs as a separate process, hence the wait. The size is tested because the shell
    // creates the file before echo fills it, and a new QFile for each look gets the current size.
    EXPECT_TRUE(QTest::qWaitFor([&ran] { return QFile(ran).size() > 0; }, 5000));
}

} // namespace
} // namespace cantrevo

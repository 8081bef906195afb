/*
 * Checks what the window tells its user without being asked: tooltips, the status panels, header
 * and splitter colours, clip lights, the elapsed time and the note about the sound device. Most of
 * it is driven by events and signals sent by hand, so that no real mouse or window manager is
 * needed. Where a timer or a layout has to do the work, the test runs the event loop until the
 * result appears or a limit passes. The helpers of the fixture work on window_, so a test makes or
 * shows the window before it calls them.
 */
#include "../qstring_printer.h"
#include "widgets/clip_light.h"
#include "widgets/level.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace cantrevo {
namespace {

class WindowStatus : public test::WindowTest {
protected:
    // The result of the search is dereferenced at once, so the name must be that of an existing
    // toolbar.
    QToolBar& toolbar(const char* name) { return *window_->findChild<QToolBar*>(QLatin1String(name)); }
    QList<QToolButton*> buttons(const char* toolbarName) {
        QList<QToolButton*> result;
        QToolBar& bar = toolbar(toolbarName);
        // Goes by the toolbar's actions and so keeps their order. Separators have a widget too,
        // which the cast leaves out.
        for (QAction* action : bar.actions()) {
            if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action)))
                result.append(button);
        }
        return result;
    }
    // Whether hovering the control brings its tooltip up.
    bool tooltipShows(QWidget* control) {
        // A tip left over from the control before would otherwise be taken for this one's. The
        // event is handled before sendEvent returns, so the result can be read straight away, and
        // the text is compared to be sure the tip belongs to this control.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(control, &help);
        const bool shown = QToolTip::isVisible() && QToolTip::text() == control->toolTip();
        QToolTip::hideText();
        return shown;
    }
    void floatToolbar(QToolBar& bar, bool floating) {
        if (floating) {
            // These flags make the toolbar a window of its own that the window manager leaves
            // alone. Changing flags hides a widget, which is why show follows in both branches.
            bar.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            bar.show();
        } else {
            bar.setWindowFlags(Qt::Widget);
            bar.show();
        }
        // Setting the flags directly does not send this signal as dragging a toolbar does, so
        // whatever listens for it would not learn of the change.
        emit bar.topLevelChanged(floating);
    }
};

TEST_F(WindowStatus, StartsWithoutButtonTooltips) {
    MainWindow& window = showWindow();
    for (const char* name : {"tbSystem", "tbTransport", "tbAudition", "tbPassed"}) {
        for (QToolButton* button : buttons(name)) {
            EXPECT_FALSE(window.showsHint(button)) << button->objectName().toStdString();
            EXPECT_FALSE(tooltipShows(button)) << button->objectName().toStdString();
        }
    }
    // A list is no toolbar button: its hint stays off here, and also after showButtonHints in the
    // next test.
    EXPECT_FALSE(window.showsHint(&window.audList()));
}

TEST_F(WindowStatus, ShowsButtonTooltipsWhenSwitchedOnAndFollowsTheToolbarsWhenOff) {
    MainWindow& window = showWindow();
    window.showButtonHints();
    for (const char* name : {"tbSystem", "tbTransport", "tbAudition", "tbPassed"}) {
        for (QToolButton* button : buttons(name))
            EXPECT_TRUE(tooltipShows(button)) << button->objectName().toStdString();
    }
    EXPECT_FALSE(window.showsHint(&window.audList()));
    window.hideButtonHints();
    // The toolbars are docked, so switching the hints off leaves their buttons without tooltips.
    for (QToolButton* button : buttons("tbSystem"))
        EXPECT_FALSE(tooltipShows(button)) << button->objectName().toStdString();
}

TEST_F(WindowStatus, AFloatingToolbarShowsItsButtonTooltipsAndNoneDockedAgain) {
    MainWindow& window = showWindow();
    for (const char* name : {"tbSystem", "tbTransport", "tbPassed"}) {
        // The hints are off from the start, so floating alone must bring them up and docking must
        // take them away again.
        floatToolbar(toolbar(name), true);
        for (QToolButton* button : buttons(name))
            EXPECT_TRUE(window.showsHint(button)) << button->objectName().toStdString();
        floatToolbar(toolbar(name), false);
        for (QToolButton* button : buttons(name))
            EXPECT_FALSE(window.showsHint(button)) << button->objectName().toStdString();
    }
}

TEST_F(WindowStatus, ShowsTheHintOfTheControlUnderTheMouseInTheLastPanel) {
    MainWindow& window = showWindow();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&window.audList(), &enter);
    EXPECT_EQ(window.statusText(2), QStringLiteral("Files for Auditioning"));
    // Leaving empties the panel; without this step the text of the list could still be there when
    // the button is tried.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window.audList(), &leave);
    EXPECT_EQ(window.statusText(2), QString());
    QApplication::sendEvent(window.toolbarButton(QStringLiteral("tbPlay")), &enter);
    EXPECT_EQ(window.statusText(2), QStringLiteral("Left Click = Audition / Right Click = Passed"));
}

TEST_F(WindowStatus, ShowsTheHintsOfAFloatingToolbarToo) {
    MainWindow& window = showWindow();
    // A floating toolbar is a top-level window of its own, yet its status tips still have to reach
    // the main window's last panel.
    floatToolbar(toolbar("tbSystem"), true);
    QStatusTipEvent tip(QStringLiteral("Print List Details"));
    QApplication::sendEvent(window.toolbarButton(QStringLiteral("tbPrint")), &tip);
    EXPECT_EQ(window.statusText(2), QStringLiteral("Print List Details"));
}

TEST_F(WindowStatus, ClearsTheStatusBarFourSecondsAfterTheTimerIsSwitchedOn) {
    MainWindow& window = showWindow();
    QElapsedTimer elapsed;
    window.showStatus(0, QStringLiteral("Paused"));
    window.showStatus(1, QStringLiteral("3 File(s) removed"));
    // Started before the timer, so the time measured can't come out shorter than the timer's own
    // run through the order of the calls. The check for 3900 allows 100 ms below four seconds for
    // an inexact timer.
    elapsed.start();
    window.startStatusClearTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.statusText(1).isEmpty(); }, 8000));
    EXPECT_GE(elapsed.elapsed(), 3900);
    EXPECT_EQ(window.statusText(0), QString());
    EXPECT_EQ(window.statusText(2), QString());
    // The timer must not keep ticking once the panels are empty, or it would wipe later texts at
    // odd moments.
    EXPECT_FALSE(window.findChild<QTimer*>(QStringLiteral("ClearSBTimer"))->isActive());
}

TEST_F(WindowStatus, ASecondTextWithinTheFourSecondsGoesWithTheFirst) {
    MainWindow& window = showWindow();
    QTimer& timer = *window.findChild<QTimer*>(QStringLiteral("ClearSBTimer"));
    window.showStatus(1, QStringLiteral("first"));
    window.startStatusClearTimer();
    QElapsedTimer elapsed;
    elapsed.start();
    // Lets about 300 ms of the four seconds pass with the event loop running, so that a restart
    // can be told from a timer that simply goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return elapsed.elapsed() >= 300; }, 2000));
    const int remainingMs = timer.remainingTime();
    window.showStatus(1, QStringLiteral("second"));
    window.startStatusClearTimer();
    // A restart would put the remaining time back to about 4000 ms, above the 3700 or so noted
    // before. The second text is therefore cleared early, together with the first.
    EXPECT_LE(timer.remainingTime(), remainingMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.statusText(1).isEmpty(); }, 8000));
}

TEST_F(WindowStatus, GivesTheSidePanesAThirdOfTheWindowEach) {
    MainWindow& window = showWindow();
    auto& panes = *window.findChild<QSplitter*>(QStringLiteral("Panel1"));
    for (const int width : {720, 900, 1000}) {
        window.resize(width, 524);
        // The new width reaches the splitter through the layout, which may take a turn of the
        // event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panes.width() == window.width(); }, 2000));
        // Whole-number division, taken from the width with the frame. If the frame adds nothing,
        // 1000 gives 333 for each side, and the middle pane takes what is left after the two
        // handles, including the odd pixel.
        const int third = window.frameGeometry().width() / 3;
        const QList<int> sizes = panes.sizes();
        EXPECT_EQ(sizes[0], third) << width;
        EXPECT_EQ(sizes[2], third) << width;
        EXPECT_EQ(sizes[0] + sizes[1] + sizes[2] + 2 * panes.handleWidth(), panes.width()) << width;
    }
}

TEST_F(WindowStatus, ColoursASplitterRedWhileTheMouseHoldsIt) {
    MainWindow& window = showWindow();
    auto& panes = *window.findChild<QSplitter*>(QStringLiteral("Panel1"));
    // Handle 0 is one that Qt keeps hidden; number 1 lies between the first two panes.
    QSplitterHandle* handle = panes.handle(1);
    const QPoint middle(handle->width() / 2, handle->height() / 2);
    const auto colour = [&] {
        // The grabbed image is measured in device pixels, so the point is scaled: at a ratio of 2
        // the point (2, 100) is found at (4, 200).
        return handle->grab().toImage().pixelColor(middle * handle->devicePixelRatioF());
    };
    EXPECT_NE(colour(), QColor(Qt::red));
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    EXPECT_EQ(colour(), QColor(Qt::red));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle);
    EXPECT_NE(colour(), QColor(Qt::red));
}

TEST_F(WindowStatus, ColoursTheHeaderOfTheListBeingPlayed) {
    MainWindow& window = showWindow();
    // The plain colour is noted before a list is marked, as it depends on the desktop's palette
    // and can't be written down as a number.
    const QColor face = window.auditionHeader().palette().color(QPalette::Window);
    window.showPlayingList(WindowList::Passed);
    EXPECT_EQ(window.passedHeader().palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_NE(window.auditionHeader().palette().color(QPalette::Window), QColor(0, 128, 0));
    window.showPlayingList(WindowList::Audition);
    EXPECT_EQ(window.auditionHeader().palette().color(QPalette::Window), QColor(0, 128, 0));
    // No list at all means that nothing is playing, and both headers go back to the plain colour.
    window.showPlayingList(std::nullopt);
    EXPECT_EQ(window.auditionHeader().palette().color(QPalette::Window), face);
    EXPECT_EQ(window.passedHeader().palette().color(QPalette::Window), face);
}

TEST_F(WindowStatus, LightsAClipLightWhenItsMeterOverflowsAndPutsItOutOnAClick) {
    MainWindow& window = showWindow();
    auto& left = *window.findChild<MMLED*>(QStringLiteral("ledclipl"));
    auto& right = *window.findChild<MMLED*>(QStringLiteral("ledclipr"));
    EXPECT_FALSE(left.active());
    EXPECT_FALSE(right.active());
    // Calls the meter's overflow handler directly, with the meter itself as argument, so no loud
    // sound has to be played. Each light must follow its own meter, and a click on one must leave
    // the other burning.
    window.levelL().OnPcmOverflow(window.levelL());
    EXPECT_TRUE(left.active());
    EXPECT_FALSE(right.active());
    window.levelR().OnPcmOverflow(window.levelR());
    EXPECT_TRUE(right.active());
    QTest::mouseClick(&left, Qt::LeftButton);
    EXPECT_FALSE(left.active());
    EXPECT_TRUE(right.active());
}

TEST_F(WindowStatus, ShowsTheOutputsPositionInTheElapsedFieldAsTheTimerTicks) {
    // The form's text is looked at before the event loop runs, so before the timer can first tick:
    // on a busy machine showing the window may take longer than a tick.
    MainWindow& window = makeWindow();
    auto& elapsed = *window.findChild<QLineEdit*>(QStringLiteral("eTimeDisplay"));
    // The form's text has a colon before the thousandths and the text set by the timer has a full
    // stop. That one character is how the wait below knows that a tick has happened, although the
    // position is still zero.
    EXPECT_EQ(elapsed.text(), QStringLiteral(" 0:00:000"));
    EXPECT_FALSE(elapsed.focusPolicy() & Qt::TabFocus);
    showWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return elapsed.text() == QStringLiteral(" 0:00.000"); }, 2000));
}

TEST_F(WindowStatus, SaysSoWhenNoSoundCardCouldBeOpened) {
    // The device is chosen before the window exists, because the note is expected as soon as it is
    // shown.
    chooseSoundDevice("no-such-device");
    const QString note = QString::fromStdString(soundDeviceStatus());
    // With an empty note the comparison below would pass without showing anything.
    ASSERT_FALSE(note.isEmpty());
    MainWindow& window = showWindow();
    EXPECT_EQ(window.statusText(2), note);
}

TEST_F(WindowStatus, SaysNothingOfTheSoundDeviceWhenTheChosenOneIsThere) {
    MainWindow& window = showWindow();
    EXPECT_EQ(window.statusText(2), QString());
}

} // namespace
} // namespace cantrevo

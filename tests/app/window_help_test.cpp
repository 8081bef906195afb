/*
 * Drives the main window with F1 presses and help commands and checks which page the help window
 * then shows. Control runs from a key or action through the window's own handlers; no test opens a
 * page directly. The fixture's helper compares the current page with the one built from a file
 * name.
 */
#include "components/help_window.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <utility>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QUrl>

namespace cantrevo {
namespace {

class WindowHelp : public test::WindowTest {
protected:
    static QUrl page(const char* name) { return HelpWindow::pageUrl(QLatin1String(name)); }
    // A hidden help window counts as not showing, even when its current page matches.
    static bool showing(const char* name) {
        return helpWindow().isVisible() && helpWindow().currentPage() == page(name);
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
        // The menu has to be the active popup before F1 is sent, because the key goes to the menu
        // itself.
        ASSERT_TRUE(QTest::qWaitFor([file] { return QApplication::activePopupWidget() == file; }, 2000));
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
    // Hidden first, so that the visibility checked below comes from the search command and not
    // from the two before it.
    helpWindow().hide();
    window.commandAction(QStringLiteral("SearchforHelpOn1"))->trigger();
    EXPECT_TRUE(helpWindow().isVisible());
}

} // namespace
} // namespace cantrevo

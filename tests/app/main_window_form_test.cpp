/*
 * Pins down the form of the main window as literal values: captions, sizes, menus, toolbars,
 * commands, lists, playback links and meter settings. Each test builds a window through the
 * fixture, reaches its parts by object name or accessor, and compares what it finds. The two
 * describe() overloads flatten a menu or a toolbar, so that one comparison covers both the items
 * and their order. MainWindowCommands runs a single test body over three tables of CommandText
 * rows, for toolbars, menus and pop-ups. Object names serve as lookup keys throughout, so renaming
 * a widget or an action means changing its rows and lookups here.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "app/main_window.h"
#include "components/shell_tree.h"
#include "playback/connector.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "widgets/level.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

// Adds nothing to the fixture; it gives these tests a suite name of their own, apart from the
// parameterised MainWindowCommands.
class MainWindowForm : public test::WindowTest {};

// A menu as text: items by caption, "-" for a separator, a sub-menu's items in braces.
QString describe(const QMenu& menu) {
    // Recurses into sub-menus, so an "&Open..." entry over two items becomes "&Open... {Audition
    // List, Passed List}". The ampersands that mark the access keys stay in the text, which makes
    // a moved access key fail the comparison as well.
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items.append(QStringLiteral("-"));
        else if (const QMenu* submenu = action->menu())
            items.append(submenu->title() + QStringLiteral(" {") + describe(*submenu) + u'}');
        else
            items.append(action->text());
    }
    // An empty menu joins to an empty string, which is why a sub-menu without items shows as "{}",
    // as "Recent Lists..." does in the File menu.
    return items.join(QStringLiteral(", "));
}

// A toolbar as the object names of its buttons and other controls, left to right.
QStringList describe(const QToolBar& toolbar) {
    // A toolbar has a widget for each of its actions: a tool button for a plain action, or the
    // embedded widget for a widget action. Going through widgetForAction() therefore lists
    // controls that are not buttons too, in their place among the others. A separator has a widget
    // as well and would add an entry.
    QStringList controls;
    for (QAction* action : toolbar.actions())
        controls.append(toolbar.widgetForAction(action)->objectName());
    return controls;
}

TEST_F(MainWindowForm, IsTheFormWithItsCaptionSizeAndFont) {
    MainWindow& window = makeWindow();
    EXPECT_EQ(window.objectName(), QStringLiteral("fMainForm"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cantrevo!   v2.01"));
    EXPECT_EQ(window.size(), QSize(720, 524));
    // pixelSize() is -1 for a font that was sized in points, so this also requires the size to be
    // set in pixels.
    EXPECT_EQ(window.font().pixelSize(), 11);
    // helpContext is looked up by name at run time. A missing property gives an invalid QVariant,
    // which toInt() turns into 0; hence 0 stands for "none" in the tables below.
    EXPECT_EQ(window.property("helpContext").toInt(), 10);
}

TEST_F(MainWindowForm, HasTheMainMenuWithItsItemsInOrder) {
    MainWindow& window = makeWindow();
    auto* menuBar = window.findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    ASSERT_NE(menuBar, nullptr);
    QStringList menus;
    // Pairs the object name with the caption, so two menus that swap names are noticed even if the
    // captions keep their order.
    for (QAction* action : menuBar->actions())
        menus.append(action->menu()->objectName() + u'=' + action->text());
    EXPECT_EQ(menus, QStringList({"File1=&File", "Utilties1=&Utilties", "Help1=&Help"}));
    EXPECT_EQ(
        describe(*window.findChild<QMenu*>(QStringLiteral("File1"))),
        QStringLiteral("&Open... {Audition List, Passed List}, &Save... {Audition List, Passed List}, -, "
                       "Search..., -, &Print..., P&rint Setup..., -, Pre&ferences..., "
                       "&Audio Properties..., &Mixer..., -, Recent Lists... {}, -, E&xit"));
    EXPECT_EQ(describe(*window.findChild<QMenu*>(QStringLiteral("Utilties1"))),
              QStringLiteral("&Batch Format Conversion..., -, Reset All Devices"));
    EXPECT_EQ(describe(*window.findChild<QMenu*>(QStringLiteral("Help1"))),
              QStringLiteral("&Contents, &Search for Help On..., &How to Use Help, -, &About..."));
}

TEST_F(MainWindowForm, HasThePopupMenusOfBothLists) {
    MainWindow& window = makeWindow();
    EXPECT_EQ(
        describe(*window.findChild<QMenu*>(QStringLiteral("AudPopUp"))),
        QStringLiteral("Open Audition List, Save Audition List, Clear Audition List, -, Delete List Entry, "
                       "Delete Selected File, -, Check Files Exist, Check Files Are Valid, -, Check BPM, "
                       "Convert File, -, Preferences"));
    EXPECT_EQ(
        describe(*window.findChild<QMenu*>(QStringLiteral("PassedPopUp"))),
        QStringLiteral("Open Passed List, Save Passed List, Clear Passed List, -, Delete List Entry, "
                       "Delete Selected File, -, Check Files Exist, Check Files Are Valid, -, Check BPM, "
                       "Convert File, -, Preferences"));
}

TEST_F(MainWindowForm, HasTheFourToolbarsWithTheirButtonsInOrder) {
    MainWindow& window = makeWindow();
    // Looks the toolbar up afresh on every call and checks that it can be moved and floated. The
    // name is streamed into each expectation because all four bars share these lines, and a
    // failure would not otherwise tell which bar it was.
    const auto toolbar = [&](const char* name) {
        auto* found = window.findChild<QToolBar*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        EXPECT_TRUE(found->isMovable()) << name;
        EXPECT_TRUE(found->isFloatable()) << name;
        return found;
    };
    EXPECT_EQ(toolbar("tbSystem")->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(describe(*toolbar("tbSystem")),
              QStringList({"tbbexit", "tbbpref", "tbbSearch", "tbbMixer", "tbAudioProps", "tbPrint"}));
    EXPECT_EQ(toolbar("tbTransport")->windowTitle(), QStringLiteral("Transport"));
    EXPECT_EQ(describe(*toolbar("tbTransport")),
              QStringList({"tbLoop", "tbStop", "tbSkip", "tbPause", "tbPlay", "eTimeDisplay"}));
    EXPECT_EQ(toolbar("tbAudition")->windowTitle(), QStringLiteral("Audition"));
    EXPECT_EQ(describe(*toolbar("tbAudition")), QStringList({"tbaOpenAL", "tbasaveAL", "tbaDeleteEntry",
                                                             "tbaClearAll", "tbaBPM", "tbSwoplists"}));
    EXPECT_EQ(toolbar("tbPassed")->windowTitle(), QStringLiteral("Passed"));
    EXPECT_EQ(
        describe(*toolbar("tbPassed")),
        QStringList({"tbpOpenPL", "tbpSavePL", "tbbCopy", "tbpDeleteEntry", "tbpClearPassedList", "tbpbpm"}));
    // findChildren() searches the whole window, so two conditions narrow it down. The parent check
    // leaves out tool buttons that sit elsewhere, and the default action check leaves out the
    // extension button that QToolBar creates for itself, which belongs to no command and has a
    // size of its own.
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        if (qobject_cast<QToolBar*>(button->parentWidget()) != nullptr &&
            button->defaultAction() != nullptr) {
            EXPECT_EQ(button->size(), QSize(32, 32)) << button->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowForm, MakesLoopAndPauseToggleButtonsOfTheirOwn) {
    MainWindow& window = showWindow();
    QAction* loop = window.commandAction(QStringLiteral("tbLoop"));
    QAction* pause = window.commandAction(QStringLiteral("tbPause"));
    EXPECT_TRUE(loop->isCheckable());
    EXPECT_TRUE(pause->isCheckable());
    // An exclusive action group would uncheck one button when the other is checked. Having no
    // group is what lets Loop and Pause be down together; the clicks below then show the same
    // thing in use.
    EXPECT_EQ(loop->actionGroup(), nullptr);
    EXPECT_EQ(pause->actionGroup(), nullptr);
    // click() has no effect on a disabled button, so a file is set playing before the buttons are
    // tried.
    fillWithWaves(window.audList(), 1);
    play(Qt::LeftButton);
    window.toolbarButton(QStringLiteral("tbLoop"))->click();
    window.toolbarButton(QStringLiteral("tbPause"))->click();
    EXPECT_TRUE(loop->isChecked());
    EXPECT_TRUE(pause->isChecked());
    // Releasing Loop must leave Pause down, so the two states are shown to be independent in both
    // directions.
    window.toolbarButton(QStringLiteral("tbLoop"))->click();
    EXPECT_FALSE(loop->isChecked());
    EXPECT_TRUE(pause->isChecked());
}

// One expected command. The control is the object name under which the window is asked for the
// action and, for toolbar rows, for the button. The strings are compared or dereferenced directly,
// so a value that does not apply is written as "" and not as a null pointer.
struct CommandText {
    // Labels the case in the test's name. GoogleTest wants such names unique within one
    // instantiation; "Exit" may appear in both Toolbars and Menus because the instantiation's
    // prefix tells them apart.
    const char* name;
    const char* control;
    const char* text;
    const char* toolTip; // the button's hint; empty for a menu item
    const char* shortcut;
    int helpContext; // 0: none of its own
};

class MainWindowCommands : public test::WindowTest, public ::testing::WithParamInterface<CommandText> {};

// Takes caption, shortcut and help context from the action, but the hint from the toolbar button,
// since a menu row has no button to ask.
TEST_P(MainWindowCommands, CarriesItsCaptionHintShortcutAndHelpContext) {
    const CommandText& c = GetParam();
    MainWindow& window = makeWindow();
    QAction* action = window.commandAction(QLatin1String(c.control));
    ASSERT_NE(action, nullptr) << c.control;
    EXPECT_EQ(action->text(), QString::fromLatin1(c.text));
    // Tests the first character, so "" skips the whole button part. Only rows with a hint require
    // that a toolbar button exists for the control.
    if (*c.toolTip != 0) {
        QToolButton* button = window.toolbarButton(QLatin1String(c.control));
        ASSERT_NE(button, nullptr) << c.control;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.toolTip));
        // The status bar shows the same hint, but for the one command whose menu item has a hint of its own.
        if (QLatin1String(c.control) != QLatin1String("tbaBPM")) {
            EXPECT_EQ(button->statusTip(), QString::fromLatin1(c.toolTip));
        }
    }
    // An empty string gives an empty key sequence, equal to that of an action without a shortcut.
    // A row with "" thus asserts that there is none and does not skip the check.
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
    // For an entry that opens a sub-menu the help context sits on the QMenu, not on the action
    // that opens it. The cast gives both branches a common type, as QMenu* and QAction* do not
    // convert to each other.
    const QObject* helped = action->menu() != nullptr ? static_cast<QObject*>(action->menu()) : action;
    EXPECT_EQ(helped->property("helpContext").toInt(), c.helpContext);
}

// Some toolbar buttons share their action with a menu item and so carry its caption and help
// context: tbbexit has "E&xit" and 61, exactly as Exit1 does in the Menus table. Changing such a
// command means changing its row in both tables.
INSTANTIATE_TEST_SUITE_P(
    Toolbars, MainWindowCommands,
    ::testing::Values(
        CommandText{"Exit", "tbbexit", "E&xit", "Exit to the Desktop", "", 61},
        CommandText{"Preferences", "tbbpref", "Pre&ferences...", "Open Program Preferences", "", 80},
        CommandText{"Search", "tbbSearch", "Search...", "Search Directories for Wave Files", "F7", 70},
        CommandText{"Mixer", "tbbMixer", "Mixer", "Open the Selected Mixer", "", 0},
        CommandText{"AudioProperties", "tbAudioProps", "&Audio Properties...", "Set Audio Properties", "",
                    504},
        CommandText{"Print", "tbPrint", "Print", "Print List Details", "", 0},
        CommandText{"Loop", "tbLoop", "Loop", "Loopmode", "", 0},
        CommandText{"Stop", "tbStop", "Stop", "Stop Auditioning Files", "", 0},
        CommandText{"Skip", "tbSkip", "Skip", "Skip Current File", "", 0},
        CommandText{"Pause", "tbPause", "Pause", "Pause Playback", "", 0},
        CommandText{"Play", "tbPlay", "Play", "Left Click = Audition / Right Click = Passed", "", 0},
        CommandText{"OpenAuditionList", "tbaOpenAL", "Open Audition List", "Open Audition List", "F5", 0},
        CommandText{"SaveAuditionList", "tbasaveAL", "Save Audition List", "Save Audition List", "", 0},
        CommandText{"DeleteAuditionEntry", "tbaDeleteEntry", "Delete List Entry", "Delete Selected Entry",
                    "Del", 0},
        CommandText{"ClearAuditionList", "tbaClearAll", "Clear Audition List", "Clear the Audition List", "",
                    0},
        CommandText{"AuditionBpm", "tbaBPM", "Check BPM", "Check BPM of Selected File", "", 0},
        CommandText{"SwapLists", "tbSwoplists", "Swop Lists", "Swop the Passed list to the Audition List", "",
                    0},
        CommandText{"OpenPassedList", "tbpOpenPL", "Open Passed List", "Open Passed List", "F6", 0},
        CommandText{"SavePassedList", "tbpSavePL", "Save Passed List", "Save Passed List", "", 0},
        CommandText{"CopyPassedFiles", "tbbCopy", "Copy Files", "Copy Passed Files to Selected Directory", "",
                    0},
        CommandText{"DeletePassedEntry", "tbpDeleteEntry", "Delete Entry", "Delete Selected Entry", "", 0},
        CommandText{"ClearPassedList", "tbpClearPassedList", "Clear Passed List", "Clear the Passed List", "",
                    0},
        CommandText{"PassedBpm", "tbpbpm", "Check BPM", "Check BPM Value of Selected File", "", 0}),
    CaseName());

// Rows for the menu bar, including the entries that open sub-menus: File1, miOpen1, miSave1 and
// RecentLists1 are checked through their QMenu's help context. Two items can share a caption and
// differ in the rest, as the "Audition List" under Open has F5 and 151 while the one under Save
// has no shortcut and 152.
INSTANTIATE_TEST_SUITE_P(
    Menus, MainWindowCommands,
    ::testing::Values(CommandText{"FileMenu", "File1", "&File", "", "", 61},
                      CommandText{"OpenMenu", "miOpen1", "&Open...", "", "", 61},
                      CommandText{"OpenAuditionList", "OpenAuditionList1", "Audition List", "", "F5", 151},
                      CommandText{"OpenPassedList", "OpenPassedList2", "Passed List", "", "F6", 141},
                      CommandText{"SaveMenu", "miSave1", "&Save...", "", "", 61},
                      CommandText{"SaveAuditionList", "SaveAuditionlist", "Audition List", "", "", 152},
                      CommandText{"SavePassedList", "SavePassedList", "Passed List", "", "", 142},
                      CommandText{"Search", "Search1", "Search...", "", "F7", 70},
                      CommandText{"Print", "Print1", "&Print...", "", "", 505},
                      CommandText{"PrintSetup", "PrintSetup1", "P&rint Setup...", "", "", 61},
                      CommandText{"Preferences", "Preferences1", "Pre&ferences...", "", "", 80},
                      CommandText{"AudioProperties", "AudioProperties1", "&Audio Properties...", "", "", 504},
                      CommandText{"Mixer", "Mixer1", "&Mixer...", "", "", 503},
                      CommandText{"RecentLists", "RecentLists1", "Recent Lists...", "", "", 0},
                      CommandText{"Exit", "Exit1", "E&xit", "", "", 61},
                      CommandText{"UtilitiesMenu", "Utilties1", "&Utilties", "", "", 62},
                      CommandText{"BatchConversion", "BatchFormatConversion1", "&Batch Format Conversion...",
                                  "", "", 62},
                      CommandText{"ResetAllDevices", "ResetAllDevices1", "Reset All Devices", "", "", 62},
                      CommandText{"HelpMenu", "Help1", "&Help", "", "", 63},
                      CommandText{"HelpContents", "Contents1", "&Contents", "", "", 63},
                      CommandText{"SearchForHelp", "SearchforHelpOn1", "&Search for Help On...", "", "", 63},
                      CommandText{"HowToUseHelp", "HowtoUseHelp1", "&How to Use Help", "", "", 63},
                      CommandText{"About", "About1", "&About...", "", "", 63}),
    CaseName());

// Both lists' pop-ups in one table. Their captions repeat, for instance "Delete List Entry" with
// Del twice, so the labels name the list to stay unique. No row has a hint, so the button part of
// the test is skipped for all of them.
INSTANTIATE_TEST_SUITE_P(
    Popups, MainWindowCommands,
    ::testing::Values(
        CommandText{"OpenAuditionList", "LoadAuditionList1", "Open Audition List", "", "F5", 0},
        CommandText{"SaveAuditionList", "SaveAuditionList1", "Save Audition List", "", "", 0},
        CommandText{"ClearAuditionList", "ClearAuditionList1", "Clear Audition List", "", "", 0},
        CommandText{"DeleteAuditionEntry", "DeleteEntry2", "Delete List Entry", "", "Del", 0},
        CommandText{"DeleteAuditionFile", "DeleteSelectedFile1", "Delete Selected File", "", "Ctrl+Del", 0},
        CommandText{"CheckAuditionFilesExist", "CheckFilesExist2", "Check Files Exist", "", "", 0},
        CommandText{"CheckAuditionFilesValid", "CheckFilesAreValid1", "Check Files Are Valid", "", "", 0},
        CommandText{"AuditionBpm", "alBPM", "Check BPM", "", "", 0},
        CommandText{"ConvertAuditionFile", "Convertfile", "Convert File", "", "", 0},
        CommandText{"AuditionPreferences", "Preferences2", "Preferences", "", "", 0},
        CommandText{"OpenPassedList", "OpenPassedList1", "Open Passed List", "", "F6", 0},
        CommandText{"SavePassedList", "SavePassedList1", "Save Passed List", "", "", 0},
        CommandText{"ClearPassedList", "ClearPassedList1", "Clear Passed List", "", "", 0},
        CommandText{"DeletePassedEntry", "DeleteEntry1", "Delete List Entry", "", "Del", 0},
        CommandText{"DeletePassedFile", "DeleteSelectedFile2", "Delete Selected File", "", "Ctrl+Del", 0},
        CommandText{"CheckPassedFilesExist", "CheckFilesExist1", "Check Files Exist", "", "", 0},
        CommandText{"CheckPassedFilesValid", "CheckFilesAreValid2", "Check Files Are Valid", "", "", 0},
        CommandText{"PassedBpm", "PLBPM", "Check BPM", "", "", 0},
        CommandText{"ConvertPassedFile", "plConvertfile", "Convert File", "", "", 0},
        CommandText{"PassedPreferences", "Preferences3", "Preferences", "", "", 0}),
    CaseName());

TEST_F(MainWindowForm, GivesTheAuditionBpmItemItsOwnStatusHint) {
    MainWindow& window = makeWindow();
    // The reason for the tbaBPM exception in the parameterised test: that button's tool tip is
    // "Check BPM of Selected File", while its status tip is the pop-up item's "Check BPM Value".
    // The two hints are meant to differ here and should not be brought into line.
    EXPECT_EQ(window.commandAction(QStringLiteral("alBPM"))->statusTip(), QStringLiteral("Check BPM Value"));
    EXPECT_EQ(window.toolbarButton(QStringLiteral("tbaBPM"))->statusTip(), QStringLiteral("Check BPM Value"));
}

TEST_F(MainWindowForm, SharesOneCommandWhereTheSurfacesAgreeAndKeepsThemApartWhereTheyDiffer) {
    MainWindow& window = makeWindow();
    // Equal pointers mean one QAction behind both names, so enabling, checking or triggering it
    // through one shows in the other. Two null results would compare equal as well; the tables
    // above rule that out, as every name paired with EXPECT_TRUE below has a row there that
    // requires an action.
    const auto same = [&](const char* a, const char* b) {
        return window.commandAction(QLatin1String(a)) == window.commandAction(QLatin1String(b));
    };
    EXPECT_TRUE(same("tbbexit", "Exit1"));
    EXPECT_TRUE(same("tbbSearch", "Search1"));
    EXPECT_TRUE(same("tbaOpenAL", "LoadAuditionList1"));
    EXPECT_TRUE(same("tbaDeleteEntry", "DeleteEntry2"));
    EXPECT_TRUE(same("tbpbpm", "PLBPM"));
    // These pairs need separate actions because an action holds a single caption, shortcut and
    // help context. Here the button says "Delete Entry" without a shortcut and the pop-up item
    // "Delete List Entry" with Del; further down, the Mixer button has no help context while its
    // menu item has 503.
    EXPECT_FALSE(same("tbpDeleteEntry", "DeleteEntry1"));
    EXPECT_FALSE(same("tbpClearPassedList", "ClearPassedList1"));
    EXPECT_FALSE(same("tbbMixer", "Mixer1"));
    EXPECT_FALSE(same("tbPrint", "Print1"));
    EXPECT_FALSE(same("OpenAuditionList1", "LoadAuditionList1"));
}

TEST_F(MainWindowForm, LaysTheThreePanesOutWithTheirHeaders) {
    MainWindow& window = makeWindow();
    auto* panes = window.findChild<QSplitter*>(QStringLiteral("Panel1"));
    ASSERT_NE(panes, nullptr);
    // Stops the test on a wrong count, because widget() returns null for an index past the end and
    // the next lines dereference its result.
    ASSERT_EQ(panes->count(), 3);
    EXPECT_EQ(panes->widget(0)->objectName(), QStringLiteral("pnLeft"));
    EXPECT_EQ(panes->widget(1)->objectName(), QStringLiteral("pnCentre"));
    EXPECT_EQ(panes->widget(2)->objectName(), QStringLiteral("pnRight"));
    EXPECT_EQ(panes->handleWidth(), 3);
    const auto header = [&](const char* name) { return window.findChild<QLabel*>(QLatin1String(name)); };
    EXPECT_EQ(header("pnWaveDir")->text(), QStringLiteral("Wave Directory"));
    // The header carries the number of entries, so this text also depends on the lists being empty
    // in a new window.
    EXPECT_EQ(header("Panel5")->text(), QStringLiteral("Audition List (0 Files)"));
    EXPECT_EQ(header("Panel6")->text(), QStringLiteral("Passed List (0 Files)"));
    for (const char* name : {"pnWaveDir", "Panel5", "Panel6"}) {
        EXPECT_EQ(header(name)->height(), 32) << name;
        EXPECT_EQ(header(name)->frameShadow(), QFrame::Sunken) << name;
        EXPECT_TRUE(header(name)->font().bold()) << name;
    }
}

TEST_F(MainWindowForm, OffersTheTwoListsForSingleSelectionWithTheirHints) {
    MainWindow& window = makeWindow();
    EXPECT_EQ(window.audList().objectName(), QStringLiteral("Audlist"));
    EXPECT_EQ(window.passedList().objectName(), QStringLiteral("PassedList"));
    EXPECT_EQ(window.audList().statusTip(), QStringLiteral("Files for Auditioning"));
    EXPECT_EQ(window.passedList().statusTip(), QStringLiteral("Passed List"));
    // Both lists must agree on these settings, so they go through one loop; pointers are used
    // because an initializer list cannot hold references. The help context is the 10 that the
    // window itself has.
    for (QListWidget* list : {&window.audList(), &window.passedList()}) {
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->property("helpContext").toInt(), 10);
        EXPECT_EQ(list->count(), 0);
    }
    EXPECT_EQ(window.folderTree().objectName(), QStringLiteral("explbox1"));
    EXPECT_EQ(window.folderTree().property("helpContext").toInt(), 10);
}

TEST_F(MainWindowForm, ShowsTheListsRowsFourteenPixelsHigh) {
    MainWindow& window = makeWindow();
    window.show();
    // Item rectangles come from the view's layout, so the window has to be on screen before they
    // are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QListWidget* list : {&window.audList(), &window.passedList()}) {
        list->addItems({QStringLiteral("/a.wav"), QStringLiteral("/b.wav")});
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 14) << list->objectName().toStdString();
        // Besides the height, this fixes the distance between rows: the second starts exactly 14
        // pixels below the first, which leaves no room for spacing between items.
        EXPECT_EQ(list->visualItemRect(list->item(1)).top(), list->visualItemRect(list->item(0)).top() + 14)
            << list->objectName().toStdString();
        // A larger font gets rows as high as it needs.
        QFont large = list->font();
        large.setPixelSize(24);
        list->setFont(large);
        // A font change is followed by a new layout once events are processed, so the height is
        // polled for up to two seconds and not read at once. The comparison is "at least", since a
        // row may be higher than its text; a height fixed at 14 would not hold text of a 24 pixel
        // font and would fail here.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return list->visualItemRect(list->item(0)).height() >= QFontMetrics(large).height(); },
            2000))
            << list->objectName().toStdString();
    }
}

TEST_F(MainWindowForm, RootsTheFolderTreeAtTheDesktopShowingFoldersOnly) {
    MainWindow& window = makeWindow();
    EXPECT_TRUE(window.folderTree().RootUsePIDL());
    EXPECT_EQ(window.folderTree().RootPIDL(), Pidls::PIDL_DESKTOP);
    // Compares the whole set of options, so a further flag beside TF_FOLDERS fails the test too.
    EXPECT_EQ(window.folderTree().Options(), VisOptions(VisOption::TF_FOLDERS));
    EXPECT_EQ(window.folderTree().Directory(), QString());
}

TEST_F(MainWindowForm, LinksThePlaybackChainToTheMeters) {
    MainWindow& window = makeWindow();
    EXPECT_EQ(window.player().objectName(), QStringLiteral("Player"));
    EXPECT_EQ(window.waveOut().objectName(), QStringLiteral("WaveOP"));
    EXPECT_EQ(window.connector().objectName(), QStringLiteral("Connector"));
    EXPECT_EQ(window.tempWave().objectName(), QStringLiteral("tempWave"));
    // Each link is checked from both ends, since either side could be set without the other. The
    // chain runs from the player to the wave output, on to the connector, and from there to the
    // left meter as Level1 and the right one as Level2.
    EXPECT_EQ(window.player().Output(), &window.waveOut());
    EXPECT_EQ(window.waveOut().Input(), &window.player());
    EXPECT_EQ(window.waveOut().Output(), &window.connector());
    EXPECT_EQ(window.connector().Input(), &window.waveOut());
    EXPECT_EQ(window.connector().Level1(), &window.levelL());
    EXPECT_EQ(window.connector().Level2(), &window.levelR());
    // EnterIdle() is static, so it is one setting for the whole process and not a property of this
    // window's connector.
    EXPECT_FALSE(MMConnector::EnterIdle());
    EXPECT_EQ(window.waveOut().DeviceID(), MapperId);
    EXPECT_EQ(window.waveOut().TimeFormat(), tfMillisecond);
    // tempWave stands outside the chain, with nothing linked on either side, so it takes no part
    // in what the player sends to the output.
    EXPECT_EQ(window.tempWave().Input(), nullptr);
    EXPECT_EQ(window.tempWave().Output(), nullptr);
}

TEST_F(MainWindowForm, SetsTheMetersUpForTheirChannels) {
    MainWindow& window = makeWindow();
    EXPECT_EQ(window.levelL().objectName(), QStringLiteral("levelL"));
    // Object names are case-sensitive in findChild(): the left meter is "levelL" and the right one
    // "LevelR".
    EXPECT_EQ(window.levelR().objectName(), QStringLiteral("LevelR"));
    EXPECT_EQ(window.levelL().channel(), chLeft);
    EXPECT_EQ(window.levelR().channel(), chRight);
    // Apart from their channel the two meters are set up alike, so one set of values serves for
    // both.
    for (MMLevel* meter : {&window.levelL(), &window.levelR()}) {
        EXPECT_EQ(meter->bar1Color(), QColor(Qt::green));
        EXPECT_EQ(meter->bar2Color(), QColor(Qt::yellow));
        EXPECT_EQ(meter->bar3Color(), QColor(Qt::red));
        EXPECT_EQ(meter->inactive1Color(), QColor(Qt::black));
        EXPECT_EQ(meter->inactive3Color(), QColor(Qt::black));
        EXPECT_EQ(meter->spotSpace(), 0);
        EXPECT_EQ(meter->point1(), 75);
        EXPECT_EQ(meter->sensitivy(), -27);
        EXPECT_EQ(meter->numPeaks(), 2);
        EXPECT_EQ(meter->peakDelay(), 27);
        EXPECT_EQ(meter->peakSpeed(), 50);
        EXPECT_EQ(meter->decayMode(), dmStepUp);
        EXPECT_EQ(meter->decay(), 7);
        EXPECT_EQ(meter->samples(), 50);
    }
    auto* scale = window.findChild<MMLevelScale*>(QStringLiteral("LevelScale"));
    ASSERT_NE(scale, nullptr);
    // The scale has the same sensitivy as the meters, -27, so a new value has to be set on the
    // scale and on both meters together.
    EXPECT_EQ(scale->sensitivy(), -27);
    EXPECT_EQ(scale->scale().tickCount(), 7);
    EXPECT_EQ(scale->scale().enlargeEvery(), 5);
    EXPECT_EQ(scale->scale().size(), 7);
    EXPECT_EQ(scale->scale().origin(), soInner);
    EXPECT_TRUE(scale->scale().connect());
}

TEST_F(MainWindowForm, HasTheBottomPanelAndStatusBarAtTheirSizes) {
    MainWindow& window = makeWindow();
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("bottompanel"))->height(), 58);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("gProgress"))->height(), 5);
    // All eight detail panels lead to the same help topic, 40. The window's own context is 10, so
    // a panel that lost its property would be told apart from one that has it.
    for (const char* panel : {"mmpFormat", "mmpSampleRate", "mmpBits", "mmpMode", "mmpFilename",
                              "mmpLenSamples", "mmpLenBytes", "mmpLenTime"}) {
        auto* found = window.findChild<QWidget*>(QLatin1String(panel));
        ASSERT_NE(found, nullptr) << panel;
        EXPECT_EQ(found->property("helpContext").toInt(), 40) << panel;
    }
    auto* image = window.findChild<QWidget*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->statusTip(), QStringLiteral("Drop file here to copy quickly"));
    auto* statusBar = window.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(statusBar->property("helpContext").toInt(), 250);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusPanel0"))->width(), 200);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->width(), 200);
    // The first two panels have a fixed width of 200; the third is held only to a lower bound of
    // 50 and may be wider.
    EXPECT_GE(window.findChild<QLabel*>(QStringLiteral("StatusPanel2"))->width(), 50);
}

TEST_F(MainWindowForm, HasTheStatusTimerOffAtTheStart) {
    MainWindow& window = makeWindow();
    auto* clear = window.findChild<QTimer*>(QStringLiteral("ClearSBTimer"));
    ASSERT_NE(clear, nullptr);
    // The timer must be idle until something starts it. As a single shot it then fires once, 4000
    // ms after its latest start, and starting it again while it runs begins the wait anew.
    EXPECT_FALSE(clear->isActive());
    EXPECT_EQ(clear->interval(), 4000);
    EXPECT_TRUE(clear->isSingleShot());
}

} // namespace
} // namespace cantrevo

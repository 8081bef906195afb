/*
 * Builds the main window and ties its parts together: the sound chain and its engine, the two
 * lists with their commands and checks, the folder tree, toolbars and status bar. The lists'
 * helpers reach the window through callbacks, the engine through the reference it is given; the
 * user's input arrives as action signals, filtered events and previewed keys. Changes of the
 * lists, of playing or of a running tool are followed by checkButtons, which computes the command
 * states afresh. Construction sets everything up, while the stored placement and most preferences
 * wait for the first show.
 */
#include "app/main_window.h"

#include "app/application.h"
#include "app/folder_scan.h"
#include "app/hint_switches.h"
#include "app/meter_look.h"
#include "app/sound_programs.h"
#include "app/wave_details.h"
#include "app/window_keys.h"
#include "app/window_storage.h"
#include "app/window_toolbars.h"
#include "audio/utils.h"
#include "components/file_helpers.h"
#include "components/help_topics.h"
#include "components/help_window.h"
#include "components/listable_names.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "components/settings_keys.h"
#include "components/sysdir.h"
#include "dialogs/about_box.h"
#include "dialogs/bpm.h"
#include "dialogs/conversion_commands.h"
#include "dialogs/prefs.h"
#include "dialogs/print_commands.h"
#include "dialogs/single_search.h"
#include "platform/sound/sound_device.h"
#include "playback/connector.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "ui_main_window.h"
#include "widgets/background_colors.h"
#include "widgets/clip_light.h"
#include "widgets/elapsed_time_field.h"
#include "widgets/info_panel.h"
#include "widgets/pane_splitter.h"
#include "widgets/pressed_handles.h"
#include "widgets/progress_gauge.h"
#include "widgets/toolbar_icons.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace cantrevo {

namespace {

constexpr int clearStatusMs = 4000;

const QColor playingHeaderColour(0, 128, 0);

// The meters' lengths: at most 27 spots of 7 pixels (of 14 at scale 2), at least 27 of 4, between
// the margins; they shorten only when the information panels would have less room than they need.
constexpr int longestMeterPx = 191;
// Both limits are the same sum, the spots plus 2 pixels of margin: 27 x 7 + 2 = 191 and 27 x 4 + 2
// = 110. fitMeters clamps between them, so this one must stay the smaller.
constexpr int shortestMeterPx = 110;

// The window's font: Arial (or the face the system puts in its place) 11 pixels high.
QFont windowFont() {
    QFont font(QStringLiteral("Arial"));
    // The hint guides the choice of a substitute: without Arial, the font matcher prefers another
    // sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, not points, keeps the text in step with the widths given in pixels
    // throughout this window, whatever the screen's dots per inch.
    font.setPixelSize(11);
    return font;
}

} // namespace

// setupUi comes first because the later steps work on the widgets it makes. hints_ must exist
// before setUpToolbars, which hands it on, and the engine and the lists before explbox1->Loaded(),
// whose first change runs onFolderChanged. connectCommands must come before formCreate, whose
// checkButtons finds the actions in the map filled there.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()), recentLists_(settings_) {
    ui_->setupUi(this);
    setFont(windowFont());
    setWindowIcon(applicationIcon());
    ui_->Image1->setAcceptDrops(true);
    ui_->Image1->installEventFilter(this);
    copyCommand_ = std::make_unique<CopyCommand>(*this);
    // The dock areas of the list panes are windows of their own only as far as their toolbars go.
    ui_->DockAudList->setWindowFlags(Qt::Widget);
    ui_->DockPassedList->setWindowFlags(Qt::Widget);
    hints_ = new HintSwitches(this);
    // A splitter shows red while it is being dragged.
    colourHandlesWhilePressed(*ui_->Panel1, Qt::red);

    buildChain();
    installChainDisplay();
    buildLists();
    setUpSplitters();
    setUpMeters();
    setUpToolbars();
    setUpStatusBar();
    connectCommands();

    // The tree builds its root, the desktop, and selects it; its first change comes from here.
    ui_->explbox1->setRootUsePIDL(true);
    ui_->explbox1->setRootPIDL(Pidls::PIDL_DESKTOP);
    ui_->explbox1->setOptions(VisOption::TF_FOLDERS);
    ui_->explbox1->OnChange = [this](ShellTree&, const ShellNode* node) {
        // A change without a node is passed on as an ordinary one; only a node whose name is not
        // text leads to the warning in onFolderChanged.
        onFolderChanged(node != nullptr && !node->item.nameIsText);
    };
    ui_->explbox1->OnFolderGone = [this](ShellTree&, const QString& path) {
        showStatus(1, texts::folderGone.arg(path));
        startStatusClearTimer();
    };
    ui_->explbox1->Loaded();

    recentLists_.setMenu(ui_->RecentLists1);
    recentLists_.load();
    recentLists_.OnClick = [this](RecentLists&, const QString& name) { onRecentListClicked(name); };

    clearSBTimer_ = new QTimer(this);
    clearSBTimer_->setObjectName(QStringLiteral("ClearSBTimer"));
    clearSBTimer_->setSingleShot(true);
    // A coarse timer may fire a little early; the texts stay their full 4 seconds.
    clearSBTimer_->setTimerType(Qt::PreciseTimer);
    clearSBTimer_->setInterval(clearStatusMs);
    connect(clearSBTimer_, &QTimer::timeout, this, &MainWindow::clearStatusBar);

    new KeyPreviewFilter(this,
                         [this](QObject* receiver, QKeyEvent& key) { return keyPreview(receiver, key); });
    ui_->Panel1->installEventFilter(this);
    formCreate();
}

// Defined here rather than in the class, because deleting ui_ needs the complete Ui::MainWindow,
// which ui_main_window.h provides to this file.
MainWindow::~MainWindow() = default;

QStringList MainWindow::entries(WindowList list) const {
    return lists_->list(list).entries();
}

void MainWindow::addToAuditionList(const QString& path) {
    lists_->addToAuditionList(path);
}

void MainWindow::addToPassedList(const QString& path) {
    lists_->addToPassedList(path);
}

QListWidget& MainWindow::audList() const {
    return *ui_->Audlist;
}

QListWidget& MainWindow::passedList() const {
    return *ui_->PassedList;
}

ShellTree& MainWindow::folderTree() const {
    return *ui_->explbox1;
}

QLabel& MainWindow::auditionHeader() const {
    return *ui_->Panel5;
}

QLabel& MainWindow::passedHeader() const {
    return *ui_->Panel6;
}

MMLevel& MainWindow::levelL() const {
    return *ui_->levelL;
}

MMLevel& MainWindow::levelR() const {
    return *ui_->LevelR;
}

// Links the sound chain from file to meters: player_ feeds waveOut_, waveOut_ feeds connector_,
// and connector_ serves the two meters. tempWave_ stays outside the chain and is only handed to
// the engine. The engine is made last because it is given the finished parts.
void MainWindow::buildChain() {
    player_ = std::make_unique<MMWaveFile>();
    player_->setObjectName(QStringLiteral("Player"));
    tempWave_ = std::make_unique<MMWaveFile>();
    tempWave_->setObjectName(QStringLiteral("tempWave"));
    waveOut_ = std::make_unique<MMWaveOut>();
    waveOut_->setObjectName(QStringLiteral("WaveOP"));
    waveOut_->setDeviceID(MapperId);
    waveOut_->setTimeFormat(tfMillisecond);
    connector_ = std::make_unique<MMConnector>();
    connector_->setObjectName(QStringLiteral("Connector"));
    // A static setting, so it belongs to the class and not just to this connector_.
    MMConnector::setEnterIdle(false);

    player_->setOutput(waveOut_.get());
    waveOut_->setOutput(connector_.get());
    connector_->setLevel1(ui_->levelL);
    connector_->setLevel2(ui_->LevelR);

    engine_ = std::make_unique<AuditionEngine>(*player_, *waveOut_, *tempWave_, *this);
}

// Gives the list commands and the file checks what they need of the window as callbacks. Each
// callback looks its target up when it runs, which is why removeMissingFiles may name fileChecks_
// although that object is made only at the end of this method. None of the commands may run before
// then.
void MainWindow::buildLists() {
    lists_ = std::make_unique<AuditionLists>(*ui_->Audlist, *ui_->PassedList, this);
    lists_->onChanged = [this] { checkButtons(); };
    for (const WindowList shown : {WindowList::Audition, WindowList::Passed}) {
        FileList& list = lists_->list(shown);
        QLabel* header = shown == WindowList::Audition ? ui_->Panel5 : ui_->Panel6;
        connect(&list, &FileList::headerChanged, header, &QLabel::setText);
        // The run goes on with the entry after the one playing, whatever went before it.
        connect(&list, &FileList::entryRemoved, this,
                [this, shown](int row) { engine_->entryRemoved(shown, row); });
        connect(&list, &FileList::entriesReplaced, this, [this, shown] { engine_->entriesReplaced(shown); });
    }

    ListCommandWindow commandWindow;
    commandWindow.parent = this;
    commandWindow.checkButtons = [this] { checkButtons(); };
    commandWindow.addRecentList = [this](const QString& fileName) {
        // The recent names are kept in the settings file; a failure to write it is said, not hidden.
        if (!recentLists_.add(fileName))
            showMessage(this, MessageKind::Error, settings_.errorString(), MessageButton::OK);
    };
    commandWindow.autoCheckExist = [this] { return autoCheckExist_; };
    commandWindow.removeMissingFiles = [this](WindowList list) { fileChecks_->RemoveMissingFiles(list); };
    listCommands_ = std::make_unique<ListCommands>(*lists_, std::move(commandWindow));

    FileCheckWindow checkWindow;
    checkWindow.parent = this;
    checkWindow.showStatus = [this](const QString& text) { showStatus(1, text); };
    checkWindow.startStatusTimer = [this] { startStatusClearTimer(); };
    // A failed load leaves as an exception, which the file checks take as the sign of an invalid
    // file. The path goes over as UTF-8, which is what toStdString gives.
    checkWindow.load = [this](const QString& path) { player_->LoadFromFile(path.toStdString()); };
    checkWindow.checkButtons = [this] { checkButtons(); };
    fileChecks_ = std::make_unique<FileChecks>(*lists_, std::move(checkWindow));
}

void MainWindow::setUpSplitters() {
    PaneSplitterHandle& splitter1 = *ui_->Panel1->paneHandle(1);
    PaneSplitterHandle& splitter2 = *ui_->Panel1->paneHandle(2);
    splitter1.setObjectName(QStringLiteral("Splitter1"));
    splitter2.setObjectName(QStringLiteral("Splitter2"));
    // The limits are in pixels: the first keeps a handle that far from the left edge, the second
    // that far from the right one. A drag replaces the two that face the other splitter, as set up
    // below.
    splitter1.setTopLeftLimit(100);
    splitter1.setBottomRightLimit(300);
    splitter2.setTopLeftLimit(200);
    splitter2.setBottomRightLimit(100);
    // Once dragged, either splitter keeps the other at least 5 pixels away from it.
    splitter1.OnPosChanged = [&splitter2](PaneSplitterHandle& moved) {
        splitter2.setTopLeftLimit(moved.Left() + 5);
    };
    splitter2.OnPosChanged = [this, &splitter1](PaneSplitterHandle& moved) {
        // A bottom-right limit counts from the right edge, so the farthest position has to be
        // turned round. With Panel1 900 wide, handles of 6 and splitter2 moved to 600, farthestPx
        // is 595 and the limit 900 - 6 - 595 = 299: splitter1 at 595 plus its own 6 leaves just
        // those 299.
        const int farthestPx = moved.Left() - 5;
        splitter1.setBottomRightLimit(ui_->Panel1->width() - ui_->Panel1->handleWidth() - farthestPx);
    };
}

void MainWindow::setUpMeters() {
    setUpAuditionMeter(*ui_->levelL, chLeft);
    setUpAuditionMeter(*ui_->LevelR, chRight);
    // A meter reaching full scale lights its clip light; a click on the light puts it out.
    ui_->levelL->OnPcmOverflow = [this](MMLevel&) { ui_->ledclipl->setActive(true); };
    ui_->LevelR->OnPcmOverflow = [this](MMLevel&) { ui_->ledclipr->setActive(true); };

    MMLevelScale& scale = *ui_->LevelScale;
    scale.setSensitivy(-27);
    scale.scale().setTickCount(7);
    scale.scale().setEnlargeEvery(5);
    scale.scale().setSize(7);
    scale.scale().setOrigin(soInner);
    scale.scale().setConnect(true);
    QFont small = scale.font();
    small.setPixelSize(8);
    scale.setFont(small);

    // Each panel keeps room for its usual text: a short file name, a length of many minutes.
    ui_->mmpFilename->setRoomText(QStringLiteral("00000000.wav"));
    ui_->mmpLenTime->setRoomText(QStringLiteral("0000.000 Seconds"));
    ui_->mmpLenSamples->setRoomText(QStringLiteral("00000000 Samples"));
    ui_->mmpLenBytes->setRoomText(QStringLiteral("000000000 Bytes"));
    // Comes last because it measures the bottom row, whose minimum width depends on the room texts
    // just set.
    setMeterLength(longestMeterPx);
}

// Gives the width the bottom row needs beside its meters. A meter's minimum width is its present
// length, since setMeterLength fixes it, so subtracting it leaves the rest: a row needing 700 with
// meters of 191 gives 509, and the same row with meters of 110 needs 619 and gives 509 again.
int MainWindow::bottomRowBesideMetersPx() const {
    // The layouts keep the sizes they measured until they are activated again.
    ui_->bottomLayout->invalidate();
    ui_->bottomLayout->activate();
    return ui_->bottomRow->minimumSize().width() - ui_->levelL->minimumWidth();
}

// Both meters and the scale get one length, so that they stay in line. The panel's minimum is
// worked out with the shortest length, not with lengthPx: with 509 beside the meters it is 509 +
// 110 = 619, so the window can still be narrowed while the meters are long.
void MainWindow::setMeterLength(int lengthPx) {
    const int besidePx = bottomRowBesideMetersPx();
    for (QWidget* meter : {static_cast<QWidget*>(ui_->levelL), static_cast<QWidget*>(ui_->LevelR),
                           static_cast<QWidget*>(ui_->LevelScale)})
        meter->setFixedWidth(lengthPx);
    // The window narrows as far as the panels' room and the shortest meters allow; the meters
    // follow it in fitMeters.
    ui_->bottompanel->setMinimumWidth(besidePx + shortestMeterPx);
}

void MainWindow::fitMeters() {
    // The bottom panel spans the window as the panes do.
    const int roomPx = ui_->Panel1->width() - bottomRowBesideMetersPx();
    // With 509 pixels taken, a Panel1 of 650 leaves 141, which is within the limits; 500 would
    // leave less than nothing and 900 too much, and these become 110 and 191. fittingLength then
    // has the last word on the length.
    const int fitting = ui_->levelL->fittingLength(std::clamp(roomPx, shortestMeterPx, longestMeterPx));
    // The comparison keeps a resize that changes nothing from laying out the row again, and ends
    // the round when setMeterLength itself leads to another resize.
    if (fitting != ui_->levelL->minimumWidth())
        setMeterLength(fitting);
}

void MainWindow::setUpToolbars() {
    eTimeDisplay_ = new ElapsedTimeField(ui_->tbTransport);
    eTimeDisplay_->setObjectName(QStringLiteral("eTimeDisplay"));
    eTimeDisplay_->setFocusPolicy(Qt::NoFocus);
    ui_->tbTransport->addWidget(eTimeDisplay_);

    setUpToolbarButtons({ui_->tbSystem, ui_->tbTransport, ui_->tbAudition, ui_->tbPassed}, *hints_);
    for (QToolBar* toolbar : {ui_->tbSystem, ui_->tbTransport, ui_->tbAudition, ui_->tbPassed})
        toolbar->installEventFilter(this);
    // With its own switch off and no parent to follow, the transport toolbar answers no for the
    // buttons that follow it. They show tooltips only while showButtonHints has given each a
    // switch of its own.
    HintSwitches::setShowHint(ui_->tbTransport, false);
    HintSwitches::setParentShowHint(ui_->tbTransport, false);
    // The play button is kept as a widget and watched through eventFilter, because its action
    // cannot tell which mouse button was pressed, and the left and the right one play different
    // lists.
    playButton_ = toolbarButton(QStringLiteral("tbPlay"));
    playButton_->installEventFilter(this);

    for (QWidget* control : {static_cast<QWidget*>(ui_->Audlist), static_cast<QWidget*>(ui_->PassedList),
                             static_cast<QWidget*>(ui_->Image1)})
        hints_->watch(control);
}

// Makes the three panels that showStatus addresses by index: 0 holds the pause text, 1 the results
// of checks and the message about a folder that is gone, 2 the hints and the note on the sound
// device. The first two are fixed at 200 pixels; the third is at least 50 wide and takes the space
// left over.
void MainWindow::setUpStatusBar() {
    constexpr std::array widthsPx{200, 200, 50};
    for (int panel = 0; panel < 3; ++panel) {
        auto* label = new QLabel(ui_->StatusBar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (panel < 2) {
            label->setFixedWidth(widthsPx[panel]);
            label->setAlignment(Qt::AlignCenter);
        } else {
            label->setMinimumWidth(widthsPx[panel]);
        }
        // The last panel reaches to the window's edge, so that long hints and messages fit.
        ui_->StatusBar->addWidget(label, panel == 2 ? 1 : 0);
        statusPanels_[panel] = label;
    }
    ui_->StatusBar->setSizeGripEnabled(true);
}

// First fills commandActions_, the map from object names to actions through which checkButtons
// reaches the controls of the rule table, then connects the actions. The map holds what exists at
// this moment, so a control made later would not be switched by checkButtons.
void MainWindow::connectCommands() {
    commandActions_.clear();
    for (QAction* action : findChildren<QAction*>()) {
        // Actions without a name are left out: a table row finds its control by name, and they
        // would all share the empty key.
        if (!action->objectName().isEmpty())
            commandActions_.insert(action->objectName(), action);
    }
    // A submenu is switched through the action that opens it, so one row can disable the whole
    // menu.
    for (QMenu* menu : findChildren<QMenu*>()) {
        if (!menu->objectName().isEmpty())
            commandActions_.insert(menu->objectName(), menu->menuAction());
    }
    for (QToolButton* button : findChildren<QToolButton*>()) {
        // A button is entered only when its name is still free, so an action of the same name
        // keeps its place. Switching a button's default action switches the button with it.
        if (button->defaultAction() != nullptr && !commandActions_.contains(button->objectName()))
            commandActions_.insert(button->objectName(), button->defaultAction());
    }

    const auto bind = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    bind(ui_->tbPause, &MainWindow::onPauseClicked);
    bind(ui_->tbSkip, &MainWindow::onSkipClicked);
    bind(ui_->tbStop, &MainWindow::onStopClicked);
    bind(ui_->tbLoop, &MainWindow::onLoopClicked);
    bind(ui_->ResetAllDevices1, &MainWindow::onResetAllDevicesTriggered);

    // The list commands, each run for the list it belongs to.
    const auto run = [this](QAction* action, auto command) {
        connect(action, &QAction::triggered, this, [this, command] { command(*listCommands_); });
    };
    // Takes a member function and the list it is meant for, so that twin menu items, such as
    // DeleteEntry1 and DeleteEntry2, share one command and differ in one argument. A wrong list
    // here would make an item act on the other list.
    const auto runFor = [this](QAction* action, void (ListCommands::*command)(WindowList), WindowList list) {
        connect(action, &QAction::triggered, this,
                [this, command, list] { ((*listCommands_).*command)(list); });
    };
    const auto checkFor = [this](QAction* action, void (FileChecks::*check)(WindowList), WindowList list) {
        connect(action, &QAction::triggered, this, [this, check, list] { ((*fileChecks_).*check)(list); });
    };
    using enum WindowList;
    for (QAction* open : {ui_->LoadAuditionList1, ui_->OpenAuditionList1})
        run(open, [](ListCommands& commands) { commands.openAuditionList(); });
    for (QAction* open : {ui_->OpenPassedList1, ui_->OpenPassedList2})
        run(open, [](ListCommands& commands) { commands.openPassedList(); });
    run(ui_->tbSwoplists, [](ListCommands& commands) { commands.swapLists(); });
    runFor(ui_->SaveAuditionList1, &ListCommands::saveList, Audition);
    runFor(ui_->SaveAuditionlist, &ListCommands::saveList, Audition);
    runFor(ui_->SavePassedList1, &ListCommands::saveList, Passed);
    runFor(ui_->SavePassedList, &ListCommands::saveList, Passed);
    runFor(ui_->DeleteEntry2, &ListCommands::deleteEntry, Audition);
    runFor(ui_->DeleteEntry1, &ListCommands::deleteEntry, Passed);
    runFor(ui_->tbpDeleteEntry, &ListCommands::deleteEntry, Passed);
    runFor(ui_->ClearAuditionList1, &ListCommands::clearList, Audition);
    runFor(ui_->ClearPassedList1, &ListCommands::clearList, Passed);
    runFor(ui_->tbpClearPassedList, &ListCommands::clearList, Passed);
    runFor(ui_->DeleteSelectedFile1, &ListCommands::deleteSelectedFile, Audition);
    runFor(ui_->DeleteSelectedFile2, &ListCommands::deleteSelectedFile, Passed);
    checkFor(ui_->CheckFilesExist2, &FileChecks::checkFilesExist, Audition);
    checkFor(ui_->CheckFilesExist1, &FileChecks::checkFilesExist, Passed);
    checkFor(ui_->CheckFilesAreValid1, &FileChecks::checkFilesAreValid, Audition);
    checkFor(ui_->CheckFilesAreValid2, &FileChecks::checkFilesAreValid, Passed);
    connect(ui_->Convertfile, &QAction::triggered, this,
            [this] { convertSelectedFile(*this, WindowList::Audition); });
    connect(ui_->plConvertfile, &QAction::triggered, this,
            [this] { convertSelectedFile(*this, WindowList::Passed); });
    connect(ui_->BatchFormatConversion1, &QAction::triggered, this, [this] { runBatchConversion(*this); });
    connect(ui_->tbbCopy, &QAction::triggered, this, [this] { copyCommand_->copyPassedFiles(); });
    connect(ui_->Search1, &QAction::triggered, this, [this] { searchForWaveFiles(*this); });
    connect(ui_->alBPM, &QAction::triggered, this, [this] { onCheckBpm(WindowList::Audition); });
    connect(ui_->PLBPM, &QAction::triggered, this, [this] { onCheckBpm(WindowList::Passed); });
    connect(ui_->About1, &QAction::triggered, this, [this] { showAbout(*this); });

    bind(ui_->tbPrint, &MainWindow::onPrintChosenList);
    bind(ui_->Print1, &MainWindow::onPrintList);
    bind(ui_->PrintSetup1, &MainWindow::onPrintSetup);

    bind(ui_->Preferences1, &MainWindow::onPreferences);
    bind(ui_->Preferences2, &MainWindow::onPreferences);
    bind(ui_->Preferences3, &MainWindow::onPreferences);
    bind(ui_->Exit1, &MainWindow::onExit);
    bind(ui_->Mixer1, &MainWindow::onMixer);
    bind(ui_->tbbMixer, &MainWindow::onMixer);
    bind(ui_->AudioProperties1, &MainWindow::onAudioProperties);
    bind(ui_->Contents1, &MainWindow::onHelpContents);
    bind(ui_->SearchforHelpOn1, &MainWindow::onSearchForHelp);
    bind(ui_->HowtoUseHelp1, &MainWindow::onHowToUseHelp);

    for (const WindowList shown : {WindowList::Audition, WindowList::Passed}) {
        QListWidget* list = &this->list(shown);
        QMenu* popup = shown == WindowList::Audition ? ui_->AudPopUp : ui_->PassedPopUp;
        // A list is a scroll area, so the signal's position is relative to its viewport and has to
        // be mapped from there. The signal comes only under Qt::CustomContextMenu, which is how
        // attachPopups turns these menus off.
        connect(list, &QWidget::customContextMenuRequested, popup,
                [list, popup](const QPoint& at) { popup->popup(list->viewport()->mapToGlobal(at)); });
        // selectEntry and clearSelections block the list's signals, so the changes they make do
        // not arrive here as the user's.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, shown] { onListClicked(shown); });
    }
}

// Still being made, so the overridable calls go by name: no derived window is there to override
// them yet.
void MainWindow::formCreate() {
    // A switch is stored as text and is on only when it equals TrueText; any other stored value
    // counts as off.
    if (settings_.readString(SettingsKeys::ShowHints, SettingsKeys::ShowHintsWindowDefault) ==
        SettingsKeys::TrueText)
        MainWindow::showButtonHints();
    engine_->setNotifyInvalid(
        settings_.readString(SettingsKeys::NotifyInvalid, SettingsKeys::NotifyInvalidDefault) ==
        SettingsKeys::TrueText);
    MainWindow::checkButtons();
}

// Runs once, from the first showEvent. The stored placement is put back first and the splash goes
// last, so that the splash stays up during the work in between.
void MainWindow::formShow() {
    restoreWindow(settings_, storedWindow());
    ui_->explbox1->setDirectory(settings_.readString(SettingsKeys::DefaultWaveDir));
    ui_->explbox1->repaint();
    getPrefs();
    // An empty note means there is nothing to tell. The text shares panel 2 with the hints, so the
    // next hint replaces it.
    if (const std::string deviceNote = soundDeviceStatus(); !deviceNote.empty())
        showStatus(2, QString::fromStdString(deviceNote));
    if (splash_) {
        splash_->hide();
        splash_.reset();
    }
}

// Covers three of the stored preferences; the hints and the notify setting are read in formCreate.
// ignoreRoot_ has an on-text of its own, IgnoreRootOn, while the other switches compare with
// TrueText.
void MainWindow::getPrefs() {
    ignoreRoot_ = settings_.readString(SettingsKeys::IgnoreRoot, SettingsKeys::IgnoreRootDefault) ==
                  SettingsKeys::IgnoreRootOn;
    engine_->setDelaySecs(settings_.readInteger(SettingsKeys::Delay, SettingsKeys::DelayDefault));
    autoCheckExist_ = settings_.readString(SettingsKeys::CheckFilesExist,
                                           SettingsKeys::CheckFilesExistDefault) == SettingsKeys::TrueText;
}

void MainWindow::setDelaySecs(int seconds) {
    engine_->setDelaySecs(seconds);
}

void MainWindow::setNotifyInvalid(bool notify) {
    engine_->setNotifyInvalid(notify);
}

void MainWindow::setTreeDirectory(const QString& folder) {
    ui_->explbox1->setDirectory(folder);
    ui_->explbox1->repaint();
}

QColor MainWindow::listColor(WindowList which) const {
    return listBackground(list(which));
}

void MainWindow::setListColor(WindowList which, const QColor& color) {
    setListBackground(list(which), color);
}

QFont MainWindow::listFont(WindowList which) const {
    return list(which).font();
}

void MainWindow::setListFont(WindowList which, const QFont& font) {
    list(which).setFont(font);
}

QColor MainWindow::meterBarColor(WindowMeter meter, int bar) const {
    const MMLevel& shown = meter == WindowMeter::Left ? *ui_->levelL : *ui_->LevelR;
    // A bar number other than 1 or 2 means the third bar. setMeterBarColor reads the number the
    // same way, so that getting and setting a colour reach the same bar.
    return bar == 1 ? shown.bar1Color() : bar == 2 ? shown.bar2Color() : shown.bar3Color();
}

void MainWindow::setMeterBarColor(WindowMeter meter, int bar, const QColor& color) {
    MMLevel& shown = meter == WindowMeter::Left ? *ui_->levelL : *ui_->LevelR;
    if (bar == 1)
        shown.setBar1Color(color);
    else if (bar == 2)
        shown.setBar2Color(color);
    else
        shown.setBar3Color(color);
}

QString MainWindow::defaultMixer() const {
    // The prefix is needed: inside the class the plain name finds this member, which takes no
    // argument and hides the free function.
    return cantrevo::defaultMixer(Sysdir().WindowsDir());
}

// One description serves restoreWindow at the first show and saveWindow at close, so that both
// work on the same widgets and keys. Building it changes nothing; the const_cast is there because
// the description holds the window as a pointer through which restoring may alter it.
StoredWindow MainWindow::storedWindow() const {
    auto* self = const_cast<MainWindow*>(this);
    return {self,
            ui_->Audlist,
            ui_->PassedList,
            {ToolbarHome{ui_->tbSystem, self, SettingsKeys::SystemToolbarDockedTo.data(), "DockTop", nullptr},
             ToolbarHome{ui_->tbTransport, self, SettingsKeys::TransportToolbarDockedTo.data(), "DockTop",
                         nullptr},
             ToolbarHome{ui_->tbAudition, ui_->DockAudList, SettingsKeys::AuditionToolbarDockedTo.data(),
                         "DockAudList", "DockAudLeft"},
             ToolbarHome{ui_->tbPassed, ui_->DockPassedList, SettingsKeys::PassedToolbarDockedTo.data(),
                         "DockPassedList", "DockPassLeft"}},
            ui_->levelL,
            ui_->LevelR};
}

void MainWindow::showButtonHints() {
    setButtonHints(true);
}

void MainWindow::hideButtonHints() {
    setButtonHints(false);
}

void MainWindow::setButtonHints(bool show) {
    // A button that shows its own hint stops following its toolbar's, and follows it again after.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        // Tool buttons that do not sit directly in a toolbar have none to follow, so their
        // switches are left alone.
        if (qobject_cast<QToolBar*>(button->parentWidget()) == nullptr)
            continue;
        HintSwitches::setShowHint(button, show);
        // Hiding therefore hands the decision back to the toolbar. For the buttons of tbTransport,
        // whose switch is off, that means no tooltips.
        HintSwitches::setParentShowHint(button, !show);
    }
}

bool MainWindow::showsHint(const QWidget* control) const {
    return hints_->showsHint(control);
}

// Marks the header of the list being played and gives that list the focus. With no list, comparing
// the empty optional is false for both, so both headers go back to the face colour and the focus
// stays where it is.
void MainWindow::showPlayingList(std::optional<WindowList> list) {
    const QColor face = palette().color(QPalette::Button);
    for (const WindowList shown : {WindowList::Audition, WindowList::Passed}) {
        QLabel* header = shown == WindowList::Audition ? ui_->Panel5 : ui_->Panel6;
        QPalette colours = header->palette();
        colours.setColor(QPalette::Window, list == shown ? playingHeaderColour : face);
        header->setPalette(colours);
        // Painted at once, so that the mark shows even if other work follows before the event loop
        // runs again.
        header->repaint();
    }
    if (list)
        this->list(*list).setFocus();
}

bool MainWindow::playing() const {
    return engine_->Playing();
}

QListWidget& MainWindow::list(WindowList list) const {
    return list == WindowList::Audition ? *ui_->Audlist : *ui_->PassedList;
}

int MainWindow::entryCount(WindowList list) const {
    return lists_->list(list).count();
}

QString MainWindow::entry(WindowList list, int index) const {
    return lists_->list(list).entry(index);
}

int MainWindow::selectedEntry(WindowList list) const {
    return lists_->list(list).selectedRow();
}

void MainWindow::selectEntry(WindowList list, int index) {
    QListWidget& shown = this->list(list);
    // Only the user's moves of the selection count as clicks on the list.
    const QSignalBlocker quiet(&shown);
    shown.setCurrentRow(index);
    // A row of -1 takes away the current item; the selection is cleared separately, so that no row
    // stays highlighted.
    if (index < 0)
        shown.clearSelection();
}

void MainWindow::showDetails(const WaveDetails& details) {
    ui_->mmpFormat->setText(details.format);
    ui_->mmpSampleRate->setText(details.sampleRate);
    ui_->mmpBits->setText(details.bits);
    ui_->mmpLenBytes->setText(details.lengthBytes);
    ui_->mmpLenSamples->setText(details.lengthSamples);
    ui_->mmpMode->setText(details.mode);
    ui_->mmpLenTime->setText(details.lengthTime);
    ui_->mmpFilename->setText(details.fileName);
}

void MainWindow::showElapsed(const QString& text) {
    eTimeDisplay_->setText(text);
}

void MainWindow::showProgress(int percent) {
    ui_->gProgress->setProgress(percent);
}

void MainWindow::putOutClipLights() {
    ui_->ledclipl->setActive(false);
    ui_->ledclipr->setActive(false);
}

void MainWindow::showPaused(bool paused) {
    // Play, Skip and Stop go off as a pause begins. Its end only empties panel 0 here and enables
    // nothing.
    if (paused) {
        for (QAction* transport : {ui_->tbPlay, ui_->tbSkip, ui_->tbStop})
            transport->setEnabled(false);
    }
    showStatus(0, paused ? texts::paused : QString());
}

void MainWindow::reportUnreadable(const QString& path) {
    showMessage(this, MessageKind::Error, texts::errorReadingFile.arg(path), MessageButton::OK,
                HelpContext::ErrorReadingFile);
}

void MainWindow::reportFileNotFound() {
    showMessage(this, MessageKind::Error, texts::fileNotFound, MessageButton::OK);
}

void MainWindow::reportError(const QString& text) {
    showUncaughtError(text);
}

CommandInputs MainWindow::commandInputs() const {
    CommandInputs inputs;
    inputs.playing = engine_->Playing();
    inputs.activeList = engine_->ActiveList();
    inputs.auditionCount = ui_->Audlist->count();
    inputs.passedCount = ui_->PassedList->count();
    // Without an active list playingListIndex keeps its -1, the value for nothing selected.
    if (inputs.activeList)
        inputs.playingListIndex = selectedEntry(*inputs.activeList);
    inputs.toolRunning = toolsRunning_ > 0;
    return inputs;
}

// Computes everything afresh, so it may be called as often as wanted. It has to run after a change
// of anything commandInputs collects; otherwise the commands keep the states of the earlier
// situation.
void MainWindow::checkButtons() {
    const CommandOutcome outcome = cantrevo::checkButtons(commandInputs());
    // Applied in row order: two rows for one control set it twice, and the last setting stays. A
    // name that commandActions_ lacks gives a null action and is passed over.
    for (const CommandState& state : outcome.states) {
        if (QAction* action = commandActions_.value(QLatin1String(state.control)))
            action->setEnabled(state.enabled);
    }
    ui_->Panel5->setText(outcome.auditionHeader);
    ui_->Panel6->setText(outcome.passedHeader);
    attachPopups(outcome.popupsAttached);
}

void MainWindow::clearSelections() {
    for (QListWidget* shown : {ui_->Audlist, ui_->PassedList}) {
        const QSignalBlocker quiet(shown);
        shown->clearSelection();
    }
}

void MainWindow::clearPassedList() {
    // Goes through the command rather than straight to the list, so that checkButtons runs as
    // well.
    listCommands_->clearList(WindowList::Passed);
}

void MainWindow::setToolRunning(bool running) {
    // A count rather than a flag, because tools may overlap: going from 0 to 1 to 2 and back to 1
    // still counts as running, and only 0 frees the commands. Each call with true therefore needs
    // exactly one with false.
    toolsRunning_ += running ? 1 : -1;
    checkButtons();
    // A close asked for meanwhile happens now, once the tool has let go.
    if (toolsRunning_ == 0 && closeRequested_)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void MainWindow::attachPopups(bool attached) {
    // PreventContextMenu keeps the right click with the list, whereas NoContextMenu would hand the
    // request on to the parent widgets. The policy also serves as the record of whether the menus
    // are attached: routeMenuShortcut reads it back.
    const Qt::ContextMenuPolicy policy = attached ? Qt::CustomContextMenu : Qt::PreventContextMenu;
    ui_->Audlist->setContextMenuPolicy(policy);
    ui_->PassedList->setContextMenuPolicy(policy);
}

QAction* MainWindow::commandAction(const QString& control) const {
    return commandActions_.value(control);
}

QToolButton* MainWindow::toolbarButton(const QString& name) const {
    return findChild<QToolButton*>(name);
}

QString MainWindow::statusText(int panel) const {
    return statusPanels_[panel]->text();
}

// panel is 0, 1 or 2, the indexes setUpStatusBar fills. repaint draws the label before it returns,
// so a text set in the middle of long work on this thread shows without waiting for the event
// loop.
void MainWindow::showStatus(int panel, const QString& text) {
    statusPanels_[panel]->setText(text);
    statusPanels_[panel]->repaint();
}

void MainWindow::startStatusClearTimer() {
    // A running timer is not restarted: a text shown 3 seconds after the start is cleared 1 second
    // later, and a stream of messages cannot put the clearing off.
    if (!clearSBTimer_->isActive())
        clearSBTimer_->start();
}

// Made at the first use and then kept, so that a choice made on it in one call is still there in
// the next.
QPrinter& MainWindow::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// All three panels go blank, whichever text started the timer. The stop matters for a call that
// does not come from the timer: the pending timeout would otherwise wipe texts shown after it.
void MainWindow::clearStatusBar() {
    clearSBTimer_->stop();
    for (QLabel* panel : statusPanels_)
        panel->clear();
    ui_->StatusBar->repaint();
}

void MainWindow::displayHint(const QString& hint) {
    showStatus(2, hint);
}

// Takes over the splash. It has to be called before the first show, as main does, because formShow
// takes the splash down only then.
void MainWindow::setSplash(std::unique_ptr<QWidget> splash) {
    splash_ = std::move(splash);
}

bool MainWindow::event(QEvent* event) {
    // The base class would show the tip as a temporary message of the status bar, which hides the
    // panels while it lasts. Returning true keeps the tip from getting there. The empty tip sent
    // when the pointer leaves a control empties panel 2.
    if (event->type() == QEvent::StatusTip) {
        displayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event also comes when a minimised window is restored; without the flag the stored
    // placement would be put back over the user's each time. It is set before formShow, so a show
    // event caused by the restoring does not start a second round.
    if (!shown_) {
        shown_ = true;
        formShow();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A tool still works with this window, so the close is refused and remembered. setToolRunning
    // asks for it again when the count is back at 0, through the event queue, so that the window
    // does not close inside the tool's own call.
    if (toolsRunning_ > 0) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    // The placement and the stored looks are lost when the file cannot be written: say so once.
    if (!saveWindow(settings_, storedWindow()))
        showMessage(this, MessageKind::Error, settings_.errorString(), MessageButton::OK);
    // Reached after a failed save too: the user is told, and the window still closes.
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends the moves and the drop only to a widget that has accepted the enter event, so this
    // test decides for the whole drag. Image1 takes drops of its own, which eventFilter handles.
    if (AuditionLists::holdsDroppedFiles(*event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Files dropped anywhere on the window join the Audition list.
    event->acceptProposedAction();
    lists_->addDropped(*event->mimeData());
    checkButtons();
}

void MainWindow::formResize() {
    // The side panes take a third of the window's outer width each, the centre pane the rest.
    const int third = frameGeometry().width() / 3;
    const int centre = ui_->Panel1->width() - 2 * third - 2 * ui_->Panel1->handleWidth();
    ui_->Panel1->setSizes({third, centre, third});
}

// Sees the events of Panel1, Image1, the four toolbars and the play button before they do.
// Returning true ends an event here; what is not handled goes on to QMainWindow's filter. The
// cases compare watched, because the same event type also arrives for objects that need no special
// treatment.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == ui_->Panel1) {
            formResize();
            fitMeters();
        }
        break;
    case QEvent::StatusTip:
        // A floating toolbar is a window of its own, where status tips stop travelling upwards.
        if (auto* toolbar = qobject_cast<QToolBar*>(watched); toolbar != nullptr && toolbar->isWindow()) {
            displayHint(static_cast<QStatusTipEvent*>(event)->tip());
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        // Playing starts on the press, not on the release. The test for enabled is needed because
        // a filter also sees the presses on a disabled widget.
        if (watched == playButton_ && playButton_->isEnabled()) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            onPlayMouseDown(button);
            // Only the left button presses the button itself; the others go no further.
            return button != Qt::LeftButton;
        }
        break;
    case QEvent::Paint:
        // The glyph fills the image, drawn for the pixel ratio of the screen it is painted on.
        if (watched == ui_->Image1) {
            // A QPainter may open on a widget only while the widget handles a paint event, and
            // this filter runs inside one. Returning true afterwards keeps Image1 from painting
            // over the picture.
            QPainter painter(ui_->Image1);
            paintQuickCopyPicture(painter, ui_->Image1->rect());
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == ui_->Image1) {
            // QDropEvent is the base of the enter and move events too, so the one cast fits all
            // three types.
            auto* drop = static_cast<QDropEvent*>(event);
            // Asked again at the drop itself, since a tool may have started after the drag came
            // in.
            if (!image1DragOver(*drop)) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                image1DragDrop(*drop);
            return true;
        }
        break;
    case QEvent::ContextMenu:
        // The right button plays the Passed list; it opens no menu.
        if (watched == playButton_)
            return true;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Tries, in this order, F1, the shortcuts of the menus and the window's own keys. True means that
// the key is used up; false lets the focused control have it as usual.
bool MainWindow::keyPreview(QObject* receiver, QKeyEvent& key) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // An open menu has the keys; F1 asks for the help of its item.
        if (receiver != popup || key.key() != Qt::Key_F1)
            return false;
        showHelp(currentHelpContext(*this));
        return true;
    }
    // A key travels up from the focused control; look at it once, where it starts.
    QWidget* focus = QApplication::focusWidget();
    // With nothing focused, the window itself is where the key starts. At any other receiver the
    // key is only passing by, and acting on it there would run a command twice.
    if (receiver != focus && !(focus == nullptr && receiver == this))
        return false;
    if (key.key() == Qt::Key_F1) {
        showHelp(currentHelpContext(*this));
        return true;
    }
    if (routeMenuShortcut(key))
        return true;
    return formKeyDown(key);
}

// Looks for the key first in the pop-up menu of the focused list and then in the main menu, so
// that a shortcut found in both acts on the list the user is in.
bool MainWindow::routeMenuShortcut(const QKeyEvent& key) {
    const QKeySequence keys = shortcutOf(key);
    QWidget* focus = QApplication::focusWidget();
    QMenu* popup = nullptr;
    // attachPopups sets the policies of both lists together, so Audlist's stands for both. While
    // the menus are detached their shortcuts are not looked for either.
    if (ui_->Audlist->contextMenuPolicy() == Qt::CustomContextMenu) {
        if (focus == ui_->Audlist)
            popup = ui_->AudPopUp;
        else if (focus == ui_->PassedList)
            popup = ui_->PassedPopUp;
    }
    MenuShortcut found;
    if (popup != nullptr)
        found = findShortcut(*popup, keys);
    if (found.action == nullptr)
        found = findShortcut(*ui_->MainMenu1, keys);
    if (found.action == nullptr)
        return false;
    // A command that is found but not runnable still uses up the key, which must not fall through
    // to the window's own keys or to the focused control.
    if (found.runnable)
        found.action->trigger();
    return true;
}

// The left button plays the Audition list and the right one the Passed list; any other only
// refreshes the states. The timer is started in each case, so that status texts left by the start
// do not stay.
void MainWindow::onPlayMouseDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        engine_->play(WindowList::Audition);
    else if (button == Qt::RightButton)
        engine_->play(WindowList::Passed);
    checkButtons();
    startStatusClearTimer();
}

void MainWindow::onPauseClicked() {
    // A checkable action has already changed when triggered arrives, so isChecked gives the state
    // the user has just asked for. onLoopClicked relies on the same order.
    engine_->setPaused(ui_->tbPause->isChecked());
}

void MainWindow::onSkipClicked() {
    engine_->skip();
}

void MainWindow::onStopClicked() {
    engine_->stop();
}

void MainWindow::onLoopClicked() {
    engine_->setLoopMode(ui_->tbLoop->isChecked());
}

void MainWindow::onResetAllDevicesTriggered() {
    engine_->resetAllDevices();
}

// Returns true for S alone. Space and F4 go on to the focused control, where they may have their
// usual effect as well.
bool MainWindow::formKeyDown(const QKeyEvent& key) {
    // The modifiers are not looked at: Shift, Ctrl and Alt with a key count as the key itself.
    switch (key.key()) {
    case Qt::Key_Space:
        // Whichever control has the focus, space keeps the Audition list's selected entry.
        if (const int selected = selectedEntry(WindowList::Audition); selected >= 0) {
            // An empty entry, such as an empty line in a list file gives, names no file and is not
            // passed on.
            if (const QString path = entry(WindowList::Audition, selected); !path.isEmpty()) {
                addToPassedList(path);
                checkButtons();
            }
        }
        return false;
    case Qt::Key_S:
        // Skips whatever Skip's state; the key goes no further, so no list or tree jumps to an "s".
        onSkipClicked();
        return true;
    case Qt::Key_F4:
        // F4 obeys the state of the Skip action, unlike S above.
        if (ui_->tbSkip->isEnabled())
            onSkipClicked();
        return false;
    default:
        return false;
    }
}

void MainWindow::onListClicked(WindowList list) {
    // A selection that has become empty leaves the details shown last as they are.
    if (const int selected = selectedEntry(list); selected >= 0)
        engine_->showEntryDetails(entry(list, selected));
}

void MainWindow::onFolderChanged(bool nameIsNotText) {
    // The file playing plays to its end, then the run ends.
    if (engine_->Playing())
        engine_->requestStop();
    // A name that is not text is reported and adds nothing. Otherwise folderChoiceAddsFiles
    // decides: with ignoreRoot_ set, choosing "/" adds nothing, while a folder below it adds its
    // files unless it is the top of a drive.
    if (nameIsNotText)
        showMessage(this, MessageKind::Warning, texts::folderNameNotText.arg(ui_->explbox1->Directory()),
                    MessageButton::OK);
    else if (const QString folder = ui_->explbox1->Directory();
             folderChoiceAddsFiles(folder, ignoreRoot_, ui_->explbox1->isDriveTop(folder)))
        updateAudList(folder);
    ui_->Audlist->repaint();
}

// The merge leaves out paths the list already holds, so choosing a folder twice adds its files
// once. Refused names are reported last, when the headers and the commands already show the new
// state.
void MainWindow::updateAudList(const QString& folder) {
    RefusedNames refused;
    UpdateAudList(lists_->audition(), folder, &refused);
    checkButtons();
    reportRefusedNames(this, refused);
}

void MainWindow::onRecentListClicked(const QString& name) {
    listCommands_->openRecentList(name);
}

void MainWindow::onCheckBpm(WindowList list) {
    // A file that cannot be loaded is shown as any error no one else reports, and opens nothing.
    try {
        checkBpmOfSelected(*this, list);
    } catch (const std::exception& failure) {
        reportError(QString::fromStdString(failure.what()));
    }
}

void MainWindow::onPrintChosenList() {
    printChosenList(*this);
}

void MainWindow::onPrintList() {
    printList(*this);
}

void MainWindow::onPrintSetup() {
    setUpPrinter(*this);
}

void MainWindow::onPreferences() {
    showPreferences(*this);
}

bool MainWindow::image1DragOver(const QDropEvent& event) {
    // Only a drag that started in one of the two lists can be quick-copied, and not while a tool
    // runs, since the copy would start beside it.
    return toolsRunning_ == 0 && lists_->sourceOfDrag(*event.mimeData()) != nullptr;
}

void MainWindow::image1DragDrop(const QDropEvent& event) {
    // The dereference relies on image1DragOver having just found a source for this same event.
    const FileList& source = *lists_->sourceOfDrag(*event.mimeData());
    // The path is taken now, because the selection may have moved by the time the queued call
    // runs.
    quickCopySource_ = source.entry(source.selectedRow());
    // The save dialog opens once the drop is over, so that the drag does not wait for it.
    QMetaObject::invokeMethod(this, "quickCopyDropped", Qt::QueuedConnection);
}

void MainWindow::quickCopyDropped() {
    // The member is emptied before quickCopy starts, so a path stored by another drop in the
    // meantime is not wiped afterwards.
    quickCopy(*this, std::exchange(quickCopySource_, QString()));
}

void MainWindow::onExit() {
    close();
}

void MainWindow::onMixer() {
    // Said as Audio Properties says it, so that a missing volume control is not met with silence.
    const QString mixer = settings_.readString(SettingsKeys::Mixer, defaultMixer());
    if (!LaunchFile(mixer, {}, {}, 0))
        showMessage(this, MessageKind::Information, texts::mixerNotStarted.arg(mixer), MessageButton::OK,
                    HelpContext::Mixer);
}

void MainWindow::onHelpContents() {
    helpWindow().showContents();
}

void MainWindow::onSearchForHelp() {
    helpWindow().showSearch();
}

void MainWindow::onHowToUseHelp() {
    helpWindow().showHelpOnHelp();
}

void MainWindow::onAudioProperties() {
    // An empty optional means that there is no settings program to launch, so the user is told
    // instead.
    if (const std::optional<ProgramCall> settings = soundSettingsProgram())
        LaunchFile(settings->program, settings->parameters, {}, 0);
    else
        showMessage(this, MessageKind::Information, texts::noSoundSettings, MessageButton::OK,
                    HelpContext::AudioProperties);
}

} // namespace cantrevo

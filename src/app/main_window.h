#pragma once
// The auditioning window "fMainForm": the folder tree, the Audition and Passed lists with their
// toolbars and pop-up menus, the main menu, the transport, the meters and information panels, the
// status bar, and the playback chain Player -> WaveOP -> Connector -> meters (tempWave apart).
// Handlers are a few lines each; they delegate to units that know no window.
// Main thread only; the chain reports to it through the event loop.

#include "app/audition_engine.h"
#include "app/audition_lists.h"
#include "app/command_state.h"
#include "app/file_checks.h"
#include "app/list_commands.h"
#include "components/recent_lists.h"
#include "components/settings_file.h"
#include "dialogs/copy_commands.h"
#include "dialogs/main_window_access.h"

#include <memory>

#include <QHash>
#include <QMainWindow>

class QDropEvent;
class QLabel;
class QListWidget;
class QPrinter;
class QTimer;
class QToolBar;
class QToolButton;

namespace Ui {
class MainWindow;
}

namespace cantrevo {

class ElapsedTimeField;
class HintSwitches;
struct StoredWindow;
class MMConnector;
class MMLevel;
class MMWaveFile;
class MMWaveOut;
class ShellTree;

class MainWindow : public QMainWindow, public MainWindowAccess, public AuditionView {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* window() override { return this; }
    QStringList entries(WindowList list) const override;
    // Add one path unless exactly that text is listed, and rewrite the list's header.
    void addToAuditionList(const QString& path) override;
    void addToPassedList(const QString& path) override;
    AuditionLists& lists() const { return *lists_; }

    // The lists hold file paths, one per item; the units that fill and play them work on these.
    QListWidget& audList() const;
    QListWidget& passedList() const;
    QListWidget& list(WindowList list) const;
    ShellTree& folderTree() const;
    QLabel& auditionHeader() const;
    QLabel& passedHeader() const;

    // The chain; tempWave is linked to nothing and loads files for their details.
    MMWaveFile& player() const override { return *player_; }
    MMWaveOut& waveOut() const { return *waveOut_; }
    MMConnector& connector() const { return *connector_; }
    MMWaveFile& tempWave() override { return *tempWave_; }
    MMLevel& levelL() const;
    MMLevel& levelR() const;

    // Auditioning: the run, its state and the settings it plays by.
    AuditionEngine& engine() const { return *engine_; }
    bool playing() const override;

    // The settings the window keeps copies of.
    bool ignoreRoot() const { return ignoreRoot_; }
    bool autoCheckExist() const { return autoCheckExist_; }

    // What the auditioning engine shows through the window.
    int entryCount(WindowList list) const override;
    QString entry(WindowList list, int index) const override;
    // The row of the list's selected entry, -1 when none is selected.
    int selectedEntry(WindowList list) const override;
    void selectEntry(WindowList list, int index) override;
    // The header of the list being played green, the other's in the button face colour; it takes
    // the focus.
    void showPlayingList(std::optional<WindowList> list) override;
    void showDetails(const WaveDetails& details) override;
    void showElapsed(const QString& text) override;
    void showProgress(int percent) override;
    void putOutClipLights() override;
    void showPaused(bool paused) override;
    void reportUnreadable(const QString& path) override;
    void reportFileNotFound() override;
    void reportError(const QString& text) override;

    // Brings every command's enabled state, both list headers and the pop-up menus in line with the
    // playing state and the lists. Call after every change of either.
    void checkButtons() override;
    // Re-reads "Ignore Root", "Delay" and "Check Files Exist".
    void getPrefs() override;
    // Switch the toolbar buttons' tooltips on, or back to following their toolbars.
    void showButtonHints() override;
    void hideButtonHints() override;

    // What the preferences read and apply.
    SettingsFile& settings() override { return settings_; }
    void setDelaySecs(int seconds) override;
    void setNotifyInvalid(bool notify) override;
    void setTreeDirectory(const QString& folder) override;
    QColor listColor(WindowList list) const override;
    void setListColor(WindowList list, const QColor& color) override;
    QFont listFont(WindowList list) const override;
    void setListFont(WindowList list, const QFont& font) override;
    QColor meterBarColor(WindowMeter meter, int bar) const override;
    void setMeterBarColor(WindowMeter meter, int bar, const QColor& color) override;
    QString defaultMixer() const override;

    void clearSelections() override;
    void clearPassedList() override;
    // While a conversion or a copy runs, no command starts another and a close waits for its end.
    void setToolRunning(bool running) override;
    bool closeRequested() const override { return closeRequested_; }

    // The status bar's panels 0 to 2.
    QString statusText(int panel) const;
    void showStatus(int panel, const QString& text) override;
    // Empties the status bar 4 seconds from now; a timer already running is not restarted.
    void startStatusClearTimer() override;

    // The list File > Print prints, and the printer that Print and Print Setup share.
    WindowList printAudition() const override { return printAudition_; }
    void setPrintAudition(WindowList list) override { printAudition_ = list; }
    QPrinter& printer() override;

    // The command a control of the command table stands for (a toolbar button's or menu's action).
    QAction* commandAction(const QString& control) const;
    // The button a toolbar shows for the action with that object name.
    QToolButton* toolbarButton(const QString& name) const;
    // Whether the control shows its tooltip now.
    bool showsHint(const QWidget* control) const;

    // The splash form shown during start-up; the window hides and releases it once it is shown.
    void setSplash(std::unique_ptr<QWidget> splash);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildChain();
    void buildLists();
    // The splitters' limits, and the rules that keep the two apart once one is dragged.
    void setUpSplitters();
    void setUpMeters();
    // The meters and their scale lengthPx long, and the room the bottom panel needs for them.
    void setMeterLength(int lengthPx);
    // The least width of the bottom row less the meters'.
    int bottomRowBesideMetersPx() const;
    // The longest meters that leave the information panels their room, with bars that light to their end.
    void fitMeters();
    void setUpToolbars();
    void setUpStatusBar();
    void connectCommands();
    void formCreate();
    void formShow();
    void formResize();
    StoredWindow storedWindow() const;
    void displayHint(const QString& hint);
    void clearStatusBar();
    void attachPopups(bool attached);
    // Every toolbar button shows its own hint (show) or its toolbar's.
    void setButtonHints(bool show);
    // Runs the menu command bound to the key, as the focused list's pop-up or the main menu offers
    // it; true when a menu holds the key (whether or not it ran).
    bool routeMenuShortcut(const QKeyEvent& key);
    bool keyPreview(QObject* receiver, QKeyEvent& key);
    CommandInputs commandInputs() const;

    // Play acts on mouse down: the left button plays the Audition list, the right the Passed list.
    void onPlayMouseDown(Qt::MouseButton button);
    void onPauseClicked();
    void onSkipClicked();
    void onStopClicked();
    void onLoopClicked();
    void onResetAllDevicesTriggered();
    // Every key pressed in the window comes here before the focused control, except menu shortcuts;
    // true keeps it from the control.
    bool formKeyDown(const QKeyEvent& key);
    // The user moved a list's selection.
    void onListClicked(WindowList list);

    // A folder was chosen in the tree.
    // nameIsNotText: the folder chosen has a name that is not UTF-8 text, so it cannot be read.
    void onFolderChanged(bool nameIsNotText);
    // Adds the folder's WAVE files to the Audition list.
    void updateAudList(const QString& folder);
    // A recent list file was chosen from its menu.
    void onRecentListClicked(const QString& name);

    // The quick copy: an entry of either list dropped onto Image1.
    bool image1DragOver(const QDropEvent& event);
    void image1DragDrop(const QDropEvent& event);
    Q_INVOKABLE void quickCopyDropped();

    void onPrintChosenList();
    void onPrintList();
    void onCheckBpm(WindowList list);
    void onPrintSetup();

    void onPreferences();
    void onExit();
    void onHelpContents();
    void onSearchForHelp();
    void onHowToUseHelp();
    void onMixer();
    void onAudioProperties();

    std::unique_ptr<Ui::MainWindow> ui_;
    SettingsFile settings_;
    RecentLists recentLists_;
    HintSwitches* hints_ = nullptr;
    QLabel* statusPanels_[3] = {};
    ElapsedTimeField* eTimeDisplay_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QHash<QString, QAction*> commandActions_;
    QTimer* clearSBTimer_ = nullptr;
    std::unique_ptr<QWidget> splash_;
    bool shown_ = false;

    bool ignoreRoot_ = false;
    bool autoCheckExist_ = false;
    std::unique_ptr<CopyCommand> copyCommand_;
    QString quickCopySource_;
    int toolsRunning_ = 0;
    bool closeRequested_ = false;
    WindowList printAudition_ = WindowList::Passed;
    // Made at the first print or setup, which may ask the print system for its printers.
    std::unique_ptr<QPrinter> printer_;

    // Destroyed first to last from the bottom: the output goes before what it plays and feeds.
    std::unique_ptr<MMWaveFile> tempWave_;
    std::unique_ptr<MMWaveFile> player_;
    std::unique_ptr<MMConnector> connector_;
    std::unique_ptr<MMWaveOut> waveOut_;
    // Goes before the chain, letting go of the output's events.
    std::unique_ptr<AuditionEngine> engine_;
    std::unique_ptr<AuditionLists> lists_;
    std::unique_ptr<ListCommands> listCommands_;
    std::unique_ptr<FileChecks> fileChecks_;
};

} // namespace cantrevo

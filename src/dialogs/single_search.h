#pragma once
// The search for WAVE files by name pattern on one drive, below one folder or on every local drive
// of the chosen kinds, and the hand-over of all matches to either list of the main window.
// Main thread only. The search runs inside the Search button's click and keeps the event loop
// going, so that Stop, the counters, the animation and the window system stay live meanwhile; the
// dialog refuses the user's close while it runs, and a close of the main window or of the program
// stops it first.

#include "components/drive_combo.h"
#include "components/find_file.h"
#include "components/listable_names.h"

#include <chrono>
#include <functional>
#include <memory>

#include <QDialog>
#include <QStringList>

namespace Ui {
class SingleSearch;
}

namespace cantrevo {

class FoundPaths;
class MainWindowAccess;
class ToolRun;

class SingleSearch : public QDialog {
    Q_OBJECT
public:
    // The drives are the mounted file systems listMounts gives.
    explicit SingleSearch(MainWindowAccess& window, DriveCombo::MountLister listMounts = localMounts);
    ~SingleSearch() override;

    // A search is running, from the Search click until its end.
    bool searching() const { return searching_; }
    FindFile& FileSearch() { return fileSearch_; }
    // The paths in the results list, first to last.
    const QStringList& results() const;

    // At most this long passes between two turns of the event loop and of the counters while a
    // search runs (the results list follows at every tenth at most); zero turns them at every
    // entry.
    void setLiveInterval(std::chrono::milliseconds interval) { liveInterval_ = interval; }
    void reject() override;

protected:
    // Refused while a search runs when the user closes the window; asked by the program (it quits,
    // or the session ends), the close first stops the search.
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Where { SpecificDrive, SpecificDirectory, AllLocalDrives };

    Where where() const;
    void setWhere(Where place);

    void bbStartClick();
    void startSearch();
    void stopSearch();
    void SearchDriveForFile(const QString& root, bool stayOnFileSystem);
    void SearchAllDrives();
    void FileSearchBeforeExecute();
    void FileSearchAfterExecute();
    void FileSearchChangeFolder(const QString& folder);
    void FileSearchFileFound(const QString& folder, QStringView name);
    void endOfSearch();
    void eSearchFilenameChange(const QString& pattern);
    void addAll(void (MainWindowAccess::*add)(const QString& path));
    void bbClearClick();

    // Turns the event loop and shows the counters, the folder being searched and the paths found
    // since the last turn, once the live interval has passed.
    void keepLive(const QString& folder);
    void showProgress(bool withList);
    // The window is to close or the program quits: the search stops.
    bool windowClosing() const;
    void setStatus(const QString& text);

    std::unique_ptr<Ui::SingleSearch> ui_;
    MainWindowAccess& window_;
    DriveCombo::MountLister listMounts_;
    FindFile fileSearch_;
    RefusedNames refused_; // matches of the search that no list could name, told when it ends
    FoundPaths* results_;
    const ToolRun* run_ = nullptr; // while a search runs

    bool searching_ = false;
    bool stopRequested_ = false; // Stop was pressed; cleared when a search starts
    bool allDrivesRunning_ = false;
    bool closeForProgram_ = false; // the program closes the dialog; the search stops first
    int filesFound_ = 0;
    int drivesSearched_ = 0;
    int foldersSearched_ = 0;
    QString driveRoot_;

    QStringList foundSinceShown_;
    static constexpr int listTurns = 10;
    std::chrono::milliseconds liveInterval_{25};
    std::chrono::milliseconds sinceLive_{0};   // when the loop last turned
    std::chrono::milliseconds sinceListed_{0}; // when the results list was last brought up to date
    std::chrono::milliseconds listGap_{0};     // the least time from one such update to the next
};

// The Search command: the dialog, shown modally; then the window's commands follow the lists.
void searchForWaveFiles(MainWindowAccess& window);

} // namespace cantrevo

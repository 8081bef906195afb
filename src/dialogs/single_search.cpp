/*
 * Runs the dialog that searches drives or one folder for files by name and hands the matches to
 * the window's two lists. It all happens on one thread: the finder calls back at folders and
 * matches, and the folder callback now and then shows progress and handles pending events, so a
 * click on Stop arrives from inside the running search. Stopping therefore just sets a flag and
 * aborts the finder; the search then unwinds and endOfSearch puts the controls back. Matches wait
 * in a buffer until the next refresh of the list, and the list keeps its paths from one search to
 * the next until it is cleared.
 */
#include "dialogs/single_search.h"

#include "components/help_topics.h"
#include "components/listable_names.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/dialog_frame_p.h"
#include "dialogs/found_paths_p.h"
#include "dialogs/main_window_access.h"
#include "dialogs/tool_run_p.h"
#include "platform/events/message_loop.h"
#include "ui_single_search.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include <QCloseEvent>
#include <QStyle>

namespace cantrevo {

namespace {

// A clock that costs next to nothing to read, for the many entries of a search; its few
// milliseconds of grain are well below the live interval.
std::chrono::milliseconds coarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // Nanoseconds are cut to whole milliseconds: 5 s and 7,900,000 ns give 5007 ms. The clock
    // starts at no particular date, so the result serves only for differences between two
    // readings.
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

} // namespace

SingleSearch::SingleSearch(MainWindowAccess& window, DriveCombo::MountLister listMounts)
    : QDialog(window.window(), Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::SingleSearch>()), window_(window), listMounts_(std::move(listMounts)),
      results_(new FoundPaths(this)) {
    ui_->setupUi(this);
    ui_->lbresults->setModel(results_);
    // The combo and SearchAllDrives ask the same lister, so a test's mounts reach both.
    ui_->dcSearch->setMountLister(listMounts_);
    ui_->dcSearch->setColor(Qt::white);
    ui_->bbHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui_->bbExit->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));

    fileSearch_.setRecurse(true);
    // The finder is given the address of refused_, which is why endOfSearch empties that object in
    // place.
    fileSearch_.setRefusedNames(&refused_);
    fileSearch_.BeforeExecute = [this](FindFile&) { FileSearchBeforeExecute(); };
    fileSearch_.AfterExecute = [this](FindFile&) { FileSearchAfterExecute(); };
    fileSearch_.OnChangeFolder = [this](FindFile&, const QString& folder, const SearchRec&) {
        FileSearchChangeFolder(folder);
    };
    fileSearch_.OnFileFound = [this](FindFile&, const QString& folder, QStringView name) {
        FileSearchFileFound(folder, name);
    };

    connect(ui_->bbStart, &QPushButton::clicked, this, &SingleSearch::bbStartClick);
    connect(ui_->eSearchFilename, &QLineEdit::textChanged, this, &SingleSearch::eSearchFilenameChange);
    // Picking a drive, or editing the folder below, also moves the radio choice, so that the
    // search goes where the user last pointed.
    ui_->dcSearch->OnClick = [this](DriveCombo&) { setWhere(Where::SpecificDrive); };
    connect(ui_->deSpecDir, &QLineEdit::textChanged, this, [this] { setWhere(Where::SpecificDirectory); });
    connect(ui_->bbAddAudition, &QPushButton::clicked, this,
            [this] { addAll(&MainWindowAccess::addToAuditionList); });
    connect(ui_->bbAddPassed, &QPushButton::clicked, this,
            [this] { addAll(&MainWindowAccess::addToPassedList); });
    connect(ui_->bbClear, &QPushButton::clicked, this, &SingleSearch::bbClearClick);
    connectHelp(*this, ui_->bbHelp);
    connect(ui_->bbExit, &QPushButton::clicked, this, &QDialog::accept);

    centreOnScreen(*this);
}

// Defined here, where Ui::SingleSearch is a complete type, as its unique_ptr needs for deletion.
SingleSearch::~SingleSearch() = default;

const QStringList& SingleSearch::results() const {
    return results_->paths();
}

SingleSearch::Where SingleSearch::where() const {
    if (ui_->rgDriveSpecificDrive->isChecked())
        return Where::SpecificDrive;
    if (ui_->rgDriveSpecificDirectory->isChecked())
        return Where::SpecificDirectory;
    return Where::AllLocalDrives;
}

void SingleSearch::setWhere(Where place) {
    switch (place) {
    case Where::SpecificDrive:
        ui_->rgDriveSpecificDrive->setChecked(true);
        break;
    case Where::SpecificDirectory:
        ui_->rgDriveSpecificDirectory->setChecked(true);
        break;
    case Where::AllLocalDrives:
        ui_->rgDriveAllLocalDrives->setChecked(true);
        break;
    }
}

void SingleSearch::bbStartClick() {
    if (searching_)
        stopSearch();
    else
        startSearch();
}

// Returns when the whole search is over, since Execute runs inside it; clicks made meanwhile are
// handled further down this same call. The counters start from 0 but the results list is left
// alone, so after a second search it can hold more paths than the counter shows.
void SingleSearch::startSearch() {
    // The window waits with a close until the search has ended, and tells the search to stop.
    ToolRun run(window_);
    run_ = &run;
    // From here to the end of the search the dialog stays open, also between two drives.
    searching_ = true;
    ui_->bbExit->setEnabled(false);
    stopRequested_ = false;
    filesFound_ = 0;
    foldersSearched_ = 0;
    drivesSearched_ = 0;
    ui_->lNumFF->setText(QStringLiteral("0"));
    ui_->lDirsComplete->setText(QStringLiteral("0"));
    ui_->lDrvsComplete->setText(QStringLiteral("0"));
    ui_->bbStart->setToolTip(texts::stopSearchHint);
    ui_->ffAnimate->show();
    ui_->ffAnimate->play();
    fileSearch_.setFilter(ui_->eSearchFilename->text());
    fileSearch_.setRecurse(ui_->cbSearchSubs->isChecked());
    ui_->bbStart->setText(texts::stopButton);
    // The first refresh comes one live interval from now, not at the first folder.
    sinceLive_ = coarseNow();
    sinceListed_ = sinceLive_;
    listGap_ = liveInterval_ * listTurns;

    switch (where()) {
    case Where::SpecificDrive:
        SearchDriveForFile(ui_->dcSearch->Drive(), true);
        break;
    case Where::SpecificDirectory:
        if (!ui_->deSpecDir->text().isEmpty()) {
            SearchDriveForFile(ui_->deSpecDir->text(), false);
        } else {
            // No Execute runs in this case, so nothing else would call endOfSearch; it comes
            // before the message so that the dialog is idle again beneath it.
            endOfSearch();
            showMessage(this, MessageKind::Error, texts::selectDirectoryToSearch, MessageButton::OK,
                        HelpContext::SelectFolderToSearch);
        }
        break;
    case Where::AllLocalDrives:
        SearchAllDrives();
        break;
    }
    setStatus(texts::searchCompleted);
    // run is a local that dies with this call, so the pointer to it is dropped first;
    // windowClosing answers false from here on.
    run_ = nullptr;
    // The window is to close: the dialog goes first, now that the search has let go.
    if (run.stopWanted()) {
        closeForProgram_ = true;
        reject();
    }
}

// Called from the Stop click while the search is still on the stack. The button stays disabled
// until endOfSearch, as searching_ is still true and a further click would only stop again.
void SingleSearch::stopSearch() {
    stopRequested_ = true;
    fileSearch_.Abort();
    ui_->bbStart->setEnabled(false);
    ui_->bbStart->setText(texts::searchButton);
    ui_->bbStart->setToolTip(texts::startSearchHint);
    setStatus(texts::searchCompleted);
}

void SingleSearch::SearchDriveForFile(const QString& root, bool stayOnFileSystem) {
    if (stopRequested_)
        return;
    fileSearch_.setDirectory(root);
    // A chosen folder is searched across file systems mounted beneath it; a drive is not.
    fileSearch_.setStayOnFileSystem(stayOnFileSystem);
    processPendingEvents();
    fileSearch_.Execute();
}

void SingleSearch::SearchAllDrives() {
    // While this is set, the end of one drive's Execute does not end the search as a whole; it is
    // cleared again before the single endOfSearch below.
    allDrivesRunning_ = true;
    for (const MountInfo& drive : listMounts_()) {
        processPendingEvents();
        if (stopRequested_ || windowClosing()) {
            fileSearch_.Abort();
            break;
        }
        driveRoot_ = drive.mountPoint;
        // Kinds without a case that sets this, such as RAM disks, are passed over and not counted:
        // a fixed drive, a RAM disk and a second fixed drive make 2.
        bool included = false;
        switch (drive.kind) {
        case MountKind::Fixed:
            included = true;
            break;
        case MountKind::Removable:
            included = ui_->cbIncludeRemoveable->isChecked();
            break;
        case MountKind::Network:
            included = ui_->cbIncludeNetwork->isChecked();
            break;
        case MountKind::CdRom:
            included = ui_->cbIncludeCdrom->isChecked();
            break;
        case MountKind::RamDisk:
            break;
        }
        if (!included)
            continue;
        // Counted before its search begins, so the label already says 1 while the first drive is
        // being read.
        ++drivesSearched_;
        ui_->lDrvsComplete->setText(QString::number(drivesSearched_));
        ui_->lDrvsComplete->repaint();
        // A drive is searched on its own file system only, as a drive holds nothing of another.
        SearchDriveForFile(driveRoot_, true);
    }
    allDrivesRunning_ = false;
    endOfSearch();
}

void SingleSearch::FileSearchBeforeExecute() {
    searching_ = true;
    ui_->bbExit->setEnabled(false);
}

void SingleSearch::FileSearchAfterExecute() {
    // The search of every drive ends once, after the last drive.
    if (!allDrivesRunning_)
        endOfSearch();
}

void SingleSearch::FileSearchChangeFolder(const QString& folder) {
    ++foldersSearched_;
    keepLive(folder);
    // Tested after keepLive, which may just have handled the Stop click. It also catches a stop
    // that came in SearchDriveForFile's event handling, before Execute began.
    if (stopRequested_)
        fileSearch_.Abort();
}

void SingleSearch::FileSearchFileFound(const QString& folder, QStringView name) {
    // Every match comes as a change of folder first, which has just kept the dialog live.
    if (stopRequested_)
        return;
    ++filesFound_;
    // The finder has just added folder + name to its own list; this shares that text.
    Q_ASSERT(fileSearch_.Files().constLast().size() == folder.size() + name.size());
    foundSinceShown_.append(fileSearch_.Files().constLast());
}

void SingleSearch::endOfSearch() {
    // Must come first: it moves the last buffered matches into results_, which decides below
    // whether the Add and Clear buttons are enabled.
    showProgress(true);
    ui_->ffAnimate->hide();
    ui_->ffAnimate->stop();
    ui_->bbStart->setText(texts::searchButton);
    ui_->bbStart->setToolTip(texts::startSearchHint);
    // Edits of the pattern made during the search left the button alone, so its state is worked
    // out afresh here.
    ui_->bbStart->setEnabled(!ui_->eSearchFilename->text().isEmpty());
    const bool anyResults = !results_->paths().isEmpty();
    ui_->bbAddAudition->setEnabled(anyResults);
    ui_->bbAddPassed->setEnabled(anyResults);
    ui_->bbClear->setEnabled(anyResults);
    searching_ = false;
    ui_->bbExit->setEnabled(true);
    reportRefusedNames(this, refused_);
    // Emptied so that the next search reports its own refused names and not these again.
    refused_ = RefusedNames();
}

// Gives the dialog a turn at most once per live interval; an interval of 0 gives one at each
// folder and refreshes the list each time.
void SingleSearch::keepLive(const QString& folder) {
    if (liveInterval_.count() > 0 && coarseNow() - sinceLive_ < liveInterval_)
        return;
    // The list is laid out afresh whenever it grows, which takes the longer the more it holds: it
    // grows less often than the counters change, and never takes more than a tenth of the time.
    const bool listDue = coarseNow() - sinceListed_ >= listGap_;
    // Measured with the fine clock, as a turn may be shorter than the coarse clock's grain. It
    // spans the event handling too, so the painting of the list counts.
    const auto turnStart = std::chrono::steady_clock::now();
    showProgress(listDue);
    setStatus(folder);
    processPendingEvents();
    if (listDue) {
        const auto turn = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - turnStart);
        // The gap follows the longer of the two times: with an interval of 100 ms, a turn of 250
        // ms makes it 250 ms times listTurns, and a turn of 40 ms leaves it at 100 ms times
        // listTurns.
        if (liveInterval_.count() > 0)
            listGap_ = std::max(liveInterval_ * listTurns, turn * listTurns);
    }
    if (windowClosing()) {
        stopRequested_ = true;
        fileSearch_.Abort();
    }
    // Read again at the end, so that a slow turn is still followed by a full interval of
    // searching.
    sinceLive_ = coarseNow();
}

bool SingleSearch::windowClosing() const {
    return run_ != nullptr && run_->stopWanted();
}

void SingleSearch::showProgress(bool withList) {
    if (withList) {
        // The exchange empties the buffer as it hands it over, so a match is appended once.
        results_->append(std::exchange(foundSinceShown_, {}));
        // Laid out now, so that no paint meets the list half done.
        ui_->lbresults->doItemsLayout();
        sinceListed_ = coarseNow();
    }
    ui_->lNumFF->setText(QString::number(filesFound_));
    ui_->lDirsComplete->setText(QString::number(foldersSearched_));
}

void SingleSearch::setStatus(const QString& text) {
    ui_->StatusBar1->showMessage(text);
}

void SingleSearch::eSearchFilenameChange(const QString& pattern) {
    // While a search runs the button is Stop, and stays as the search has it.
    if (!searching_)
        ui_->bbStart->setEnabled(!pattern.isEmpty());
}

// Serves both Add buttons; add names the window's method for the list concerned. Paths with a name
// fault are skipped and reported together after the loop.
void SingleSearch::addAll(void (MainWindowAccess::*add)(const QString& path)) {
    std::chrono::milliseconds shown = coarseNow();
    // A copy: a handler run meanwhile (Clear) may change the list.
    const QStringList paths = results_->paths();
    RefusedNames refused;
    for (const QString& path : paths) {
        if (const NameFault fault = nameFaultOf(path); fault != NameFault::None) {
            refused.add(path, fault);
            continue;
        }
        setStatus(texts::transferring.arg(path));
        // No events are handled in this loop, so the status bar is painted by hand, and at most
        // once per interval to keep a long transfer quick.
        if (coarseNow() - shown >= liveInterval_) {
            ui_->StatusBar1->repaint();
            shown = coarseNow();
        }
        (window_.*add)(path);
    }
    setStatus(texts::transferComplete);
    ui_->StatusBar1->repaint();
    reportRefusedNames(this, refused);
    const MessageButton answer = showMessage(this, MessageKind::Confirmation, texts::clearResults,
                                             MessageButton::Yes | MessageButton::No);
    if (answer == MessageButton::Yes)
        bbClearClick();
}

void SingleSearch::bbClearClick() {
    results_->clear();
    ui_->bbAddPassed->setEnabled(false);
    ui_->bbAddAudition->setEnabled(false);
    ui_->bbClear->setEnabled(false);
}

// Escape ends up here, and so does QDialog::closeEvent; during a search the dialog stays open
// unless the program itself is closing it.
void SingleSearch::reject() {
    if (searching_ && !closeForProgram_)
        return;
    QDialog::reject();
}

void SingleSearch::closeEvent(QCloseEvent* event) {
    if (searching_) {
        // A spontaneous close comes from the window system, as from the title bar, and is refused
        // during a search. One made by the program goes through, and its flag must be set before
        // QDialog::closeEvent calls reject.
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
        closeForProgram_ = true;
        stopRequested_ = true;
        fileSearch_.Abort();
    }
    QDialog::closeEvent(event);
}

void searchForWaveFiles(MainWindowAccess& window) {
    SingleSearch dialog(window);
    // A search runs inside this event loop, so exec cannot return, nor the dialog be destroyed,
    // before startSearch has unwound. The commands are then brought in line with what was added to
    // the lists.
    dialog.exec();
    window.checkButtons();
}

} // namespace cantrevo

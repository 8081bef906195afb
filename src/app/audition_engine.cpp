/*
 * Plays a list of wave files through one output as a chain of callbacks and timer ticks. play
 * loads and starts the first file; when the output closes, outputClosed arms moveOnTimer_, and
 * moveOn loads and starts the next, until the list ends or a stop was requested. Once a file has
 * loaded, playIndex_ names the entry after it, and entryRemoved and entriesReplaced keep it in
 * step with the list. stopRequested_ carries a command or a reported failure to those later steps,
 * so it has to be set before the output is closed.
 */
#include "app/audition_engine.h"

#include "app/wave_details.h"
#include "audio/utils.h"
#include "platform/files/mmio.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "widgets/elapsed_time_field.h"

#include <algorithm>
#include <exception>
#include <limits>

#include <QFile>

namespace cantrevo {

namespace {

constexpr int elapsedTickMs = 100;
constexpr int longestDelaySecs = 60;
// The next entry of a list whose entries were all replaced: past any end, so the run ends.
constexpr int noNextEntry = std::numeric_limits<int>::max();

} // namespace

AuditionEngine::AuditionEngine(MMWaveFile& player, MMWaveOut& output, MMWaveFile& details, AuditionView& view)
    : player_(player), output_(output), details_(details), view_(view) {
    // The handlers capture this, so the destructor has to take each of them back.
    output_.OnStart = [this](MMWaveOut&) { outputStarted(); };
    output_.OnStop = [this](MMWaveOut&) { outputStopped(); };
    output_.OnClose = [this](MMWaveOut&) { outputClosed(); };
    output_.OnError = [this](MMWaveOut&) { outputFailed(); };
    output_.OnLooping = [this](MMWaveOut&) { view_.showProgress(0); };
    output_.OnBufferReady = [this](MMDSPComponent&, WaveHdr*) { bufferReady(); };

    // The elapsed time ticks from the start, showing position 0 until a file plays.
    elapsedTimer_.setTimerType(Qt::PreciseTimer);
    elapsedTimer_.setInterval(elapsedTickMs);
    connect(&elapsedTimer_, &QTimer::timeout, this, &AuditionEngine::showElapsedTime);
    elapsedTimer_.start();
    moveOnTimer_.setSingleShot(true);
    moveOnTimer_.setTimerType(Qt::PreciseTimer);
    connect(&moveOnTimer_, &QTimer::timeout, this, &AuditionEngine::moveOn);
}

AuditionEngine::~AuditionEngine() {
    // The output is only referenced here and can outlive the engine; a handler left in place would
    // then call into a destroyed object.
    output_.OnStart = nullptr;
    output_.OnStop = nullptr;
    output_.OnClose = nullptr;
    output_.OnError = nullptr;
    output_.OnLooping = nullptr;
    output_.OnBufferReady = nullptr;
}

void AuditionEngine::setDelaySecs(int seconds) {
    // Out-of-range values are pulled to the nearest bound: 90 becomes 60, and -5 becomes 0.
    delaySecs_ = std::clamp(seconds, 0, longestDelaySecs);
}

void AuditionEngine::play(WindowList list) {
    // A file still playing would be replaced under the output; Play is offered only when idle.
    if (output_.IsOpen() || view_.entryCount(list) == 0)
        return;
    // A run that was waiting for its next file gives way to the new one.
    moveOnTimer_.stop();
    activeList_ = list;
    // With nothing selected the view answers -1, which becomes 0, the first entry.
    playIndex_ = std::max(view_.selectedEntry(list), 0);
    startAuditioning();
}

void AuditionEngine::startAuditioning() {
    output_.setLooping(loopMode_);
    setActive(*activeList_);
    const QString path = view_.entry(*activeList_, playIndex_);
    try {
        player_.LoadFromFile(path.toStdString());
    } catch (const std::exception&) {
        // Nothing plays, so the window does not stay marked as playing.
        view_.reportUnreadable(path);
        endRun();
        return;
    }
    view_.selectEntry(*activeList_, playIndex_);
    // From here on the index names the next file: while entry 2 plays it is 3.
    ++playIndex_;
    showPlayerInfo();
    adjustBufferSize();
    try {
        output_.Start();
    } catch (const std::exception& failure) {
        view_.reportError(QString::fromStdString(failure.what()));
        endRun();
    }
}

void AuditionEngine::setActive(WindowList list) {
    view_.showPlayingList(list);
    // A request left over from an earlier run would otherwise end this one after its first file.
    stopRequested_ = false;
    playing_ = true;
    view_.checkButtons();
}

void AuditionEngine::endRun() {
    // activeList_ and playIndex_ stay as they are; the view's marks and playing_ are what show
    // that the run is over.
    view_.showPlayingList(std::nullopt);
    view_.putOutClipLights();
    playing_ = false;
    view_.checkButtons();
}

bool AuditionEngine::loadPlayerFile(const QString& path) {
    try {
        player_.LoadFromFile(path.toStdString());
        return true;
    } catch (const std::exception&) {
        playing_ = false;
        view_.checkButtons();
        if (!notifyInvalid_)
            return false;
        view_.reportUnreadable(path);
        // The true below ends moveOn's search, and this flag makes it return without starting the
        // output.
        stopRequested_ = true;
        return true;
    }
}

void AuditionEngine::showPlayerInfo() {
    try {
        view_.showDetails(describeWave(player_.Wave()));
    } catch (const std::exception&) {
        if (notifyInvalid_)
            view_.reportUnreadable(QString::fromStdString(player_.Wave().FileName()));
    }
    view_.checkButtons();
}

void AuditionEngine::adjustBufferSize() {
    const MMWave& wave = player_.Wave();
    // The buffer size depends on the loaded wave's format, and it is set only while the output is
    // closed.
    if (wave.IsEmpty() || output_.IsOpen())
        return;
    output_.setBufferSize(outputBufferBytes(wave.SampleRate(), wave.BitLength()));
}

void AuditionEngine::setPaused(bool paused) {
    if (paused) {
        view_.showPaused(true);
        output_.Pause();
        return;
    }
    output_.Restart();
    view_.showPaused(false);
    view_.checkButtons();
}

void AuditionEngine::skip() {
    output_.Close();
}

void AuditionEngine::stop() {
    // Set before Close, because outputClosed reads it to decide whether to arm the timer for the
    // next file.
    stopRequested_ = true;
    output_.Close();
    endRun();
}

void AuditionEngine::resetAllDevices() {
    stopRequested_ = true;
    output_.Close();
}

void AuditionEngine::showEntryDetails(const QString& path) {
    // A folder, like a name that names nothing, is no file to show.
    if (!mmioFileExists(QFile::encodeName(path).toStdString())) {
        view_.reportFileNotFound();
        return;
    }
    try {
        details_.LoadFromFile(path.toStdString());
        view_.showDetails(describeWave(details_.Wave()));
        // The details have been read by now, so the file need not stay open while its entry is
        // shown.
        details_.Wave().CloseFile();
    } catch (const std::exception&) {
        view_.reportUnreadable(path);
        view_.checkButtons();
    }
}

void AuditionEngine::entryRemoved(WindowList list, int index) {
    // Rows behind the index move up by one. With entry 2 playing and the index at 3, removing row
    // 1 gives 2, which is where the next file now stands. Removing row 3 itself changes nothing,
    // as its successor takes its place.
    if (list == activeList_ && index < playIndex_ && playIndex_ != noNextEntry)
        --playIndex_;
}

void AuditionEngine::entriesReplaced(WindowList list) {
    if (list == activeList_)
        playIndex_ = noNextEntry;
}

void AuditionEngine::outputStarted() {
    // Needed for each file, since the stop and close handlers halt the ticking.
    elapsedTimer_.start();
    playing_ = true;
    view_.putOutClipLights();
    view_.checkButtons();
}

void AuditionEngine::outputStopped() {
    // Stopped first, so that no later tick writes over the resting text.
    elapsedTimer_.stop();
    view_.showElapsed(ElapsedTimeField::restingText());
    playing_ = false;
    view_.checkButtons();
    output_.Close();
}

void AuditionEngine::outputFailed() {
    view_.checkButtons();
    // A reported failure ends the run at the next close; without reporting, the run goes on to the
    // next file.
    if (notifyInvalid_)
        stopRequested_ = true;
}

void AuditionEngine::bufferReady() {
    const int32_t length = player_.Wave().ByteLength();
    // An empty wave would divide by zero. The division is done in double because whole numbers
    // would give 0 until the end: 1500 of 6000 bytes gives 0.25, shown as 25.
    if (length > 0)
        view_.showProgress(static_cast<int>(static_cast<double>(output_.BytesPlayed()) / length * 100.0));
}

void AuditionEngine::outputClosed() {
    elapsedTimer_.stop();
    playing_ = false;
    view_.showProgress(0);
    view_.checkButtons();
    // The request is used up here, so that it ends one run and no more.
    if (stopRequested_) {
        stopRequested_ = false;
        return;
    }
    // Picks up a loop mode that was changed while the last file played.
    output_.setLooping(loopMode_);
    // The next file starts once the close has returned, after the delay; meanwhile every command
    // works as when idle.
    moveOnTimer_.start(delaySecs_ * 1000);
}

void AuditionEngine::moveOn() {
    // A stop that came during the delay is met here, before another file is loaded.
    if (stopRequested_) {
        stopRequested_ = false;
        return;
    }
    if (!activeList_)
        return;
    const WindowList list = *activeList_;
    if (playIndex_ >= view_.entryCount(list))
        return;
    // Passes over unreadable files while they are not reported. In a list of five with entries 3
    // and 4 unreadable, the index goes from 3 to 5, the selection is cleared and nothing starts.
    for (;;) {
        if (loadPlayerFile(view_.entry(list, playIndex_))) {
            if (stopRequested_)
                return;
            break;
        }
        ++playIndex_;
        view_.selectEntry(list, playIndex_ < view_.entryCount(list) ? playIndex_ : -1);
        if (playIndex_ >= view_.entryCount(list))
            return;
    }
    view_.selectEntry(list, playIndex_);
    ++playIndex_;
    showPlayerInfo();
    adjustBufferSize();
    startOutput();
}

void AuditionEngine::startOutput() {
    // A failing start has told OnError already; the run then rests, as after any failed file.
    try {
        output_.Start();
    } catch (const std::exception&) {
    }
}

void AuditionEngine::showElapsedTime() {
    view_.showElapsed(QStringLiteral(" ") +
                      QString::fromStdString(TimeToTextMs(static_cast<int>(output_.Position()))));
}

} // namespace cantrevo

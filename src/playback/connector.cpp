#include "playback/connector.h"

#include "audio/object.h"
#include "audio/wave_io.h"
#include "platform/sound/sound_device.h"
#include "playback/connector_loop_p.h"
#include "playback/wave_out.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include <QCoreApplication>
#include <QThread>

namespace cantrevo {

namespace {

std::atomic<uint64_t> lastConnectorId = 0;

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

int64_t bytesPerSecond(const WaveFormatEx& format) {
    if (format.nAvgBytesPerSec != 0)
        return format.nAvgBytesPerSec;
    return int64_t{format.nSamplesPerSec} * format.nBlockAlign;
}

} // namespace

MMConnector::MMConnector(QObject* owner) : MMDSPComponent(owner), id_(++lastConnectorId) {
    publishLinks();
    if (!designing())
        RegisterConnector();
}

// The displays are not reset here: they may be going themselves.
MMConnector::~MMConnector() {
    if (running_)
        endRun();
    UnregisterConnector();
}

bool MMConnector::refreshedByLoop() const {
    return autoTrigger_ && enabled_ && triggering_;
}

void MMConnector::refreshWhatIsDue(bool all) {
    int64_t dueUs = 0;
    // A display's handler may stop the connector on the way.
    while (refreshedByLoop() && nextDue(dueUs) && (all || dueUs <= QueryMicroseconds()) && refresh(!all)) {
    }
    endShows();
}

void MMConnector::endShows() {
    if (!levelsShown_)
        return;
    levelsShown_ = false;
    for (MMConnectorDisplay* display : levels_) {
        if (display != nullptr)
            display->showsDone();
    }
}

bool MMConnector::nextDue(int64_t& dueUs) {
    const std::lock_guard lock(lock_);
    if (data_ == nullptr || !levelsDue_ || !levelLinked())
        return false;
    const int32_t chunk = levelChunkBytes();
    if (chunk <= 0 || int64_t{levelPosition_} + chunk > dataBytes_)
        return false;
    const int64_t rate = bytesPerSecond(*displayFormat());
    if (!synchronize_ || rate <= 0) {
        dueUs = QueryMicroseconds();
        return true;
    }
    dueUs = arrivalUs_ + int64_t{levelPosition_} * 1000000 / rate;
    return true;
}

// ---- properties

void MMConnector::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (designing())
        return;
    if (!enabled) {
        triggering_ = false;
        countOut();
        resetLinks();
    } else if (running_ && realTime_) {
        postStart();
    }
}

void MMConnector::setAutoTrigger(bool autoTrigger) {
    if (autoTrigger == autoTrigger_)
        return;
    autoTrigger_ = autoTrigger;
    if (designing())
        return;
    if (!autoTrigger) {
        triggering_ = false;
        countOut();
    } else if (running_ && enabled_ && realTime_) {
        postStart();
    }
}

void MMConnector::setRealTime(bool realTime) {
    if (realTime == realTime_)
        return;
    if (IsOpen())
        throw EMMConnectorError(MMLoadStr(msgChangeWhileOpen));
    realTime_ = realTime;
}

void MMConnector::setSpeed(int speed) {
    if (speed == speed_)
        return;
    speed_ = IntClamp(speed, 1, kMaxConnectorSpeed);
    if (!designing())
        UpdateMaxSpeed();
}

void MMConnector::setLevel(int index, MMConnectorDisplay* display) {
    if (display == levels_[index] || (display != nullptr && display == levels_[1 - index]))
        return;
    {
        const std::lock_guard lock(lock_);
        levels_[index] = display;
        levelsDue_ = false;
    }
    disconnect(levelWatches_[index]);
    if (auto* object = dynamic_cast<QObject*>(display)) {
        levelWatches_[index] = connect(object, &QObject::destroyed, this, [this, index] {
            const std::lock_guard lock(lock_);
            levels_[index] = nullptr;
        });
    }
    if (display != nullptr)
        SetDisplayFormat();
}

int MMConnector::levelChunkBytes() const {
    int chunk = 0;
    for (const MMConnectorDisplay* display : levels_) {
        if (display != nullptr)
            chunk = IntMax(chunk, display->bytesPerShow());
    }
    return chunk;
}

void MMConnector::resetLinks() {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] != nullptr)
            levels_[i]->resetDisplay();
    }
}

// ---- formats and the chain notices

void MMConnector::ChangePWaveFormat(const WaveFormatEx* format) {
    // The display format of a PCM source is the own one: a new one ends the start that used it.
    if (running_ && format != PWaveFormat())
        Stopped();
    MMDSPComponent::ChangePWaveFormat(format);
    SetDisplayFormat();
}

const WaveFormatEx* MMConnector::displayFormat() const {
    return convertedFormat_.empty() ? PWaveFormat() : convertedFormat_.get();
}

void MMConnector::SetDisplayFormat() {
    const WaveFormatEx* source = PWaveFormat();
    if (source == nullptr)
        return;
    const WaveFormatEx* record = nullptr;
    WaveFormatEx suggestion{};
    if (running_) {
        record = displayFormat();
    } else {
        converting_ = false;
        sourceIsPcm_ = source->wFormatTag == WAVE_FORMAT_PCM;
        if (sourceIsPcm_) {
            record = source;
        } else if (autoConvert_) {
            ACMSuggestPCMFormat(source, suggestion);
            record = &suggestion;
            converting_ = ACMCanConvert(source, &suggestion, true);
        }
        if (!sourceIsPcm_ && !converting_)
            return;
    }
    silence_ = record->wBitsPerSample == 8 ? 128 : 0;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] != nullptr)
            levels_[i]->setPCMFormat(record);
    }
}

void MMConnector::Started() {
    MMDSPComponent::Started();
    const WaveFormatEx* source = PWaveFormat();
    if (designing() || Input() == nullptr || source == nullptr || running_)
        return;
    GlobalFreeMem(copyBuffer_);
    data_ = nullptr;
    const int32_t bufferBytes = BufferSize();
    if (source->wFormatTag == WAVE_FORMAT_PCM) {
        sourceIsPcm_ = true;
        converting_ = false;
        convertedFormat_.reset();
        displayCapacity_ = bufferBytes;
        copyBuffer_ = GlobalAllocMem(static_cast<std::size_t>(bufferBytes));
        data_ = copyBuffer_.data();
    } else {
        sourceIsPcm_ = false;
        converting_ = false;
        convertedFormat_.reset();
        if (autoConvert_) {
            WaveFormatEx suggestion{};
            ACMSuggestPCMFormat(source, suggestion);
            convertedFormat_ = wioCopyWaveFormat(&suggestion);
            copyBuffer_ = GlobalAllocMem(static_cast<std::size_t>(bufferBytes));
            chain_ = ACMCreateChain(source, convertedFormat_.get(), copyBuffer_.data(), bufferBytes, true);
            if (chain_) {
                converting_ = true;
                data_ = chain_->outputBuffer;
                displayCapacity_ = chain_->outputSize;
            } else {
                GlobalFreeMem(copyBuffer_);
                convertedFormat_.reset();
                displayCapacity_ = 0;
            }
        }
    }
    levelsDue_ = false;
    dataBytes_ = 0;
    if ((!sourceIsPcm_ && !converting_) || data_ == nullptr)
        return;
    UpdateMaxSpeed();
    running_ = true;
    SetDisplayFormat();
    if (enabled_ && realTime_)
        postStart();
}

void MMConnector::fillSilence() {
    const std::lock_guard lock(lock_);
    if (data_ != nullptr && (sourceIsPcm_ || converting_))
        FillBytes(data_, displayCapacity_, silence_);
}

void MMConnector::Paused() {
    if (!designing() && Input() != nullptr && running_ && !paused_) {
        {
            const std::lock_guard lock(lock_);
            paused_ = true;
        }
        fillSilence();
        if (realTime_)
            SetPauseTimer(true);
    }
    MMDSPComponent::Paused();
}

void MMConnector::Restarted() {
    if (!designing() && Input() != nullptr && paused_) {
        {
            const std::lock_guard lock(lock_);
            paused_ = false;
        }
        if (realTime_)
            SetPauseTimer(false);
    }
    MMDSPComponent::Restarted();
}

void MMConnector::Resetting() {
    if (!designing() && Input() != nullptr && running_) {
        fillSilence();
        // The buffers after a reset do not go on from those before it.
        const std::lock_guard lock(lock_);
        ACMResetChain(chain_.get());
    }
    MMDSPComponent::Resetting();
}

void MMConnector::Stopped() {
    if (running_) {
        endRun();
        if (refreshOnStop_)
            resetLinks();
    }
    MMDSPComponent::Stopped();
}

// Also when the connector has lost its Input meanwhile, so that nothing of a start outlives it.
void MMConnector::endRun() {
    running_ = false;
    triggering_ = false;
    countOut();
    pauseTimer_.stop();
    const std::lock_guard lock(lock_);
    paused_ = false;
    levelsDue_ = false;
    ACMFreeChain(chain_);
    convertedFormat_.reset();
    converting_ = false;
    data_ = nullptr;
    dataBytes_ = 0;
    GlobalFreeMem(copyBuffer_);
}

// ---- the pause timer

void MMConnector::SetPauseTimer(bool on) {
    pauseTimer_.stop();
    {
        const std::lock_guard lock(lock_);
        levelsDue_ = false;
    }
    if (!on)
        return;
    const WaveFormatEx* source = PWaveFormat();
    int32_t periodMs = 0;
    if (source != nullptr && source->nAvgBytesPerSec > 0) {
        periodMs = wioBytesToMs(*source, BufferSize());
    } else if (const int64_t rate = bytesPerSecond(*displayFormat()); rate > 0) {
        // A record without a byte rate: the data area tells how long a buffer lasts.
        periodMs = static_cast<int32_t>(int64_t{displayCapacity_} * 1000 / rate);
    }
    if (!pauseTimer_.start(periodMs, [this] { PauseTimerCallback(); }))
        throw EOutOfResources("Not enough timers available");
}

void MMConnector::PauseTimerCallback() {
    std::unique_lock lock(lock_, std::defer_lock);
    // The main thread may hold the lock while it stops this timer.
    while (!lock.try_lock_for(std::chrono::milliseconds(1))) {
        if (pauseTimer_.stopRequested())
            return;
    }
    if (!paused_)
        return;
    arrivalUs_ = QueryMicroseconds();
    levelPosition_ = 0;
    levelsDue_ = levelLinked();
}

// ---- buffers and refreshes

void MMConnector::BufferReady(WaveHdr* header) {
    WaveHdr* taken = header;
    if (synchronize_ && header != nullptr) {
        // The buffer heard now is the one the device plays after the finished one. One the device has
        // handed back already is heard no more (at the end of the data it holds what was heard
        // long ago), so nothing is taken then.
        MMWaveHdr* playing = asMMWaveHdr(header)->nowPlaying;
        if (playing != nullptr)
            taken = (playing->wh.dwFlags & WHDR_DONE) != 0 ? nullptr : &playing->wh;
    }
    TakeBuffer(taken);
    MMDSPComponent::BufferReady(header);
}

void MMConnector::BufferLoad(WaveHdr* header, bool& moreBuffers) {
    MMDSPComponent::BufferLoad(header, moreBuffers);
    TakeBuffer(header);
}

void MMConnector::TakeBuffer(WaveHdr* header) {
    if (!running_ || Input() == nullptr || !enabled_ || paused_ || (!sourceIsPcm_ && !chain_) ||
        header == nullptr)
        return;
    // The piece heard until now has been heard to its end once the next one plays: what is left of
    // it is shown before the new one takes its place.
    const bool paced = realTime_ && refreshedByLoop();
    if (paced)
        passAtArrival(true);
    const int64_t arrivalUs = QueryMicroseconds();
    {
        const std::lock_guard lock(lock_);
        dataBytes_ = IntMin(static_cast<int32_t>(std::min<uint32_t>(header->dwBytesRecorded, INT32_MAX)),
                            static_cast<int32_t>(copyBuffer_.size()));
        MoveMem(header->lpData, copyBuffer_.data(), dataBytes_);
        if (converting_) {
            dataBytes_ = ACMConvertChain(chain_.get(), dataBytes_);
            if (dataBytes_ <= 0)
                return;
        }
        arrivalUs_ = arrivalUs;
        levelPosition_ = 0;
        levelsDue_ = levelLinked();
    }
    if (!realTime_ && autoTrigger_) {
        RefreshDisplays();
    } else if (paced) {
        // The first chunk is due at once: it is shown where the buffer arrives, between two passes.
        passAtArrival(false);
    }
}

// A display that fails here fails as in a pass of the loop: the error is shown and the loop stops
// until the next start, while the wave output plays on.
void MMConnector::passAtArrival(bool all) {
    try {
        refreshWhatIsDue(all);
    } catch (const std::exception& failure) {
        stopLoop();
        chainShowError(failure.what());
    } catch (...) {
        stopLoop();
        chainShowError(MMLoadStr(msgUnknown));
    }
}

void MMConnector::RefreshDisplays() {
    refresh(true);
    endShows();
}

bool MMConnector::refresh(bool timed) {
    if (!enabled_ || data_ == nullptr || !(triggering_ || (!realTime_ && running_)))
        return false;
    if (OnTrigger)
        OnTrigger(*this);
    const std::lock_guard lock(lock_);
    if (data_ == nullptr || !levelsDue_ || !levelLinked())
        return false;
    const int32_t chunk = levelChunkBytes();
    if (synchronize_ && timed) {
        const int64_t rate = bytesPerSecond(*displayFormat());
        const int64_t dueUs = rate > 0 ? int64_t{levelPosition_} * 1000000 / rate : 0;
        if (QueryMicroseconds() - arrivalUs_ < dueUs)
            return false;
    }
    const int32_t shownAt = levelPosition_;
    levelPosition_ += chunk;
    if (chunk <= 0 || int64_t{shownAt} + chunk > dataBytes_) {
        levelsDue_ = false;
        return true;
    }
    const uint8_t* shown = data_ + shownAt;
    levelsShown_ = true;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] != nullptr)
            levels_[i]->showData(shown);
        // A display's handler may have stopped the connector and freed the data.
        if (data_ == nullptr)
            return true;
    }
    return true;
}

void MMConnector::Trigger() {
    if (!onMainThread()) {
        // Off the main thread only one message is posted; the refresh and its checks run there.
        int32_t none = 0;
        if (pendingTriggers_.compare_exchange_strong(none, 1) && registered_)
            shared().window->post(MM_CONNECTOR_TRIGGER, id_);
        return;
    }
    if (!enabled_ || autoTrigger_ || pendingTriggers_ != 0 || !(triggering_ || (!realTime_ && running_)))
        return;
    RefreshDisplays();
}

} // namespace cantrevo

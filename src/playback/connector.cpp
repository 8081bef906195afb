#include "playback/connector.h"

#include "audio/object.h"
#include "audio/wave_io.h"
#include "platform/message_loop.h"
#include "platform/sound_device.h"
#include "playback/wave_out.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

namespace cantrevo {

namespace {

constexpr int kMaxSpeed = 5000;
// The shortest time between two passes of the refresh loop.
constexpr int64_t kPassSpacingUs = 12000;

// The messages of the hidden window, each naming the connector it is for by its registration number
// (0 for none), so that a message for a connector gone since finds none.
constexpr int MM_CONNECTOR_START = 0xB1F5;
constexpr int MM_CONNECTOR_TRIGGER = 0xB1F6;
constexpr int MM_CONNECTOR_TICK = 0xB1F7;

QEvent::Type messageType(int message) {
    static const auto start = static_cast<QEvent::Type>(QEvent::registerEventType(MM_CONNECTOR_START));
    static const auto trigger = static_cast<QEvent::Type>(QEvent::registerEventType(MM_CONNECTOR_TRIGGER));
    static const auto tick = static_cast<QEvent::Type>(QEvent::registerEventType(MM_CONNECTOR_TICK));
    return message == MM_CONNECTOR_START ? start : message == MM_CONNECTOR_TRIGGER ? trigger : tick;
}

class ConnectorMessage : public QEvent {
public:
    ConnectorMessage(int message, uint64_t connector) : QEvent(messageType(message)), connector(connector) {}
    const uint64_t connector;
};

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

// The loop is in exactly one of these states: at most one pass is ever queued or waited for.
enum class LoopState {
    stopped,
    queued,  // a tick message is posted
    ticking, // a pass is under way
    armed,   // the due timer waits for the next chunk that is due
    dormant, // nothing is due; the next buffer or pause tick wakes the loop
};

} // namespace

// The hidden window all connectors share; it lives on the main thread.
class MMConnector::Window : public QObject {
public:
    Window() {
        setObjectName(QStringLiteral("TMMConnectorWindow"));
        dueTimer_.setSingleShot(true);
        dueTimer_.setTimerType(Qt::PreciseTimer);
        connect(&dueTimer_, &QTimer::timeout, this, [] { handleMessage(MM_CONNECTOR_TICK, 0); });
    }

    // Any thread.
    void post(int message, uint64_t connector) {
        QCoreApplication::postEvent(this, new ConnectorMessage(message, connector));
    }
    QTimer& dueTimer() { return dueTimer_; }

protected:
    bool event(QEvent* event) override {
        for (int message : {MM_CONNECTOR_START, MM_CONNECTOR_TRIGGER, MM_CONNECTOR_TICK}) {
            if (event->type() == messageType(message)) {
                handleMessage(message, static_cast<ConnectorMessage*>(event)->connector);
                return true;
            }
        }
        return QObject::event(event);
    }

private:
    static void handleMessage(int message, uint64_t connector);

    QTimer dueTimer_;
};

struct MMConnector::Shared {
    std::vector<MMConnector*> registry;
    std::unique_ptr<Window> window;
    // Messages of the window being handled; the window is not deleted under them.
    int windowBusy = 0;
    // Connectors whose refresh loop runs: triggering with AutoTrigger.
    int countedTotal = 0;
    int maxSpeed = 0;
    bool enterIdle = false;
    LoopState loop = LoopState::stopped;
    int64_t lastPassUs = 0;
    // Set while the loop is dormant; whoever clears it (the main thread, or a pause timer that made
    // something due) starts the next pass. The pause timers read only this and the window.
    std::atomic<bool> dormant = false;
};

MMConnector::Shared& MMConnector::shared() {
    static Shared state;
    return state;
}

void MMConnector::Window::handleMessage(int message, uint64_t connector) {
    Shared& s = shared();
    ++s.windowBusy;
    try {
        if (message == MM_CONNECTOR_START)
            handleStart(connector);
        else if (message == MM_CONNECTOR_TRIGGER)
            handleTrigger(connector);
        else if (s.loop == LoopState::queued || s.loop == LoopState::armed || s.loop == LoopState::dormant)
            runTick();
    } catch (const std::exception& failure) {
        if (message == MM_CONNECTOR_TICK)
            s.loop = LoopState::stopped;
        chainShowError(failure.what());
    } catch (...) {
        if (message == MM_CONNECTOR_TICK)
            s.loop = LoopState::stopped;
        chainShowError(MMLoadStr(6));
    }
    --s.windowBusy;
}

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

// ---- registry and hidden window

void MMConnector::RegisterConnector() {
    if (registered_)
        return;
    Shared& s = shared();
    if (s.registry.empty())
        s.window = std::make_unique<Window>();
    s.registry.push_back(this);
    registered_ = true;
    UpdateMaxSpeed();
}

void MMConnector::UnregisterConnector() {
    if (!registered_)
        return;
    Shared& s = shared();
    s.registry.erase(std::remove(s.registry.begin(), s.registry.end(), this), s.registry.end());
    registered_ = false;
    if (!s.registry.empty())
        return;
    // The last connector takes the window, and the messages still queued for it, with it.
    if (s.windowBusy > 0)
        s.window.release()->deleteLater();
    else
        s.window.reset();
    s.loop = LoopState::stopped;
    s.dormant = false;
}

void MMConnector::UpdateMaxSpeed() {
    Shared& s = shared();
    s.maxSpeed = 0;
    for (const MMConnector* connector : s.registry)
        s.maxSpeed = std::max(s.maxSpeed, connector->speed_);
}

MMConnector* MMConnector::registered(uint64_t id) {
    for (MMConnector* connector : shared().registry) {
        if (connector->id_ == id)
            return connector;
    }
    return nullptr;
}

QObject* MMConnector::connectorWindow() {
    return shared().window.get();
}

bool MMConnector::refreshLoopRunning() {
    return shared().loop != LoopState::stopped;
}

bool MMConnector::EnterIdle() {
    return shared().enterIdle;
}

void MMConnector::setEnterIdle(bool enterIdle) {
    shared().enterIdle = enterIdle;
}

void MMConnector::ChangeDesigning(bool value) {
    if (value && !designing()) {
        Stopped();
        UnregisterConnector();
    }
    MMDSPComponent::ChangeDesigning(value);
    if (!value)
        RegisterConnector();
}

void MMConnector::postStart() {
    if (registered_)
        shared().window->post(MM_CONNECTOR_START, id_);
}

void MMConnector::handleStart(uint64_t id) {
    MMConnector* connector = registered(id);
    if (connector == nullptr || connector->Input() == nullptr || !connector->running_)
        return;
    connector->pendingTriggers_ = 0;
    connector->triggering_ = true;
    if (!connector->autoTrigger_)
        return;
    // A connector is counted once, however many starts were posted for it.
    if (!connector->counted_) {
        connector->counted_ = true;
        ++shared().countedTotal;
    }
    startLoop();
}

void MMConnector::handleTrigger(uint64_t id) {
    MMConnector* connector = registered(id);
    if (connector == nullptr)
        return;
    if (connector->Input() != nullptr && connector->enabled_ && !connector->autoTrigger_ &&
        (connector->triggering_ || (!connector->realTime_ && connector->running_)))
        connector->RefreshDisplays();
    --connector->pendingTriggers_;
}

// ---- the refresh loop

void MMConnector::startLoop() {
    Shared& s = shared();
    if (s.loop == LoopState::stopped) {
        s.loop = LoopState::queued;
        s.window->post(MM_CONNECTOR_TICK, 0);
        return;
    }
    rescheduleLoop();
}

void MMConnector::rescheduleLoop() {
    Shared& s = shared();
    if (s.loop == LoopState::armed) {
        s.window->dueTimer().stop();
        scheduleNextTick();
    } else if (s.loop == LoopState::dormant) {
        // When a pause timer got there first, its tick is on the way.
        if (s.dormant.exchange(false))
            scheduleNextTick();
        else
            s.loop = LoopState::queued;
    }
}

void MMConnector::wakeLoopFromTimer() {
    Shared& s = shared();
    if (s.dormant.exchange(false))
        s.window->post(MM_CONNECTOR_TICK, 0);
}

void MMConnector::runTick() {
    Shared& s = shared();
    s.loop = LoopState::ticking;
    ConnectorTick();
    if (s.countedTotal <= 0 || applicationClosingDown() || s.registry.empty()) {
        s.loop = LoopState::stopped;
        return;
    }
    if (s.enterIdle)
        QCoreApplication::processEvents();
    if (s.registry.empty()) {
        s.loop = LoopState::stopped;
        return;
    }
    scheduleNextTick();
}

void MMConnector::ConnectorTick() {
    Shared& s = shared();
    // Returning to the event loop between two passes is the first round of event handling; a lower
    // Speed adds the others here.
    for (int round = 0; round < kMaxSpeed - s.maxSpeed; ++round)
        QCoreApplication::processEvents();
    if (s.countedTotal <= 0 || applicationClosingDown() || s.registry.empty())
        return;
    s.lastPassUs = QueryMicroseconds();
    // Indexed, as a display's handler may change the registry.
    for (std::size_t i = 0; i < s.registry.size(); ++i) {
        if (s.registry[i]->refreshedByLoop())
            s.registry[i]->refreshWhatIsDue(false);
    }
}

bool MMConnector::refreshedByLoop() const {
    return autoTrigger_ && enabled_ && triggering_;
}

void MMConnector::refreshWhatIsDue(bool all) {
    int64_t dueUs = 0;
    // A display's handler may stop the connector on the way.
    while (refreshedByLoop() && nextDue(dueUs) && (all || dueUs <= QueryMicroseconds()) && refresh(!all)) {
    }
}

// Instead of yielding a millisecond and passing again whether or not anything is due, the loop waits
// for the next chunk that is due, and with none for a buffer or a pause tick to wake it. Passes are
// at least kPassSpacingUs apart, each showing, one after the other, the chunks that have come due
// since the last: a meter shows nothing finer than that, and every pass wakes the whole program.
void MMConnector::scheduleNextTick() {
    Shared& s = shared();
    int64_t dueUs = 0;
    if (!earliestDue(dueUs)) {
        s.loop = LoopState::dormant;
        s.dormant = true;
        // A pause timer may have made something due after the look above.
        if (!earliestDue(dueUs))
            return;
        if (!s.dormant.exchange(false)) {
            s.loop = LoopState::queued;
            return;
        }
    }
    const int64_t spacedUs = s.lastPassUs + kPassSpacingUs;
    const int64_t waitUs = std::max(dueUs, spacedUs) - QueryMicroseconds();
    if (waitUs <= 0) {
        s.loop = LoopState::queued;
        s.window->post(MM_CONNECTOR_TICK, 0);
        return;
    }
    s.loop = LoopState::armed;
    // A pass must not come before the chunk it is for (it would find nothing and wait again), so a
    // wait for a chunk is rounded up; one that only keeps passes apart is rounded down.
    const int64_t waitMs = dueUs > spacedUs ? (waitUs + 999) / 1000 : waitUs / 1000;
    s.window->dueTimer().start(static_cast<int>(waitMs));
}

bool MMConnector::earliestDue(int64_t& dueUs) {
    bool any = false;
    for (MMConnector* connector : shared().registry) {
        int64_t connectorDueUs = 0;
        if (!connector->refreshedByLoop() || !connector->nextDue(connectorDueUs))
            continue;
        dueUs = any ? std::min(dueUs, connectorDueUs) : connectorDueUs;
        any = true;
    }
    return any;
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

void MMConnector::countOut() {
    if (!counted_)
        return;
    counted_ = false;
    if (--shared().countedTotal <= 0)
        stopLoop();
}

void MMConnector::stopLoop() {
    Shared& s = shared();
    if (s.loop == LoopState::armed)
        s.window->dueTimer().stop();
    // A tick a pause timer may have posted meanwhile finds the loop stopped.
    s.dormant = false;
    if (s.loop != LoopState::ticking)
        s.loop = LoopState::stopped;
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
        throw EMMConnectorError(MMLoadStr(60));
    realTime_ = realTime;
}

void MMConnector::setSpeed(int speed) {
    if (speed == speed_)
        return;
    speed_ = IntClamp(speed, 1, kMaxSpeed);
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
            chunk = IntMax(chunk, display->BytesPerShow());
    }
    return chunk;
}

void MMConnector::resetLinks() {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] != nullptr)
            levels_[i]->ResetDisplay();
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
            levels_[i]->SetPCMFormat(record);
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
    if (!designing() && Input() != nullptr && running_)
        fillSilence();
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
    lock.unlock();
    wakeLoopFromTimer();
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
        // The first chunk is due at once: this is a pass of the loop, made where the buffer arrives.
        passAtArrival(false);
        shared().lastPassUs = arrivalUs;
        rescheduleLoop();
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
        chainShowError(MMLoadStr(6));
    }
}

void MMConnector::RefreshDisplays() {
    refresh(true);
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
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] != nullptr)
            levels_[i]->ShowData(shown);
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

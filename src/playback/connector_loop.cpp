// The registry of connectors, the hidden window they share and the refresh loop that paces them.
#include "audio/object.h"
#include "platform/events/message_loop.h"
#include "playback/connector_loop_p.h"

#include <algorithm>
#include <exception>

#include <QCoreApplication>
#include <QEvent>

namespace cantrevo {

namespace {

// The shortest time between two passes of the refresh loop.
constexpr int64_t kPassSpacingUs = 12000;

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

} // namespace

MMConnector::Window::Window() {
    setObjectName(QStringLiteral("TMMConnectorWindow"));
    dueTimer_.setSingleShot(true);
    dueTimer_.setTimerType(Qt::PreciseTimer);
    connect(&dueTimer_, &QTimer::timeout, this, [] { handleMessage(MM_CONNECTOR_TICK, 0); });
}

void MMConnector::Window::post(int message, uint64_t connector) {
    QCoreApplication::postEvent(this, new ConnectorMessage(message, connector));
}

bool MMConnector::Window::event(QEvent* event) {
    for (int message : {MM_CONNECTOR_START, MM_CONNECTOR_TRIGGER, MM_CONNECTOR_TICK}) {
        if (event->type() == messageType(message)) {
            handleMessage(message, static_cast<ConnectorMessage*>(event)->connector);
            return true;
        }
    }
    return QObject::event(event);
}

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
        else if (s.loop == ConnectorLoop::queued || s.loop == ConnectorLoop::armed ||
                 s.loop == ConnectorLoop::dormant)
            runTick();
    } catch (const std::exception& failure) {
        if (message == MM_CONNECTOR_TICK)
            s.loop = ConnectorLoop::stopped;
        chainShowError(failure.what());
    } catch (...) {
        if (message == MM_CONNECTOR_TICK)
            s.loop = ConnectorLoop::stopped;
        chainShowError(MMLoadStr(msgUnknown));
    }
    --s.windowBusy;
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
    s.loop = ConnectorLoop::stopped;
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
    return shared().loop != ConnectorLoop::stopped;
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
    if (s.loop == ConnectorLoop::stopped) {
        s.loop = ConnectorLoop::queued;
        s.window->post(MM_CONNECTOR_TICK, 0);
        return;
    }
    rescheduleLoop();
}

void MMConnector::rescheduleLoop() {
    Shared& s = shared();
    if (s.loop == ConnectorLoop::armed) {
        s.window->dueTimer().stop();
        scheduleNextTick();
    } else if (s.loop == ConnectorLoop::dormant) {
        // When a pause timer got there first, its tick is on the way.
        if (s.dormant.exchange(false))
            scheduleNextTick();
        else
            s.loop = ConnectorLoop::queued;
    }
}

void MMConnector::wakeLoopFromTimer() {
    Shared& s = shared();
    if (s.dormant.exchange(false))
        s.window->post(MM_CONNECTOR_TICK, 0);
}

void MMConnector::runTick() {
    Shared& s = shared();
    s.loop = ConnectorLoop::ticking;
    ConnectorTick();
    if (s.countedTotal <= 0 || applicationClosingDown() || s.registry.empty()) {
        s.loop = ConnectorLoop::stopped;
        return;
    }
    if (s.enterIdle)
        QCoreApplication::processEvents();
    if (s.registry.empty()) {
        s.loop = ConnectorLoop::stopped;
        return;
    }
    scheduleNextTick();
}

void MMConnector::ConnectorTick() {
    Shared& s = shared();
    // Returning to the event loop between two passes is the first round of event handling; a lower
    // Speed adds the others here.
    for (int round = 0; round < kMaxConnectorSpeed - s.maxSpeed; ++round)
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

// Instead of yielding a millisecond and passing again whether or not anything is due, the loop waits
// for the next chunk that is due, and with none for a buffer or a pause tick to wake it. Passes are
// at least kPassSpacingUs apart, each showing, one after the other, the chunks that have come due
// since the last: a meter shows nothing finer than that, and every pass wakes the whole program.
void MMConnector::scheduleNextTick() {
    Shared& s = shared();
    int64_t dueUs = 0;
    if (!earliestDue(dueUs)) {
        s.loop = ConnectorLoop::dormant;
        s.dormant = true;
        // A pause timer may have made something due after the look above.
        if (!earliestDue(dueUs))
            return;
        if (!s.dormant.exchange(false)) {
            s.loop = ConnectorLoop::queued;
            return;
        }
    }
    const int64_t spacedUs = s.lastPassUs + kPassSpacingUs;
    const int64_t waitUs = std::max(dueUs, spacedUs) - QueryMicroseconds();
    if (waitUs <= 0) {
        s.loop = ConnectorLoop::queued;
        s.window->post(MM_CONNECTOR_TICK, 0);
        return;
    }
    s.loop = ConnectorLoop::armed;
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

void MMConnector::countOut() {
    if (!counted_)
        return;
    counted_ = false;
    if (--shared().countedTotal <= 0)
        stopLoop();
}

void MMConnector::stopLoop() {
    Shared& s = shared();
    if (s.loop == ConnectorLoop::armed)
        s.window->dueTimer().stop();
    // A tick a pause timer may have posted meanwhile finds the loop stopped.
    s.dormant = false;
    if (s.loop != ConnectorLoop::ticking)
        s.loop = ConnectorLoop::stopped;
}

} // namespace cantrevo

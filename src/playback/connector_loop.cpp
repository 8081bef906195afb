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

// The time between two passes of the refresh loop. Each pass shows, one after the other, the chunks
// that have come due since the last: a meter shows nothing finer than that, and every pass wakes the
// whole program.
constexpr int kPassPeriodMs = 12;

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

MMConnector::Window::Window() : passTimer_(this) {
    setObjectName(QStringLiteral("TMMConnectorWindow"));
    passTimer_.setTimerType(Qt::PreciseTimer);
    passTimer_.setInterval(kPassPeriodMs);
    connect(&passTimer_, &QTimer::timeout, this, [] { handleMessage(MM_CONNECTOR_TICK, 0); });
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
        else if (s.loopRunning && !s.passing)
            runTick();
    } catch (const std::exception& failure) {
        if (message == MM_CONNECTOR_TICK)
            endFailedPass();
        chainShowError(failure.what());
    } catch (...) {
        if (message == MM_CONNECTOR_TICK)
            endFailedPass();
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
    stopLoop();
    if (s.windowBusy > 0)
        s.window.release()->deleteLater();
    else
        s.window.reset();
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
    return shared().loopRunning;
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

// The loop keeps its timer running from its start to its end; a connector that starts while it runs
// is in the next pass.
void MMConnector::startLoop() {
    Shared& s = shared();
    if (s.loopRunning)
        return;
    s.loopRunning = true;
    s.window->passTimer().start();
    // The first pass comes at once.
    s.window->post(MM_CONNECTOR_TICK, 0);
}

void MMConnector::runTick() {
    Shared& s = shared();
    s.passing = true;
    ConnectorTick();
    if (s.loopRunning && (s.countedTotal <= 0 || applicationClosingDown() || s.registry.empty()))
        stopLoop();
    if (s.loopRunning && s.enterIdle)
        QCoreApplication::processEvents();
    s.passing = false;
}

void MMConnector::endFailedPass() {
    shared().passing = false;
    stopLoop();
}

void MMConnector::ConnectorTick() {
    Shared& s = shared();
    // Returning to the event loop between two passes is the first round of event handling; a lower
    // Speed adds the others here.
    for (int round = 0; round < kMaxConnectorSpeed - s.maxSpeed; ++round)
        QCoreApplication::processEvents();
    if (s.countedTotal <= 0 || applicationClosingDown() || s.registry.empty())
        return;
    // Indexed, as a display's handler may change the registry.
    for (std::size_t i = 0; i < s.registry.size(); ++i) {
        if (s.registry[i]->refreshedByLoop())
            s.registry[i]->refreshWhatIsDue(false);
    }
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
    if (s.window)
        s.window->passTimer().stop();
    // A tick still queued finds the loop stopped.
    s.loopRunning = false;
}

} // namespace cantrevo

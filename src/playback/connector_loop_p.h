#pragma once
// Private to the connector: the hidden window all connectors share, the numbers of its messages and
// the state of the refresh loop. Main thread only, except where a member says otherwise.

#include "playback/connector.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <QObject>
#include <QTimer>

namespace cantrevo {

constexpr int kMaxConnectorSpeed = 5000;

// The messages of the hidden window, each naming the connector it is for by its registration number
// (0 for none), so that a message for a connector gone since finds none.
constexpr int MM_CONNECTOR_START = 0xB1F5;
constexpr int MM_CONNECTOR_TRIGGER = 0xB1F6;
constexpr int MM_CONNECTOR_TICK = 0xB1F7;

// The hidden window all connectors share; it lives on the main thread.
class MMConnector::Window : public QObject {
public:
    Window();

    // Any thread.
    void post(int message, uint64_t connector);
    QTimer& passTimer() { return passTimer_; }

protected:
    bool event(QEvent* event) override;

private:
    static void handleMessage(int message, uint64_t connector);

    // Runs while the refresh loop does; each timeout is a pass.
    QTimer passTimer_;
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
    bool loopRunning = false;
    // A pass is under way; a tick that comes meanwhile (from the events a pass handles) is dropped.
    bool passing = false;
};

} // namespace cantrevo

#include "platform/events/message_loop.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace cantrevo {

namespace {

// Set when the application's event loop is asked to quit; a nested wait then ends at once.
bool quitRequested = false;

void watchForQuit() {
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { quitRequested = true; });
}

} // namespace

bool applicationClosingDown() {
    return QCoreApplication::closingDown() || quitRequested;
}

void waitProcessingEvents(int ms) {
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    watchForQuit();
    if (applicationClosingDown())
        return;
    // A nested loop with a deadline: it sleeps until an event arrives, handles it, and ends when
    // the deadline passes. QCoreApplication::exit() also ends every nested loop of the thread.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    loop.exec();
}

void processPendingEvents() {
    if (!QCoreApplication::instance())
        return;
    watchForQuit();
    if (applicationClosingDown())
        return;
    QCoreApplication::processEvents();
}

} // namespace cantrevo

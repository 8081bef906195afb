/*
 * Wraps each posted message in a custom Qt event and queues it on the window; Qt later calls event
 * on the window's thread, which unwraps the message and runs the stored procedure.
 */
#include "platform/events/hidden_window.h"

#include <QCoreApplication>
#include <QEvent>

namespace cantrevo {

namespace {

class WindowMessageEvent : public QEvent {
public:
    explicit WindowMessageEvent(const WindowMessage& message) : QEvent(type()), message(message) {}

    // Registered once, at first use; initialising a local static is thread-safe, so concurrent
    // first posts share one type.
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    const WindowMessage message;
};

} // namespace

HiddenWindow::HiddenWindow(WindowProc proc) : proc_(std::move(proc)) {}

void HiddenWindow::post(const WindowMessage& message) {
    // Posted events of one priority reach one receiver in the order they were posted.
    QCoreApplication::postEvent(this, new WindowMessageEvent(message));
}

bool HiddenWindow::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::type())
        return QObject::event(event);
    if (proc_)
        proc_(static_cast<WindowMessageEvent*>(event)->message);
    return true;
}

} // namespace cantrevo

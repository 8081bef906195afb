#pragma once
// A hidden window of our own: a QObject that receives messages posted from any thread and hands
// them, one at a time and in the order posted, to its window procedure on the thread it lives on.
// post() is safe from any thread; the window must outlive every thread that may still post to it.

#include <cstdint>
#include <functional>

#include <QObject>

namespace cantrevo {

// One message: its number and two parameters whose meaning the number decides.
struct WindowMessage {
    uint32_t message = 0;
    uint64_t param1 = 0;
    uintptr_t param2 = 0;
};

class HiddenWindow : public QObject {
public:
    using WindowProc = std::function<void(const WindowMessage&)>;

    // The window lives on the creating thread; proc runs there for every message. The procedure
    // must not let an exception escape (it would leave the event loop).
    explicit HiddenWindow(WindowProc proc);

    // Queues a message for the window procedure. Any thread.
    void post(const WindowMessage& message);

protected:
    bool event(QEvent* event) override;

private:
    WindowProc proc_;
};

} // namespace cantrevo

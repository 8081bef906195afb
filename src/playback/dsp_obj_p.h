#pragma once
// Private to the chain base: hands a method from a chain thread to the main thread.
// runAndWait is called on a chain thread; the method runs on the main thread meanwhile.

#include <functional>
#include <mutex>

#include <QCoreApplication>
#include <QObject>

namespace cantrevo {

// Runs a method handed over by a chain thread on the main thread and lets the chain thread wait for
// it. It calls its slot by name, so nothing is allocated for the hand-over.
class MainThreadRunner : public QObject {
    Q_OBJECT
public:
    MainThreadRunner() { moveToThread(QCoreApplication::instance()->thread()); }

    void runAndWait(const std::function<void()>& method) {
        const std::lock_guard<std::mutex> guard(lock_);
        method_ = &method;
        QMetaObject::invokeMethod(this, "run", Qt::BlockingQueuedConnection);
        method_ = nullptr;
    }

private slots:
    void run() { (*method_)(); }

private:
    std::mutex lock_;
    const std::function<void()>* method_ = nullptr;
};

} // namespace cantrevo

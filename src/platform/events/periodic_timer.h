#pragma once
// A periodic timer on a thread of its own, for work that must go on while the main thread is busy.
// start, stop and the destructor belong to the thread that owns the timer; the callback runs on the
// timer's thread and never after stop has returned. stopRequested is safe from any thread.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace cantrevo {

// No timer (or other system resource) could be had.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PeriodicTimer {
public:
    PeriodicTimer() = default;
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;
    ~PeriodicTimer() { stop(); }

    // Calls callback every periodMs milliseconds (at least 1), the first time one period from now,
    // until stop. A running timer is stopped first. False when no thread could be made.
    bool start(int periodMs, std::function<void()> callback);
    // Ends the timer and waits for its thread; a callback under way finishes first, so a callback
    // that waits for something the caller holds should give up once stopRequested says so.
    void stop();

    bool running() const { return thread_.joinable(); }
    bool stopRequested() const { return stopRequested_.load(); }

private:
    void run(int periodMs, const std::function<void()>& callback);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopRequested_ = false;
};

} // namespace cantrevo

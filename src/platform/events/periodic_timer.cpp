#include "platform/events/periodic_timer.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace cantrevo {

bool PeriodicTimer::start(int periodMs, std::function<void()> callback) {
    stop();
    stopRequested_ = false;
    try {
        thread_ = std::thread([this, periodMs = std::max(periodMs, 1), callback = std::move(callback)] {
            run(periodMs, callback);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PeriodicTimer::stop() {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PeriodicTimer::run(int periodMs, const std::function<void()>& callback) {
    const auto period = std::chrono::milliseconds(periodMs);
    // Due times follow from the start, so that the period does not drift with the callback's time.
    auto due = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, due, [this] { return stopRequested_.load(); })) {
        lock.unlock();
        callback();
        lock.lock();
        due += period;
        // After a stall (a suspended machine) the timer goes on from now instead of firing to catch up.
        const auto now = std::chrono::steady_clock::now();
        if (due < now)
            due = now + period;
    }
}

} // namespace cantrevo

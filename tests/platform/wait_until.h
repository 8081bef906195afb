#pragma once
// Waiting for a condition while this thread's events are handled, within a time limit: what the
// sound tests and their sound server wait with.

#include "platform/events/message_loop.h"

#include <chrono>
#include <functional>

namespace cantrevo::test {

using Clock = std::chrono::steady_clock;

// Handles events until done() holds or limitMs have passed; true when done() holds.
inline bool waitUntil(const std::function<bool()>& done, int limitMs) {
    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() >= limit)
            return false;
        waitProcessingEvents(2);
    }
    return true;
}

} // namespace cantrevo::test

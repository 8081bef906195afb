/*
 * Checks that messages posted to a HiddenWindow, from its own or another thread, wait until the
 * event loop runs and then reach the handler on the window's thread. Both tests post first and
 * only then run waitProcessingEvents, so they can tell queued from handled.
 */
#include "platform/events/hidden_window.h"
#include "platform/events/message_loop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace cantrevo {
namespace {

TEST(HiddenWindow, DeliversMessagesFromAnyThreadOnItsOwnInTheOrderPosted) {
    struct Received {
        WindowMessage message;
        std::thread::id thread;
    };
    std::vector<Received> received;
    HiddenWindow window([&](const WindowMessage& m) { received.push_back({m, std::this_thread::get_id()}); });

    constexpr uint64_t perPoster = 500;
    std::thread other([&] {
        for (uint64_t i = 0; i < perPoster; ++i)
            window.post({1, i, 0});
    });
    for (uint64_t i = 0; i < perPoster; ++i)
        window.post({2, i, static_cast<uintptr_t>(i * 3)});
    other.join();
    EXPECT_TRUE(received.empty()) << "nothing runs outside the event loop";
    waitProcessingEvents(50);

    ASSERT_EQ(received.size(), 2 * perPoster);
    // One counter per message number, since only the order within each posting thread is fixed;
    // the two streams may interleave freely.
    uint64_t next[3] = {};
    for (const Received& r : received) {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        ASSERT_TRUE(r.message.message == 1 || r.message.message == 2);
        EXPECT_EQ(r.message.param1, next[r.message.message]++);
        if (r.message.message == 2) {
            EXPECT_EQ(r.message.param2, r.message.param1 * 3);
        }
    }
}

TEST(HiddenWindow, DropsWhatIsStillQueuedWhenDestroyed) {
    int handled = 0;
    {
        HiddenWindow window([&](const WindowMessage&) { ++handled; });
        // The window dies before the event loop runs again, so its message is still queued.
        window.post({7, 0, 0});
    }
    waitProcessingEvents(20);
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace cantrevo

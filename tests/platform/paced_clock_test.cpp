// The play clock's arithmetic, at explicit times: 64-bit counts far past 2^32 bytes, rounding,
// running dry, pause and reset.
#include "platform/sound/sound_device_p.h"

#include <gtest/gtest.h>

namespace cantrevo {
namespace {

using namespace std::chrono_literals;

const SoundClock::time_point start{};

TEST(PlayClockArithmetic, FramesAndDurationsStayExactForLongRuns) {
    for (const uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 384000u}) {
        EXPECT_EQ(framesIn(10 * 24h, rate), uint64_t{10} * 24 * 3600 * rate) << rate;
        for (const uint64_t frames : {uint64_t{1}, uint64_t{rate - 1}, uint64_t{rate} * 3600 * 1000 + 7}) {
            const auto took = durationOf(frames, rate);
            // Rounded up: the frames are surely there at that time, and not one nanosecond earlier.
            EXPECT_EQ(framesIn(took, rate), frames) << rate << " " << frames;
            EXPECT_LT(framesIn(took - 1ns, rate), frames) << rate << " " << frames;
        }
    }
    EXPECT_EQ(framesIn(-5ms, 44100), 0u);
}

TEST(PlayClock, CountsBytesFarPastFourGigabytes) {
    // Eight channels of 32 bits at 384 kHz: 12 288 000 bytes a second.
    PacedClock clock(32, 384000, start);
    const uint64_t queued = uint64_t{1} << 44;
    clock.dataArrived(start, 0);
    const uint64_t hour = uint64_t{3600} * 384000 * 32;
    EXPECT_GT(hour, uint64_t{1} << 32);
    EXPECT_EQ(clock.played(start + 1h, queued), hour);
    EXPECT_EQ(clock.played(start + 25h, queued), 25 * hour);
    EXPECT_EQ(clock.reaching(25 * hour), start + 25h);
    EXPECT_EQ(clock.played(start + 1000h, 3 * hour), 3 * hour) << "never more than was queued";
}

TEST(PlayClock, RunsOnlyWhileItHasData) {
    PacedClock clock(4, 1000, start);
    clock.dataArrived(start + 10ms, 0);
    EXPECT_EQ(clock.played(start + 110ms, 400), 400u);
    EXPECT_EQ(clock.played(start + 60ms, 400), 200u);
    // Dry from 110 ms on; data that comes at 300 ms plays from then.
    clock.dataArrived(start + 300ms, 400);
    EXPECT_EQ(clock.played(start + 350ms, 800), 600u);
    // Data that comes while it plays changes nothing.
    clock.dataArrived(start + 350ms, 800);
    EXPECT_EQ(clock.played(start + 400ms, 1200), 800u);
}

TEST(PlayClock, PauseHoldsAndResumeGoesOn) {
    PacedClock clock(2, 1000, start);
    clock.dataArrived(start, 0);
    clock.pause(start + 30ms, 1000);
    EXPECT_FALSE(clock.running());
    EXPECT_EQ(clock.played(start + 500ms, 1000), 60u);
    clock.dataArrived(start + 600ms, 1000);
    clock.resume(start + 1000ms);
    EXPECT_EQ(clock.played(start + 1010ms, 1000), 80u);
    EXPECT_EQ(clock.reaching(100), start + 1020ms);
    clock.reset(start + 2000ms);
    EXPECT_EQ(clock.played(start + 2005ms, 1000), 10u);
}

} // namespace
} // namespace cantrevo

// The null and file devices in real time: notices, order, position against the wall clock,
// pause, restart, reset and close.
#include "platform/sound/sound_device_p.h"
#include "sound_test_support.h"

#include <gtest/gtest.h>
#include <mutex>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

namespace cantrevo::test {
namespace {

// 8000 Hz, mono, 16 bits: 16 bytes per millisecond.
constexpr uint32_t bytesPerMs = 16;
// One frame is 1 * 16 / 8 = 2 bytes, so 8000 frames a second make 16000 bytes a second, the same
// rate that bytesPerMs states by hand. Change the two together, or the expected positions no
// longer fit the buffer lengths.
const WaveFormatEx format = pcmFormat(8000, 1, 16);

// An empty or backward interval counts as 0 frames, so that the unsigned result cannot turn a
// negative span into a huge number.
uint64_t framesBetween(Clock::time_point from, Clock::time_point to) {
    return to > from ? framesIn(to - from, format.nSamplesPerSec) : 0;
}

class PacedDeviceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath("heard.wav").toStdString();
        // The choice has to be made before open(). For "file" the output goes into this test's own
        // temporary folder, while "null" is passed on as it is.
        chooseSoundDevice(GetParam() == "file" ? "file:" + path : GetParam());
    }

    // An ASSERT in a helper leaves only the helper, so a failed open is recorded but the calling
    // test runs on.
    void open() {
        ASSERT_EQ(device.open(format, log.notify()), SoundResult::Ok);
        ASSERT_NE(device.handle, 0u);
    }

    // The position must lie between the frames of the shortest and the longest run that the
    // times measured around the calls allow.
    void expectPositionBetween(uint64_t baseBytes, Clock::time_point runLatest,
                               Clock::time_point runEarliest) {
        // The position is read at some moment between these two clock readings. With base 0, a
        // write timed between 0 and 1 ms and a query between 41 and 42 ms, the run lasted at least
        // 40 and at most 42 ms, so 640 to 672 bytes are accepted.
        const auto before = Clock::now();
        const uint64_t bytes = device.positionBytes();
        const auto after = Clock::now();
        EXPECT_GE(bytes, baseBytes + framesBetween(runLatest, before) * format.nBlockAlign);
        EXPECT_LE(bytes, baseBytes + framesBetween(runEarliest, after) * format.nBlockAlign);
    }

    std::size_t doneCount() const { return log.count(MM_WOM_DONE); }

    // The order of these members matters: they are destroyed from last to first, so the device is
    // closed while the window that takes its notices and the folder of its file still exist.
    QTemporaryDir dir;
    NoticeLog log;
    TestDevice device;
};

TEST_P(PacedDeviceTest, OpenNoticeArrivesAsPostedEventOnTheMainThread) {
    open();
    EXPECT_TRUE(log.notices.empty()) << "notices wait for the event loop";
    ASSERT_TRUE(log.waitFor([&] { return !log.notices.empty(); }));
    ASSERT_EQ(log.notices.size(), 1u);
    EXPECT_EQ(log.notices[0].message, MM_WOM_OPEN);
    EXPECT_EQ(log.notices[0].handle, device.handle);
    // Establishes that the test itself runs on the application's main thread, which gives the
    // thread comparison below its meaning.
    ASSERT_EQ(QCoreApplication::instance()->thread(), QThread::currentThread());
    EXPECT_EQ(log.notices[0].thread, std::this_thread::get_id());
}

TEST_P(PacedDeviceTest, QueryOpensNothing) {
    SoundOutHandle unused = 0;
    EXPECT_EQ(soundOutOpen(&unused, 0, &format, log.notify(), SoundOpenMode::QueryFormat), SoundResult::Ok);
    EXPECT_EQ(unused, 0u);
    // Gives a wrongly posted notice time to arrive; checking the log at once would pass even if
    // one were waiting in the event loop.
    waitProcessingEvents(30);
    EXPECT_TRUE(log.notices.empty());
}

TEST_P(PacedDeviceTest, EveryBufferComesBackOnceInOrderWhenHeard) {
    open();
    // Taken before the write, so no buffer can have begun to play earlier and the arrival limits
    // below hold however long the writes take.
    const auto start = Clock::now();
    const auto buffers = device.write(5, 40 * bytesPerMs);
    ASSERT_TRUE(log.waitFor([&] { return doneCount() == buffers.size(); }));
    // The wait above ends with the fifth notice. Handling events a little longer lets a buffer
    // that came back twice show up in the count.
    waitProcessingEvents(30);

    std::vector<WaveHdr*> done;
    for (const Notice& notice : log.notices) {
        if (notice.message != MM_WOM_DONE)
            continue;
        EXPECT_EQ(notice.handle, device.handle);
        EXPECT_EQ(notice.thread, std::this_thread::get_id());
        // Never before its last frame has been heard.
        EXPECT_GE(notice.arrived, start + std::chrono::milliseconds(40 * (done.size() + 1)));
        done.push_back(notice.header);
    }
    ASSERT_EQ(done.size(), buffers.size());
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(done[i], &buffers[i]->header) << "buffer " << i;
        // The whole flag word is compared, so any flag left over from queueing fails the test too.
        EXPECT_EQ(buffers[i]->header.dwFlags, WHDR_DONE | WHDR_PREPARED);
    }
    // The position ends at 5 * 40 * 16 = 3200 bytes and stays there, although more time has passed
    // since the last buffer was heard.
    EXPECT_EQ(device.positionBytes(), 5 * 40 * bytesPerMs);
}

TEST_P(PacedDeviceTest, PositionFollowsTheWallClock) {
    open();
    auto buffers = device.buffers(3, 100 * bytesPerMs);
    const auto beforeWrite = Clock::now();
    // Playing begins with this write, so the clock readings enclose it alone. The other two
    // buffers just extend the data.
    device.write(*buffers[0]);
    const auto afterWrite = Clock::now();
    device.write(*buffers[1]);
    device.write(*buffers[2]);
    // Five waits of 40 ms stay well within the 300 ms of data. If the data ran out, the position
    // would stop while the lower limit kept growing.
    for (int i = 0; i < 5; ++i) {
        waitProcessingEvents(40);
        expectPositionBetween(0, afterWrite, beforeWrite);
    }
}

TEST_P(PacedDeviceTest, PauseStopsTheClockAndRestartResumesIt) {
    open();
    const auto buffers = device.write(2, 100 * bytesPerMs);
    // Puts the pause inside the first buffer of 100 ms, so that no notice is due yet.
    waitProcessingEvents(50);
    ASSERT_EQ(soundOutPause(device.handle), SoundResult::Ok);
    const uint64_t pausedAt = device.positionBytes();
    EXPECT_GT(pausedAt, 0u);
    EXPECT_LT(pausedAt, 100 * bytesPerMs);

    // Together with the 50 ms before the pause this exceeds the first buffer's 100 ms, so a clock
    // that kept running would have finished it.
    waitProcessingEvents(120);
    EXPECT_EQ(device.positionBytes(), pausedAt);
    EXPECT_EQ(doneCount(), 0u) << "nothing is heard while paused";
    EXPECT_EQ(soundOutPause(device.handle), SoundResult::Ok) << "a second pause changes nothing";

    const auto beforeRestart = Clock::now();
    ASSERT_EQ(soundOutRestart(device.handle), SoundResult::Ok);
    const auto afterRestart = Clock::now();
    waitProcessingEvents(30);
    // The base is the position at the pause and the time counts from the restart, so the paused
    // 120 ms must not appear in the result.
    expectPositionBetween(pausedAt, afterRestart, beforeRestart);
    ASSERT_TRUE(log.waitFor([&] { return doneCount() == 2; }));
    EXPECT_EQ(device.positionBytes(), 200 * bytesPerMs);
}

TEST_P(PacedDeviceTest, WritesWhilePausedWaitForRestart) {
    open();
    ASSERT_EQ(soundOutPause(device.handle), SoundResult::Ok);
    device.write(device.buffer(30 * bytesPerMs));
    // Twice the length of the buffer: had the write started the clock in spite of the pause, the
    // buffer would be done by now.
    waitProcessingEvents(60);
    EXPECT_EQ(device.positionBytes(), 0u);
    EXPECT_EQ(doneCount(), 0u);
    ASSERT_EQ(soundOutRestart(device.handle), SoundResult::Ok);
    ASSERT_TRUE(log.waitFor([&] { return doneCount() == 1; }));
}

TEST_P(PacedDeviceTest, ResetHandsEveryQueuedBufferBackAtOnce) {
    open();
    const auto buffers = device.write(4, 100 * bytesPerMs);
    waitProcessingEvents(50);
    // Nothing has finished by itself, so the four notices counted later must come from the reset.
    ASSERT_EQ(doneCount(), 0u);

    ASSERT_EQ(soundOutReset(device.handle), SoundResult::Ok);
    // Back before reset returns: done, out of the queue, and the position starts again.
    for (auto& buffer : buffers)
        EXPECT_EQ(buffer->header.dwFlags, WHDR_DONE | WHDR_PREPARED);
    EXPECT_EQ(device.positionBytes(), 0u);

    // The flags change inside the reset, but the notices are posted and reach the log only when
    // events are handled.
    waitProcessingEvents(20);
    ASSERT_EQ(doneCount(), 4u);
    std::size_t i = 0;
    for (const Notice& notice : log.notices) {
        // The log also holds the open notice, so the buffer index moves on with done notices only.
        // The count of 4 asserted above keeps it within the vector.
        if (notice.message == MM_WOM_DONE) {
            EXPECT_EQ(notice.header, &buffers[i++]->header);
        }
    }

    // The device plays on after a reset, from position 0.
    const auto beforeWrite = Clock::now();
    // The buffer is still marked prepared after the reset, so it can be queued again without a new
    // prepare call.
    device.write(*buffers[0]);
    const auto afterWrite = Clock::now();
    waitProcessingEvents(30);
    expectPositionBetween(0, afterWrite, beforeWrite);

    // The rewritten buffer has played about 30 of its 100 ms, so closing must hand it back: 4
    // notices from the reset and 1 from here make 5.
    device.close();
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_CLOSE) == 1; }));
    EXPECT_EQ(doneCount(), 5u);
    EXPECT_EQ(log.notices.back().message, MM_WOM_CLOSE);
}

TEST_P(PacedDeviceTest, CloseHandsQueuedBuffersBackBeforeTheCloseNotice) {
    open();
    const auto buffers = device.write(3, 100 * bytesPerMs);
    // Kept because close() sets device.handle to 0, and the checks below need the old value.
    const SoundOutHandle closed = device.handle;
    device.close();
    for (auto& buffer : buffers)
        EXPECT_EQ(buffer->header.dwFlags, WHDR_DONE | WHDR_PREPARED);
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_CLOSE) == 1; }));
    // Lets any notice that wrongly follows the close notice arrive before the total is checked.
    waitProcessingEvents(20);
    // One open, three done and one close notice.
    ASSERT_EQ(log.notices.size(), 5u);
    EXPECT_EQ(log.notices[0].message, MM_WOM_OPEN);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(log.notices[i + 1].header, &buffers[i]->header);
    EXPECT_EQ(log.notices[4].message, MM_WOM_CLOSE);
    EXPECT_EQ(log.notices[4].handle, closed);
    SoundPosition position;
    EXPECT_EQ(soundOutGetPosition(closed, position), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutClose(closed), SoundResult::InvalidHandle);
}

TEST_P(PacedDeviceTest, ClockStandsStillWhenItRunsDryAndGoesOnWithNewData) {
    open();
    // Both references stay valid while more buffers are added, since the device's list holds
    // pointers and the buffers themselves do not move.
    Buffer& first = device.buffer(30 * bytesPerMs);
    Buffer& second = device.buffer(100 * bytesPerMs);
    device.write(first);
    ASSERT_TRUE(log.waitFor([&] { return doneCount() == 1; }));
    // The queue is empty during this wait, so the position has to remain at 30 * 16 = 480 bytes.
    waitProcessingEvents(50);
    EXPECT_EQ(device.positionBytes(), 30 * bytesPerMs);

    const auto beforeWrite = Clock::now();
    device.write(second);
    const auto afterWrite = Clock::now();
    waitProcessingEvents(40);
    // Counts on from 480 bytes with the time since the second write; the dry 50 ms must not be
    // added.
    expectPositionBetween(30 * bytesPerMs, afterWrite, beforeWrite);
}

TEST_P(PacedDeviceTest, RefusesWritesThatBreakTheRules) {
    open();
    WaveHdr& header = device.buffer(10 * bytesPerMs).header;
    // Calls soundOutWrite directly because device.write() would prepare the header first and hide
    // this refusal.
    EXPECT_EQ(soundOutWrite(device.handle, &header), SoundResult::Unprepared);
    ASSERT_EQ(soundOutPrepareHeader(device.handle, &header), SoundResult::Ok);
    ASSERT_EQ(soundOutWrite(device.handle, &header), SoundResult::Ok);
    // These two refusals depend on the buffer of 10 ms still being queued, so nothing may wait
    // between the accepted write and them.
    EXPECT_EQ(soundOutWrite(device.handle, &header), SoundResult::StillPlaying);
    EXPECT_EQ(soundOutUnprepareHeader(device.handle, &header), SoundResult::StillPlaying);

    // Three bytes are one and a half frames of 2 bytes. Preparing accepts that length; writing
    // refuses it.
    Buffer& partFrame = device.buffer(3);
    ASSERT_EQ(soundOutPrepareHeader(device.handle, &partFrame.header), SoundResult::Ok);
    EXPECT_EQ(soundOutWrite(device.handle, &partFrame.header), SoundResult::InvalidParam);
    EXPECT_EQ(soundOutWrite(device.handle, nullptr), SoundResult::InvalidParam);

    // One notice is expected, since only one of the writes was accepted.
    ASSERT_TRUE(log.waitFor([&] { return doneCount() == 1; }));
    EXPECT_EQ(soundOutUnprepareHeader(device.handle, &header), SoundResult::Ok);
    EXPECT_EQ(header.dwFlags, WHDR_DONE);
}

TEST_P(PacedDeviceTest, EveryCallRefusesAHandleThatIsNotOpen) {
    const SoundOutHandle stale = 987654321;
    // This header is never prepared, yet the write below must answer InvalidHandle and not
    // Unprepared: the handle is judged before the header.
    Buffer buffer(16);
    SoundPosition position;
    EXPECT_EQ(soundOutPrepareHeader(stale, &buffer.header), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutUnprepareHeader(stale, &buffer.header), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutWrite(stale, &buffer.header), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutPause(stale), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutRestart(stale), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutReset(stale), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutGetPosition(stale, position), SoundResult::InvalidHandle);
    EXPECT_EQ(soundOutClose(stale), SoundResult::InvalidHandle);
}

TEST_P(PacedDeviceTest, HandlesAreNeverUsedTwice) {
    open();
    // Copied first, since close() clears the member and the next open() fills it again.
    const SoundOutHandle first = device.handle;
    device.close();
    open();
    EXPECT_NE(device.handle, first);
}

// Notices through a callback: on the device thread, in order, and the callback may queue the
// buffer it was handed back again (a ring kept full from the notices), but not reset or close.
TEST_P(PacedDeviceTest, CallbackNoticesRunOnTheDeviceThreadInOrder) {
    // Shared between the device thread, which fills it in the callback, and the test thread, which
    // reads it; the mutex guards both sides.
    struct Log {
        std::mutex mutex;
        std::vector<uint32_t> messages;
        std::vector<WaveHdr*> done;
        std::vector<std::thread::id> threads;
        SoundResult resetInside = SoundResult::Ok;
        SoundResult closeInside = SoundResult::Ok;
        int refills = 0;
    } record;
    auto buffers = device.buffers(2, 20 * bytesPerMs);
    SoundNotify notify;
    notify.callback = [&](const WindowMessage& message) {
        // The lock is held across the sound calls below. The mutex is not recursive, so this works
        // only because none of them runs another notice on this thread before it returns.
        std::lock_guard lock(record.mutex);
        record.messages.push_back(message.message);
        record.threads.push_back(std::this_thread::get_id());
        if (message.message != MM_WOM_DONE)
            return;
        auto* header = reinterpret_cast<WaveHdr*>(message.param2);
        record.done.push_back(header);
        // Tried once, on the first buffer handed back. Both calls must be refused, and the later
        // refills show that the device goes on afterwards.
        if (record.done.size() == 1) {
            record.resetInside = soundOutReset(message.param1);
            record.closeInside = soundOutClose(message.param1);
        }
        // Two buffers written at the start and four refills give six done notices. The limit is
        // what lets the ring run empty.
        if (record.refills < 4) {
            ++record.refills;
            EXPECT_EQ(soundOutWrite(message.param1, header), SoundResult::Ok);
        }
    };
    ASSERT_EQ(device.open(format, notify), SoundResult::Ok);
    for (auto& buffer : buffers)
        device.write(*buffer);
    // Only the waiting loop of the log is used here; its window is not part of this device's
    // notify. The lock is taken anew for each check so that the callback can get in between.
    ASSERT_TRUE(log.waitFor([&] {
        std::lock_guard lock(record.mutex);
        return record.done.size() == 6;
    }));
    // Must come before the lock below: the close notice runs in the callback, which needs the same
    // mutex. The count after it relies on that notice having run by the time close returns.
    device.close();

    std::lock_guard lock(record.mutex);
    // One open, six done and one close notice.
    ASSERT_EQ(record.messages.size(), 8u);
    EXPECT_EQ(record.messages.front(), MM_WOM_OPEN);
    EXPECT_EQ(record.messages.back(), MM_WOM_CLOSE);
    for (std::size_t i = 0; i < record.done.size(); ++i)
        EXPECT_EQ(record.done[i], &buffers[i % 2]->header) << "done " << i;
    for (const auto& thread : record.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, record.threads.front());
    }
    EXPECT_EQ(record.resetInside, SoundResult::InsideNotice);
    EXPECT_EQ(record.closeInside, SoundResult::InsideNotice);
}

INSTANTIATE_TEST_SUITE_P(Devices, PacedDeviceTest, ::testing::Values("null", "file"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace cantrevo::test

// The ALSA device against PCMs of a test-local ALSA configuration: ALSA's own null plugin, which
// takes data at once, and a card that does not exist. Timing is tested on the null and file
// devices; here the path through ALSA: open, write, drain, pause, reset, close and the errors.
#include "platform/sound/sound_device_p.h"
#include "sound_test_support.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

class AlsaDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useConfig("pcm.!default { type null }\n");
        chooseSoundDevice("alsa");
    }

    void TearDown() override {
        if (device.handle)
            device.close();
    }

    void useConfig(const std::string& text) { config.use(text); }

    void open() { ASSERT_EQ(device.open(format, log.notify()), SoundResult::Ok); }

    // 20 ms each.
    std::vector<Buffer*> write(int count) { return device.write(count, 20 * 176); }

    // 44100 Hz stereo 16-bit: 176.4 bytes per millisecond.
    const WaveFormatEx format = pcmFormat(44100, 2, 16);
    QTemporaryDir dir;
    AlsaConfig config{dir.path()};
    NoticeLog log;
    TestDevice device;
};

TEST_F(AlsaDeviceTest, PlaysTheQueueAndDrainsIt) {
    SoundOutCaps caps;
    ASSERT_EQ(soundOutGetDevCaps(SoundMapperId, caps), SoundResult::Ok);
    EXPECT_EQ(caps.productName, "ALSA default device") << "the null PCM belongs to no card";

    open();
    const auto buffers = write(6);
    ASSERT_TRUE(log.waitFor([&] { return log.doneHeaders().size() == 6; }));
    const auto done = log.doneHeaders();
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(done[i], &buffers[i]->header) << "buffer " << i;
        EXPECT_EQ(buffers[i]->header.dwFlags, WHDR_DONE | WHDR_PREPARED);
    }
    EXPECT_EQ(device.positionBytes(), 6u * 20 * 176);

    device.close();
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_CLOSE) == 1; }));
    EXPECT_EQ(log.notices.front().message, MM_WOM_OPEN);
    EXPECT_EQ(log.notices.back().message, MM_WOM_CLOSE);
    EXPECT_EQ(log.notices.size(), 8u);
}

TEST_F(AlsaDeviceTest, PausedDeviceTakesNothingUntilRestart) {
    open();
    ASSERT_EQ(soundOutPause(device.handle), SoundResult::Ok);
    write(3);
    waitProcessingEvents(60);
    EXPECT_TRUE(log.doneHeaders().empty());
    EXPECT_EQ(device.positionBytes(), 0u);
    ASSERT_EQ(soundOutRestart(device.handle), SoundResult::Ok);
    ASSERT_TRUE(log.waitFor([&] { return log.doneHeaders().size() == 3; }));
    EXPECT_EQ(device.positionBytes(), 3u * 20 * 176);
}

TEST_F(AlsaDeviceTest, ResetHandsBackWhatIsQueued) {
    open();
    ASSERT_EQ(soundOutPause(device.handle), SoundResult::Ok);
    const auto buffers = write(4);
    ASSERT_EQ(soundOutReset(device.handle), SoundResult::Ok);
    for (const Buffer* buffer : buffers)
        EXPECT_EQ(buffer->header.dwFlags, WHDR_DONE | WHDR_PREPARED);
    EXPECT_EQ(device.positionBytes(), 0u);
    waitProcessingEvents(20);
    EXPECT_EQ(log.doneHeaders().size(), 4u);

    // Playing goes on from position 0 once restarted.
    ASSERT_EQ(soundOutRestart(device.handle), SoundResult::Ok);
    write(2);
    ASSERT_TRUE(log.waitFor([&] { return log.doneHeaders().size() == 6; }));
    EXPECT_EQ(device.positionBytes(), 2u * 20 * 176);
}

TEST_F(AlsaDeviceTest, MissingCardIsReportedAndTheChoiceFallsBackToTheNullDevice) {
    useConfig("pcm.!default { type hw card 7 }\n");
    EXPECT_EQ(soundOutOpen(&device.handle, SoundMapperId, &format, log.notify(), SoundOpenMode::Play),
              SoundResult::NoDevice);
    EXPECT_EQ(device.handle, 0u);
    std::string text;
    ASSERT_EQ(soundOutGetErrorText(SoundResult::NoDevice, text), SoundResult::Ok);
    EXPECT_EQ(text, "No sound device was found");

    expectAutomaticChoiceFallsBackToTheNullDevice();
    ASSERT_EQ(soundOutOpen(&device.handle, SoundMapperId, &format, log.notify(), SoundOpenMode::Play),
              SoundResult::Ok);
}

TEST_F(AlsaDeviceTest, AutomaticChoiceTakesAlsaWhenItOpens) {
    chooseSoundDevice("");
    EXPECT_EQ(soundDeviceStatus(), "");
    SoundOutCaps caps;
    ASSERT_EQ(soundOutGetDevCaps(SoundMapperId, caps), SoundResult::Ok);
    EXPECT_EQ(caps.productName, "ALSA default device");
}

// ALSA's file plugin writes into a pipe that nobody reads: once the pipe is full, the device
// thread hangs inside the plugin's write. Close still completes and hands every buffer back.
TEST_F(AlsaDeviceTest, CloseCompletesWhileTheDeviceIsStuck) {
    const std::string fifo = dir.filePath("stuck.fifo").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading first, so that the plugin's open does not wait for a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    useConfig("pcm.!default { type file slave { pcm { type null } } file \"" + fifo + "\" format raw }\n");
    open();
    const auto buffers = write(40);
    waitProcessingEvents(100);
    ASSERT_LT(log.doneHeaders().size(), buffers.size()) << "the pipe holds less than was written";

    const auto beforeClose = Clock::now();
    device.close();
    EXPECT_LT(msBetween(beforeClose, Clock::now()), 4000);
    for (const Buffer* buffer : buffers)
        EXPECT_EQ(buffer->header.dwFlags, WHDR_DONE | WHDR_PREPARED);
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_CLOSE) == 1; }));
    EXPECT_EQ(log.doneHeaders().size(), buffers.size());
    EXPECT_EQ(log.notices.back().message, MM_WOM_CLOSE);

    // Reading frees the device thread; the pipe ends once the device it left behind is gone.
    const auto limit = Clock::now() + std::chrono::seconds(10);
    char sink[4096];
    ssize_t got = 0;
    while ((got = ::read(reader, sink, sizeof sink)) != 0 && Clock::now() < limit) {
        if (got < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, 0) << "the device thread ended and closed the device";
    ::close(reader);
}

TEST(AlsaErrors, BecomeResultsWithClearTexts) {
    const std::pair<int, SoundResult> rows[] = {
        {0, SoundResult::Ok},
        {-EBUSY, SoundResult::InUse},
        {-ENOENT, SoundResult::NoDevice},
        {-ENODEV, SoundResult::NoDevice},
        {-ENXIO, SoundResult::NoDevice},
        {-ECONNREFUSED, SoundResult::NoDevice},
        {-EHOSTDOWN, SoundResult::NoDevice},
        {-ENOMEM, SoundResult::NoMemory},
        {-EIO, SoundResult::DeviceFailed},
        {-EBADFD, SoundResult::DeviceFailed},
    };
    for (const auto& [alsaError, expected] : rows)
        EXPECT_EQ(alsaResult(alsaError), expected) << alsaError;
    std::string text;
    ASSERT_EQ(soundOutGetErrorText(alsaResult(-EBUSY), text), SoundResult::Ok);
    EXPECT_EQ(text, "The sound device is in use by another program");
}

} // namespace
} // namespace cantrevo::test

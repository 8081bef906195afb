// The ALSA device through ALSA's PulseAudio plugin into a real PulseAudio server that each test
// starts for itself with a null sink, whose monitor is recorded: the end of the data, the samples
// the server played, pause, restart and stop, one server stream per playback, and a server that
// is missing, killed or stopped for a while, and plays on sinks that nothing records.
#include "../named_cases.h"
#include "platform/sound/sound_device_p.h"
#include "pulse_server.h"
#include "sound_test_support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

using named_cases::PrintTo;

const WaveFormatEx format = pcmFormat(PulseServer::sinkRate, PulseServer::sinkChannels, 16);
constexpr uint32_t bytesPerFrame = PulseServer::sinkChannels * 2;
constexpr uint32_t framesPerMs = PulseServer::sinkRate / 1000;
// The buffer size the auditioning window takes for 16-bit sound at 44100 Hz, and its ring.
constexpr uint32_t bufferBytes = 6144;
constexpr int ringBuffers = 10;

uint64_t bytesOfMs(uint64_t ms) {
    return ms * PulseServer::sinkRate / 1000 * bytesPerFrame;
}

// Stereo frames that are never silent and never repeat within the run, so that the recording
// shows where each one went.
std::vector<int16_t> tone(uint64_t ms) {
    const uint64_t frames = ms * PulseServer::sinkRate / 1000;
    std::vector<int16_t> samples(frames * 2);
    for (uint64_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<int16_t>(1 + i % 32000);
        samples[2 * i + 1] = static_cast<int16_t>(-1 - static_cast<int64_t>(i / 32000));
    }
    return samples;
}

// The frames of a recording that are not silent, in order.
std::vector<int16_t> soundIn(const std::vector<int16_t>& recording) {
    std::vector<int16_t> sound;
    for (std::size_t i = 0; i + 1 < recording.size(); i += 2) {
        if (recording[i] != 0 || recording[i + 1] != 0) {
            sound.push_back(recording[i]);
            sound.push_back(recording[i + 1]);
        }
    }
    return sound;
}

// The longest run of silent frames between the first and the last sound of a recording, in ms.
long longestGapMs(const std::vector<int16_t>& recording) {
    long longest = 0;
    long run = 0;
    bool sounded = false;
    for (std::size_t i = 0; i + 1 < recording.size(); i += 2) {
        if (recording[i] != 0 || recording[i + 1] != 0) {
            if (sounded)
                longest = std::max(longest, run);
            sounded = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return longest / static_cast<long>(framesPerMs);
}

// How often the device thread has gone to sleep and woken again, and the CPU time it has used,
// read from the kernel's accounts of the threads named as device threads.
struct ThreadUse {
    int threads = 0;
    uint64_t wakes = 0;
    double cpuSeconds = 0;
};

ThreadUse deviceThreadUse() {
    ThreadUse use;
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const std::string base = "/proc/self/task/" + task.toStdString();
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        if (name != deviceThreadName)
            continue;
        ++use.threads;
        std::ifstream status(base + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:"))
                use.wakes += std::stoull(line.substr(line.find(':') + 1));
        }
        // Fields 14 and 15 of stat, behind the name in parentheses: user and system time.
        std::string stat;
        std::getline(std::ifstream(base + "/stat"), stat);
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        uint64_t ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14)
                ticks += std::stoull(field);
        }
        use.cpuSeconds += static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return use;
}

// Plays a source through a ring of buffers as the wave output does: each buffer that comes back
// is filled with the next piece and written again, until the source is used up.
class Feeder {
public:
    explicit Feeder(std::vector<int16_t> source)
        : source_(std::move(source)), window_([this](const WindowMessage& m) { noticed(m); }) {
        for (auto& slot : slots_) {
            slot.data.resize(bufferBytes);
            slot.header.lpData = slot.data.data();
        }
    }

    SoundNotify notify() { return SoundNotify{&window_, {}}; }

    void start(SoundOutHandle handle) {
        handle_ = handle;
        started_ = Clock::now();
        for (auto& slot : slots_) {
            ASSERT_EQ(soundOutPrepareHeader(handle_, &slot.header), SoundResult::Ok);
            if (!fill(slot))
                break;
        }
    }

    bool allHeard() const { return fedBytes_ == sourceBytes() && done_ == written_; }
    std::size_t sourceBytes() const { return source_.size() * sizeof(int16_t); }
    Clock::time_point started() const { return started_; }
    Clock::time_point lastDone() const { return lastDone_; }
    SoundResult lastWrite() const { return lastWrite_; }
    int done() const { return done_; }

private:
    struct Slot {
        std::vector<uint8_t> data;
        WaveHdr header;
    };

    bool fill(Slot& slot) {
        const std::size_t bytes = std::min<std::size_t>(bufferBytes, sourceBytes() - fedBytes_);
        if (bytes == 0)
            return false;
        std::memcpy(slot.data.data(), reinterpret_cast<const uint8_t*>(source_.data()) + fedBytes_, bytes);
        slot.header.dwBufferLength = static_cast<uint32_t>(bytes);
        lastWrite_ = soundOutWrite(handle_, &slot.header);
        if (lastWrite_ != SoundResult::Ok)
            return false;
        fedBytes_ += bytes;
        ++written_;
        return true;
    }

    void noticed(const WindowMessage& message) {
        if (message.message != MM_WOM_DONE || message.param1 != handle_)
            return;
        ++done_;
        lastDone_ = Clock::now();
        auto* header = reinterpret_cast<WaveHdr*>(message.param2);
        for (auto& slot : slots_) {
            if (&slot.header == header)
                fill(slot);
        }
    }

    const std::vector<int16_t> source_;
    std::array<Slot, ringBuffers> slots_;
    HiddenWindow window_;
    SoundOutHandle handle_ = 0;
    std::size_t fedBytes_ = 0;
    int written_ = 0;
    int done_ = 0;
    SoundResult lastWrite_ = SoundResult::Ok;
    Clock::time_point started_;
    Clock::time_point lastDone_;
};

// A server of the test's own whose sink nothing records, as a desktop has it: it rewinds and
// keeps the full latency of an idle sink.
class PulsePlayTest : public ::testing::Test {
protected:
    explicit PulsePlayTest(PulseServer::Sink sink = PulseServer::Sink::Desktop,
                           PulseServer::Daemon daemon = PulseServer::Daemon::PulseAudio)
        : daemon_(daemon), server(sink, daemon) {}

    void SetUp() override {
        std::string whyNot;
        if (!PulseServer::installed(whyNot, daemon_))
            GTEST_SKIP() << whyNot;
        ASSERT_TRUE(server.start(whyNot)) << whyNot;
        client = server.useAsClient();
        config.use(server.alsaConfig());
        chooseSoundDevice("alsa");
        ASSERT_TRUE(streams.start(whyNot)) << whyNot;
    }

    void TearDown() override {
        if (handle) {
            EXPECT_EQ(soundOutClose(handle), SoundResult::Ok);
        }
        if (HasFailure())
            std::cout << "server log:\n" << server.log();
    }

    // Opens the device for a feeder of the source; the device is closed before the feeder goes.
    void open(const std::vector<int16_t>& source) {
        feeder = std::make_unique<Feeder>(source);
        ASSERT_EQ(soundOutOpen(&handle, SoundMapperId, &format, feeder->notify(), SoundOpenMode::Play),
                  SoundResult::Ok);
    }

    void close() {
        ASSERT_EQ(soundOutClose(handle), SoundResult::Ok);
        handle = 0;
    }

    uint64_t positionBytes() {
        SoundPosition position;
        EXPECT_EQ(soundOutGetPosition(handle, position), SoundResult::Ok);
        return position.bytes;
    }

    // The server's streams are all closed again; how many were opened.
    int streamsOpened() {
        waitUntil(
            [&] {
                streams.update();
                return streams.opened() > 0 && streams.closed() == streams.opened();
            },
            5000);
        EXPECT_EQ(streams.closed(), streams.opened());
        return streams.opened();
    }

    const PulseServer::Daemon daemon_;
    PulseServer server;
    std::vector<std::unique_ptr<ScopedEnvironment>> client;
    QTemporaryDir dir;
    AlsaConfig config{dir.path()};
    StreamCounter streams{server};
    std::unique_ptr<Feeder> feeder;
    SoundOutHandle handle = 0;
};

class PulseDeviceTest : public PulsePlayTest {
protected:
    PulseDeviceTest() : PulsePlayTest(PulseServer::Sink::Exact) {}

    void SetUp() override {
        PulsePlayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Recorded from the start: a sink with a listener keeps time closely from the first frame.
        std::string whyNot;
        ASSERT_TRUE(recorder.start(whyNot)) << whyNot;
    }

    MonitorRecorder recorder{server};
};

TEST_F(PulseDeviceTest, PlaysToTheEndOnTimeAndTheServerPlaysEverySampleAsWritten) {
    constexpr long lengthMs = 5000;
    const auto source = tone(lengthMs);
    open(source);
    const ThreadUse before = deviceThreadUse();
    ASSERT_EQ(before.threads, 1);
    feeder->start(handle);
    ASSERT_TRUE(waitUntil([&] { return feeder->allHeard(); }, lengthMs + 5000))
        << "position " << positionBytes() << " of " << feeder->sourceBytes();
    const ThreadUse after = deviceThreadUse();
    EXPECT_NEAR(msBetween(feeder->started(), feeder->lastDone()), lengthMs, 50);
    EXPECT_EQ(positionBytes(), feeder->sourceBytes());
    EXPECT_EQ(feeder->lastWrite(), SoundResult::Ok);
    // About one wake for each buffer heard and a few to top up the ring, not hundreds a second.
    EXPECT_LT(after.wakes - before.wakes, 100u * lengthMs / 1000) << "wakes of the device thread";
    close();
    EXPECT_EQ(streamsOpened(), 1);

    const auto sound = soundIn(recorder.stop());
    ASSERT_EQ(sound.size(), source.size()) << "frames the server played";
    EXPECT_TRUE(sound == source) << "the server played the samples as they were written";
}

TEST_F(PulseDeviceTest, PauseRestartAndStopMidFileKeepOneServerStream) {
    const auto source = tone(4000);
    open(source);
    feeder->start(handle);
    ASSERT_TRUE(waitUntil([&] { return positionBytes() >= bytesOfMs(1000); }, 4000));

    // The server holds still within a few milliseconds of the pause; from then on the position
    // stands.
    ASSERT_EQ(soundOutPause(handle), SoundResult::Ok);
    waitUntil([] { return false; }, 100);
    const uint64_t pausedAt = positionBytes();
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(positionBytes(), pausedAt) << "nothing is heard while paused";

    ASSERT_EQ(soundOutRestart(handle), SoundResult::Ok);
    ASSERT_TRUE(waitUntil([&] { return positionBytes() >= pausedAt + bytesOfMs(500); }, 3000));
    EXPECT_EQ(feeder->lastWrite(), SoundResult::Ok);

    ASSERT_EQ(soundOutReset(handle), SoundResult::Ok);
    EXPECT_EQ(positionBytes(), 0u);
    close();
    EXPECT_FALSE(feeder->allHeard()) << "stopped mid-file";
    EXPECT_EQ(streamsOpened(), 1) << "the pause kept the stream";

    // What was heard is the start of the source, whole, with the pause as silence in it.
    const auto recording = recorder.stop();
    const auto sound = soundIn(recording);
    ASSERT_GE(sound.size() * sizeof(int16_t), pausedAt);
    ASSERT_LE(sound.size(), source.size());
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), source.begin())) << "the start of the source";
    EXPECT_GE(longestGapMs(recording), 300) << "the pause is heard as silence";
}

struct DaemonCase {
    const char* name;
    PulseServer::Daemon daemon;
};

const auto daemons = ::testing::Values(DaemonCase{"PulseAudio", PulseServer::Daemon::PulseAudio},
                                       DaemonCase{"PipeWire", PulseServer::Daemon::PipeWire});

// A server in trouble: killed, stalled for a while, or stopped for good.
class SoundServerTrouble : public PulsePlayTest, public ::testing::WithParamInterface<DaemonCase> {
protected:
    SoundServerTrouble() : PulsePlayTest(PulseServer::Sink::Desktop, GetParam().daemon) {}
};

TEST_P(SoundServerTrouble, ServerKilledWhilePlayingIsReportedWithinASecond) {
    open(tone(4000));
    feeder->start(handle);
    ASSERT_TRUE(waitUntil([&] { return positionBytes() >= bytesOfMs(500); }, 4000));

    server.kill();
    const auto killed = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return feeder->lastWrite() != SoundResult::Ok; }, 5000));
    const long reportedMs = msBetween(killed, Clock::now());
    std::cout << "reported " << reportedMs << " ms after the kill\n";
    EXPECT_LT(reportedMs, 1000);
    EXPECT_EQ(feeder->lastWrite(), SoundResult::DeviceFailed);
    EXPECT_EQ(soundOutPause(handle), SoundResult::DeviceFailed);
    std::string text;
    ASSERT_EQ(soundOutGetErrorText(feeder->lastWrite(), text), SoundResult::Ok);
    EXPECT_EQ(text, "The sound device stopped working");

    const auto beforeClose = Clock::now();
    close();
    EXPECT_LT(msBetween(beforeClose, Clock::now()), 2000);
}

// A server stalled for a while, as under load, is not a device that stopped working.
TEST_P(SoundServerTrouble, ServerStoppedForTwoSecondsPlaysOnToTheEnd) {
    constexpr long lengthMs = 3000;
    open(tone(lengthMs));
    feeder->start(handle);
    ASSERT_TRUE(waitUntil([&] { return positionBytes() >= bytesOfMs(500); }, 4000));

    server.suspend();
    waitUntil([] { return false; }, 2000);
    server.resume();
    ASSERT_TRUE(waitUntil([&] { return feeder->allHeard() || feeder->lastWrite() != SoundResult::Ok; },
                          lengthMs + 5000));
    EXPECT_EQ(feeder->lastWrite(), SoundResult::Ok);
    EXPECT_TRUE(feeder->allHeard());
    EXPECT_EQ(positionBytes(), feeder->sourceBytes());
    EXPECT_EQ(soundOutPause(handle), SoundResult::Ok) << "the device still works";
}

// A server that stops for good leaves its stream running while it takes nothing: the device
// gives up after several seconds, without spinning meanwhile.
TEST_P(SoundServerTrouble, ServerThatTakesNothingIsReportedWithoutSpinning) {
    open(tone(5000));
    feeder->start(handle);
    ASSERT_TRUE(waitUntil([&] { return positionBytes() >= bytesOfMs(300); }, 4000));

    server.suspend();
    const auto stopped = Clock::now();
    const ThreadUse before = deviceThreadUse();
    ASSERT_EQ(before.threads, 1);
    ASSERT_TRUE(waitUntil([&] { return feeder->lastWrite() != SoundResult::Ok; }, 5000));
    const ThreadUse after = deviceThreadUse();
    const long reportedMs = msBetween(stopped, Clock::now());
    std::cout << "reported " << reportedMs << " ms after the stop, the device thread using "
              << after.cpuSeconds - before.cpuSeconds << " s of CPU\n";
    // Four seconds from the last write the stream took, which lies a little before the stop.
    EXPECT_GE(reportedMs, 3500);
    EXPECT_LT(reportedMs, 6000);
    EXPECT_EQ(feeder->lastWrite(), SoundResult::DeviceFailed);
    EXPECT_LT(after.cpuSeconds - before.cpuSeconds, 0.1 * reportedMs / 1000) << "CPU of the device thread";

    const auto beforeClose = Clock::now();
    close();
    EXPECT_LT(msBetween(beforeClose, Clock::now()), 2000);
    server.resume();
}

// The latency a PulseAudio null sink that nothing records holds ("configured 2000000 usec");
// PipeWire's sink holds none of the kind.
constexpr long idleSinkLatencyMs = 2000;

INSTANTIATE_TEST_SUITE_P(Daemons, SoundServerTrouble, daemons, named_cases::CaseName());

struct SoakCase {
    const char* name;
    PulseServer::Daemon daemon;
    int plays;
    bool recorded;
};

class PulseSoak : public PulsePlayTest, public ::testing::WithParamInterface<SoakCase> {
protected:
    PulseSoak() : PulsePlayTest(PulseServer::Sink::Desktop, GetParam().daemon) {}
};

// Plays of a 5 s file, one after another as the auditioning window plays a folder, each on a
// sink that was idle when it began: each ends on time with no error, and the sound heard through
// the monitor, recorded from after the start of the play, runs to the file's last frame.
TEST_P(PulseSoak, PlaysEndOnTimeWithEveryFrameHeardToTheLast) {
    constexpr long lengthMs = 5000;
    const auto source = tone(lengthMs);
    for (int play = 0; play < GetParam().plays; ++play) {
        SCOPED_TRACE("play " + std::to_string(play + 1));
        open(source);
        feeder->start(handle);
        ASSERT_TRUE(waitUntil([&] { return positionBytes() > 0 || feeder->lastWrite() != SoundResult::Ok; },
                              lengthMs));
        MonitorRecorder recorder(server, 100);
        std::string whyNot;
        if (GetParam().recorded) {
            ASSERT_TRUE(recorder.start(whyNot)) << whyNot;
        }
        ASSERT_TRUE(waitUntil([&] { return feeder->allHeard() || feeder->lastWrite() != SoundResult::Ok; },
                              lengthMs + 5000))
            << "position " << positionBytes() << " of " << feeder->sourceBytes();
        EXPECT_EQ(feeder->lastWrite(), SoundResult::Ok);
        EXPECT_TRUE(feeder->allHeard());
        // Never before the last frame can have been heard; on a sink that was idle, as late as the
        // latency the server then holds, as for every player; else within 50 ms of the length.
        const long endMs = msBetween(feeder->started(), feeder->lastDone());
        std::cout << "play " << play + 1 << " ended after " << endMs << " ms\n";
        EXPECT_GE(endMs, lengthMs - 50);
        const long latencyMs = GetParam().daemon == PulseServer::Daemon::PulseAudio ? idleSinkLatencyMs : 0;
        EXPECT_LE(endMs, lengthMs + latencyMs + 50);
        close();
        // A stream that ran dry is started anew on the server: one stream means no underrun.
        EXPECT_EQ(streamsOpened(), play + 1) << "server streams so far";
        if (!GetParam().recorded)
            continue;
        const auto recording = recorder.stop();
        const auto sound = soundIn(recording);
        ASSERT_FALSE(sound.empty()) << "nothing was heard";
        ASSERT_LE(sound.size(), source.size());
        EXPECT_TRUE(std::equal(sound.rbegin(), sound.rend(), source.rbegin()))
            << "heard " << sound.size() / 2 << " frames, not the file's last ones";
        EXPECT_EQ(longestGapMs(recording), 0) << "silence inserted into the sound";
    }
}

// Side by side, each row on a server of its own, so that the 20 plays on each server take the
// time of a few.
constexpr auto pulseAudio = PulseServer::Daemon::PulseAudio;
constexpr auto pipeWire = PulseServer::Daemon::PipeWire;
INSTANTIATE_TEST_SUITE_P(Plays, PulseSoak,
                         ::testing::Values(SoakCase{"PulseAudioRecordedFirst", pulseAudio, 4, true},
                                           SoakCase{"PulseAudioRecordedSecond", pulseAudio, 4, true},
                                           SoakCase{"PulseAudioRecordedThird", pulseAudio, 4, true},
                                           SoakCase{"PulseAudioRecordedFourth", pulseAudio, 4, true},
                                           SoakCase{"PulseAudioRecordedFifth", pulseAudio, 4, true},
                                           SoakCase{"PulseAudioUnrecorded", pulseAudio, 4, false},
                                           SoakCase{"PipeWireRecordedFirst", pipeWire, 4, true},
                                           SoakCase{"PipeWireRecordedSecond", pipeWire, 4, true},
                                           SoakCase{"PipeWireRecordedThird", pipeWire, 4, true},
                                           SoakCase{"PipeWireUnrecordedFirst", pipeWire, 4, false},
                                           SoakCase{"PipeWireUnrecordedSecond", pipeWire, 4, false}),
                         named_cases::CaseName());

struct MissingServerCase {
    const char* name;
    bool startedOnce;
};

class PulseServerMissing : public ::testing::TestWithParam<MissingServerCase> {};

// No server behind the socket, whether one never ran or the one that ran has gone: there is no
// device, and the automatic choice plays to the null device.
TEST_P(PulseServerMissing, MeansThereIsNoDevice) {
    std::string whyNot;
    if (!PulseServer::installed(whyNot))
        GTEST_SKIP() << whyNot;
    PulseServer server;
    if (GetParam().startedOnce) {
        ASSERT_TRUE(server.start(whyNot)) << whyNot;
        server.kill();
    }
    const auto client = server.useAsClient();
    QTemporaryDir dir;
    AlsaConfig config(dir.path());
    config.use(server.alsaConfig());
    chooseSoundDevice("alsa");
    NoticeLog log;
    SoundOutHandle handle = 0;
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, &format, log.notify(), SoundOpenMode::Play),
              SoundResult::NoDevice);
    EXPECT_EQ(handle, 0u);

    expectAutomaticChoiceFallsBackToTheNullDevice();
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseServerMissing,
                         ::testing::Values(MissingServerCase{"NeverStarted", false},
                                           MissingServerCase{"Killed", true}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo::test

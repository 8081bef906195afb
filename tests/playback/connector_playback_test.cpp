// Files played through Player -> WaveOP -> Connector -> two level meters on the null device, in real
// time: what each meter is shown, and when, against the device's own play position.
#include "audio/wave.h"
#include "platform/codec/codec_manager.h"
#include "platform/codec/codec_sound_converter.h"
#include "platform/sound/sound_device.h"
#include "playback/codec_access.h"
#include "playback/connector.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "playback_test_support.h"
#include "sound_fixtures.h"
#include "widgets/level.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace cantrevo {
namespace {

using test::pcmFormat;
using test::pumpFor;
using test::pumpUntil;

// A level meter that notes every show: where its chunk lay in the stream, how far the device had
// played by then (in sample frames), and how many buffers the output had reported as played.
class RecordingLevel : public MMLevel {
public:
    struct Show {
        int64_t chunkFrame; // -1 for a chunk found nowhere in the stream
        int64_t heardFrames;
        int reportedBuffers;
        bool silent;
    };

    RecordingLevel(MMWaveOut& output, const int& reportedBuffers,
                   const std::map<std::vector<uint8_t>, int64_t>& chunks)
        : output_(output), reportedBuffers_(reportedBuffers), chunks_(chunks) {}

    void showData(const void* data) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        const std::vector<uint8_t> chunk(bytes, bytes + bytesPerShow());
        const auto found = chunks_.find(chunk);
        const bool silent = std::all_of(chunk.begin(), chunk.end(), [](uint8_t b) { return b == 0; });
        shows.push_back(
            {found == chunks_.end() ? -1 : found->second, output_.Position(), reportedBuffers_, silent});
        MMLevel::showData(data);
    }

    std::vector<Show> shows;

private:
    MMWaveOut& output_;
    const int& reportedBuffers_;
    const std::map<std::vector<uint8_t>, int64_t>& chunks_;
};

// A sound to play: its file, and the PCM the meters should be shown, cut into their chunks.
struct Sound {
    std::string path;
    std::vector<uint8_t> shownPcm;
    uint32_t rate = 0;
    uint16_t shownFrameBytes = 0;
    int32_t bufferFrames = 320; // 40 ms
    int32_t bufferBytes = 0;    // of the file's format
};

// Noise, so that every chunk of the stream is told apart by its bytes.
std::vector<int16_t> noise(std::size_t samples, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-20000, 20000);
    std::vector<int16_t> result(samples);
    for (int16_t& sample : result)
        sample = static_cast<int16_t>(value(random));
    return result;
}

class ConnectorPlayback : public ::testing::Test {
protected:
    // 20 ms at 8000 Hz: two chunks to a buffer.
    static constexpr int kShowFrames = 160;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        chooseSoundDevice("null");
        useCodecManagerForSoundMapper(codecManager());
    }
    void TearDown() override { acmLoad(&codecManager()); }

    // 300 ms of 16-bit stereo PCM at 8000 Hz in buffers of 40 ms.
    Sound pcmSound() {
        Sound sound;
        sound.path = dir.filePath("pcm.wav").toStdString();
        sound.rate = 8000;
        sound.shownFrameBytes = 4;
        sound.shownPcm = test::bytesOf(noise(2 * 2400, 1));
        sound.bufferBytes = sound.bufferFrames * 4;
        EXPECT_TRUE(
            test::writeWaveFile(QString::fromStdString(sound.path), pcmFormat(8000, 2, 16), sound.shownPcm));
        return sound;
    }

    // 300 ms of µ-law mono at 8000 Hz in buffers of 40 ms, shown as its 16-bit PCM.
    Sound muLawSound() {
        Sound sound;
        sound.path = dir.filePath("mulaw.wav").toStdString();
        sound.rate = 8000;
        sound.shownFrameBytes = 2;
        const std::vector<uint8_t> codes = test::muLawEncode(noise(2400, 2));
        std::vector<int16_t> decoded;
        for (uint8_t code : codes)
            decoded.push_back(test::muLawDecode(code));
        sound.shownPcm = test::bytesOf(decoded);
        sound.bufferBytes = sound.bufferFrames;
        const WaveFormatBuffer format = test::muLawFormat(1, 8000);
        EXPECT_TRUE(test::writeWaveFile(QString::fromStdString(sound.path), *format.get(), codes));
        return sound;
    }

    void build(const Sound& sound) {
        chunkBytes = kShowFrames * sound.shownFrameBytes;
        for (std::size_t offset = 0; offset + chunkBytes <= sound.shownPcm.size(); offset += chunkBytes) {
            const std::vector<uint8_t> chunk(sound.shownPcm.begin() + static_cast<std::ptrdiff_t>(offset),
                                             sound.shownPcm.begin() +
                                                 static_cast<std::ptrdiff_t>(offset + chunkBytes));
            chunks.emplace(chunk, static_cast<int64_t>(offset / sound.shownFrameBytes));
        }
        output = std::make_unique<MMWaveOut>();
        output->setDeviceID(MapperId);
        output->setTimeFormat(tfSample);
        output->setBufferSize(sound.bufferBytes);
        output->OnStop = [this](MMWaveOut&) { ++stops; };
        // The output reports a buffer before the connector is handed it; the connector's own report
        // comes once it has taken the next one.
        output->OnBufferReady = [this](MMDSPComponent&, WaveHdr*) { ++reportedBuffers; };
        connector.OnBufferReady = [this](MMDSPComponent&, WaveHdr*) {
            heardAtConnectorReport.push_back(output->Position());
        };
        left = std::make_unique<RecordingLevel>(*output, reportedBuffers, chunks);
        right = std::make_unique<RecordingLevel>(*output, reportedBuffers, chunks);
        for (RecordingLevel* meter : {left.get(), right.get()}) {
            meter->setSamples(kShowFrames);
            meter->setDecay(100);
            meter->resize(20, 200);
            meter->show();
        }
        left->setChannel(chLeft);
        right->setChannel(chRight);
        player.setOutput(output.get());
        output->setOutput(&connector);
        connector.setLevel1(left.get());
        connector.setLevel2(right.get());
        player.LoadFromFile(sound.path);
    }

    // The shows of one meter, checked against what the device reported, so that a busy machine that
    // handles the device's reports late changes nothing:
    // - every chunk from the second buffer on (the first is heard before any buffer comes back), in
    //   order, each once; a buffer is left out whole, and only when it had been heard to its end
    //   before the report of the one before it was handled, so that it was never heard with the
    //   meters;
    // - none is shown before the device has played up to it;
    // - each is shown between the report of the buffer before its own and the report of its own.
    void expectShownInStepWithTheSound(const Sound& sound, const RecordingLevel& meter) {
        const int64_t totalFrames = static_cast<int64_t>(sound.shownPcm.size() / sound.shownFrameBytes);
        std::vector<int64_t> shown;
        std::set<int64_t> buffersShown;
        for (const RecordingLevel::Show& show : meter.shows) {
            shown.push_back(show.chunkFrame);
            buffersShown.insert(show.chunkFrame / sound.bufferFrames);
            const int64_t buffer = show.chunkFrame / sound.bufferFrames;
            EXPECT_GE(show.heardFrames, show.chunkFrame) << "chunk at frame " << show.chunkFrame << " early";
            EXPECT_TRUE(show.reportedBuffers == buffer || show.reportedBuffers == buffer + 1)
                << "chunk at frame " << show.chunkFrame << " shown after " << show.reportedBuffers
                << " buffers were reported";
        }
        std::vector<int64_t> expected;
        for (int64_t buffer = 1; buffer * sound.bufferFrames < totalFrames; ++buffer) {
            const int64_t start = buffer * sound.bufferFrames;
            const int64_t end = std::min<int64_t>(start + sound.bufferFrames, totalFrames);
            const bool heardBeforeItWasTaken =
                static_cast<std::size_t>(buffer) <= heardAtConnectorReport.size() &&
                heardAtConnectorReport[static_cast<std::size_t>(buffer - 1)] >= end;
            if (buffersShown.count(buffer) == 0 && heardBeforeItWasTaken)
                continue;
            for (int64_t frame = start; frame + kShowFrames <= end; frame += kShowFrames)
                expected.push_back(frame);
        }
        EXPECT_EQ(shown, expected);
    }

    QTemporaryDir dir;
    std::map<std::vector<uint8_t>, int64_t> chunks;
    int32_t chunkBytes = 0;
    MMWaveFile player;
    std::unique_ptr<MMWaveOut> output;
    MMConnector connector;
    std::unique_ptr<RecordingLevel> left;
    std::unique_ptr<RecordingLevel> right;
    int stops = 0;
    int reportedBuffers = 0;
    // Where the device was as the connector's report of each buffer came, in sample frames.
    std::vector<int64_t> heardAtConnectorReport;
};

TEST_F(ConnectorPlayback, APcmFileIsShownChunkByChunkAsItIsHeard) {
    const Sound sound = pcmSound();
    build(sound);
    output->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    expectShownInStepWithTheSound(sound, *left);
    expectShownInStepWithTheSound(sound, *right);
}

TEST_F(ConnectorPlayback, ACompressedFileIsShownAsItsPcmAsItIsHeard) {
    const Sound sound = muLawSound();
    build(sound);
    output->Start();
    ASSERT_TRUE(connector.running());
    ASSERT_NE(connector.conversionChain(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    expectShownInStepWithTheSound(sound, *left);
    expectShownInStepWithTheSound(sound, *right);
    // The end of the data stopped everything of the connector.
    EXPECT_EQ(connector.conversionChain(), nullptr);
    EXPECT_FALSE(connector.running());
    pumpFor(10);
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
}

TEST_F(ConnectorPlayback, WhilePausedTheMetersAreShownSilenceAndFallBack) {
    const Sound sound = pcmSound();
    build(sound);
    output->Start();
    ASSERT_TRUE(pumpUntil([&] { return left->shows.size() >= 2; }));
    ASSERT_GT(left->barLevel(), 0.0);
    output->Pause();
    const std::size_t showsBeforePause = left->shows.size();
    // A tenth of a second of silence shown takes a meter of Decay 100 down to nothing.
    ASSERT_TRUE(pumpUntil([&] { return left->barLevel() == 0 && right->barLevel() == 0; }));
    ASSERT_GT(left->shows.size(), showsBeforePause);
    for (std::size_t i = showsBeforePause; i < left->shows.size(); ++i)
        EXPECT_TRUE(left->shows[i].silent) << "show " << i;
    EXPECT_EQ(left->lastPeak(), 0);
    EXPECT_TRUE(connector.pauseTimerRunning());

    output->Restart();
    EXPECT_FALSE(connector.pauseTimerRunning());
    const std::size_t showsBeforeRestart = left->shows.size();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    ASSERT_GT(left->shows.size(), showsBeforeRestart);
    EXPECT_FALSE(left->shows.back().silent);
}

TEST_F(ConnectorPlayback, StoppingFreesTheChainAndEveryTimer) {
    const Sound sound = muLawSound();
    build(sound);
    output->Start();
    ASSERT_TRUE(pumpUntil([&] { return !left->shows.empty(); }));
    output->Pause();
    ASSERT_TRUE(connector.pauseTimerRunning());
    output->Stop();
    EXPECT_FALSE(connector.running());
    EXPECT_EQ(connector.conversionChain(), nullptr);
    EXPECT_FALSE(connector.pauseTimerRunning());
    pumpFor(50);
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
    // Reset by the stop, and shown nothing since.
    const std::size_t shows = left->shows.size();
    pumpFor(50);
    EXPECT_EQ(left->shows.size(), shows);
    EXPECT_EQ(left->barLevel(), 0.0);
}

TEST_F(ConnectorPlayback, WithoutACodecManagerACompressedFilePlaysWithTheMetersAtRest) {
    acmLoad(nullptr);
    const Sound sound = muLawSound();
    EXPECT_NO_THROW(build(sound));
    output->Start();
    EXPECT_FALSE(connector.running());
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    EXPECT_TRUE(left->shows.empty());
    EXPECT_TRUE(right->shows.empty());
}

struct RefusedCase {
    const char* name;
    uint16_t tag;
    uint16_t bits;
    uint16_t channels;
    uint32_t rate;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedFormat : public ConnectorPlayback, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFormat, RaisesFromTheLoadOfTheFile) {
    const RefusedCase& c = GetParam();
    WaveFormatEx format = pcmFormat(c.rate, c.channels, 16);
    format.wFormatTag = c.tag;
    format.wBitsPerSample = c.bits;
    format.nBlockAlign = static_cast<uint16_t>(c.bits / 8 * c.channels);
    format.nAvgBytesPerSec = format.nBlockAlign * c.rate;
    const std::string path = dir.filePath("refused.wav").toStdString();
    ASSERT_TRUE(test::writeWaveFile(QString::fromStdString(path), format,
                                    std::vector<uint8_t>(format.nBlockAlign * 100u)));
    Sound sound = pcmSound();
    build(sound);
    try {
        player.LoadFromFile(path);
        FAIL() << "the load was not refused";
    } catch (const EMMLevelError& error) {
        EXPECT_STREQ(error.what(), "Invalid WaveFormat");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedFormat,
                         ::testing::Values(RefusedCase{"TwentyFourBits", WAVE_FORMAT_PCM, 24, 2, 44100},
                                           RefusedCase{"ThreeChannels", WAVE_FORMAT_PCM, 16, 3, 44100},
                                           RefusedCase{"RateTooLow", WAVE_FORMAT_PCM, 16, 2, 2000},
                                           // No codec takes it, so the meters are offered it as it is.
                                           RefusedCase{"UnknownCodec", 0x1234, 16, 2, 8000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cantrevo

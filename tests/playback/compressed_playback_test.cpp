// MPEG Layer 3 files as their writers store them, played by the player through the wave output and
// the mapper's converter to the file device in real time: what is heard against libavcodec's own
// decoding of the whole file.
#include "../named_cases.h"
#include "../platform/codec_fixture.h"
#include "platform/codec/codec_manager.h"
#include "platform/codec/codec_sound_converter.h"
#include "platform/sound/sound_device.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "playback_test_support.h"
#include "sound_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

using named_cases::PrintTo;

struct Mp3Case {
    const char* name;
    testing::EncoderSetup setup;
    uint32_t frames;
    // What the writer puts in nBlockAlign: the sample frames of one MPEG frame.
    uint16_t blockAlign;
    bool withFact;
    // Bytes taken off the end of the data, so that it ends inside its last frame.
    std::size_t cutBytes;
};

const Mp3Case kMp3Cases[] = {
    {"StereoWithBlockAlign1152AndFact",
     {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000},
     13000,
     1152,
     true,
     0},
    {"StereoWithBlockAlign1152WithoutFact",
     {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000},
     13000,
     1152,
     false,
     0},
    {"MonoWithBlockAlign576", {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 1, 22050, 0, 32000}, 6000, 576, true, 0},
    {"DataEndingInsideItsLastFrame",
     {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000},
     13000,
     1152,
     true,
     100},
};

class Mp3Playback : public ::testing::TestWithParam<Mp3Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useCodecManagerForSoundMapper(codecManager());
    }
    void TearDown() override {
        setSoundConverterFactory({});
        chooseSoundDevice("null");
    }

    QTemporaryDir dir;
};

TEST_P(Mp3Playback, PlaysEverySampleOfTheFileToItsEnd) {
    const Mp3Case& c = GetParam();
    testing::EncodedAudio clip = testing::encodeWithLibavcodec(c.setup, c.frames);
    clip.data.resize(clip.data.size() - c.cutBytes);
    clip.format->nBlockAlign = c.blockAlign;
    const std::vector<int16_t> fullDecode = testing::decodeDirect(clip);
    ASSERT_FALSE(fullDecode.empty());

    const QString path = dir.filePath("clip.wav");
    ASSERT_TRUE(writeWaveFile(path, *clip.format.get(), clip.data,
                              c.withFact ? std::optional<uint32_t>(c.frames) : std::nullopt));
    const std::string heard = dir.filePath("heard.wav").toStdString();
    chooseSoundDevice("file:" + heard);
    MMWaveFile player;
    MMWaveOut output;
    output.setDeviceID(MapperId);
    player.setOutput(&output);
    bool closed = false;
    output.OnStop = [](MMWaveOut& sender) { sender.Close(); };
    output.OnClose = [&closed](MMWaveOut&) { closed = true; };
    player.LoadFromFile(path.toStdString());
    // Buffers end inside frames of about 418 bytes.
    output.setBufferSize(1000);
    output.Start();
    ASSERT_TRUE(pumpUntil([&closed] { return closed; }));

    const std::vector<uint8_t> data = dataOfWrittenWave(heard);
    EXPECT_EQ(samplesOf(data.data(), data.size()), fullDecode);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3Playback, ::testing::ValuesIn(kMp3Cases), named_cases::CaseName());

} // namespace
} // namespace cantrevo::test

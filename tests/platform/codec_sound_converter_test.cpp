// The sound mapper playing compressed formats through the codec manager, on the file device in real
// time: what it accepts, and what it writes for a clip written in buffers that end inside frames.
#include "codec_fixture.h"
#include "platform/codec/codec_manager.h"
#include "platform/codec/codec_sound_converter.h"
#include "sound_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

class CodecMapper : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useCodecManagerForSoundMapper(codecManager());
    }
    void TearDown() override { setSoundConverterFactory({}); }

    // Opens the mapper for format on the file device, which writes what it plays to heardPath.
    void openToFile(const WaveFormatEx& format) {
        heardPath = dir.filePath("heard.wav").toStdString();
        chooseSoundDevice("file:" + heardPath);
        ASSERT_EQ(soundOutOpen(&handle, SoundMapperId, &format, log.notify(), SoundOpenMode::Play),
                  SoundResult::Ok);
    }

    // Writes bytes in pieces of pieceBytes, each a buffer of its own, and waits until all are heard.
    void play(const std::vector<uint8_t>& bytes, std::size_t pieceBytes) {
        const std::size_t doneBefore = log.count(MM_WOM_DONE);
        const std::size_t first = buffers.size();
        for (std::size_t offset = 0; offset < bytes.size(); offset += pieceBytes) {
            const std::size_t count = std::min(pieceBytes, bytes.size() - offset);
            auto buffer = std::make_unique<Buffer>(static_cast<uint32_t>(count));
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer->data.begin());
            ASSERT_EQ(soundOutPrepareHeader(handle, &buffer->header), SoundResult::Ok);
            ASSERT_EQ(soundOutWrite(handle, &buffer->header), SoundResult::Ok);
            buffers.push_back(std::move(buffer));
        }
        ASSERT_TRUE(
            log.waitFor([&] { return log.count(MM_WOM_DONE) == doneBefore + buffers.size() - first; }));
    }

    // Closes the device and gives the 16-bit samples it wrote.
    std::vector<int16_t> closeAndListen() {
        for (const auto& buffer : buffers)
            EXPECT_EQ(soundOutUnprepareHeader(handle, &buffer->header), SoundResult::Ok);
        EXPECT_EQ(soundOutClose(handle), SoundResult::Ok);
        QFile file(QString::fromStdString(heardPath));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 44)
            return {};
        EXPECT_EQ(static_cast<uint8_t>(bytes[34]), 16) << "the file holds 16-bit PCM";
        std::vector<int16_t> heard((bytes.size() - 44) / 2);
        std::memcpy(heard.data(), bytes.data() + 44, heard.size() * 2);
        return heard;
    }

    // 200 ms of stereo MPEG Layer 3 at 128 kbit/s, in frames of about 418 bytes.
    static testing::EncodedAudio mp3Clip() {
        return testing::encodeWithLibavcodec({"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000},
                                             8820);
    }

    static std::vector<int16_t> decodedInOne(const testing::EncodedAudio& clip,
                                             const std::vector<uint8_t>& data) {
        const auto decoding = testing::decodeThroughManager(codecManager(), *clip.format.get(), data,
                                                            static_cast<uint32_t>(data.size()),
                                                            static_cast<uint32_t>(data.size()));
        EXPECT_EQ(decoding.failure, CodecResult::Ok);
        return decoding.samples;
    }

    QTemporaryDir dir;
    std::string heardPath;
    NoticeLog log;
    SoundOutHandle handle = 0;
    std::vector<std::unique_ptr<Buffer>> buffers;
};

TEST_F(CodecMapper, AcceptsWhatTheManagerDecodes) {
    chooseSoundDevice("null");
    SoundOutHandle query = 0;
    const auto adpcm = testing::makeFormat(WAVE_FORMAT_ADPCM, 2, 22050, 512, 4, testing::msAdpcmExtra(500));
    EXPECT_EQ(soundOutOpen(&query, SoundMapperId, adpcm.get(), {}, SoundOpenMode::QueryFormat),
              SoundResult::Ok);
    EXPECT_EQ(soundOutOpen(&query, 0, adpcm.get(), {}, SoundOpenMode::QueryFormat), SoundResult::BadFormat);
    const auto damaged = testing::makeFormat(WAVE_FORMAT_ADPCM, 2, 22050, 512, 4);
    EXPECT_EQ(soundOutOpen(&query, SoundMapperId, damaged.get(), {}, SoundOpenMode::QueryFormat),
              SoundResult::BadFormat);
    const auto unknown = testing::makeFormat(0x1234, 1, 8000, 1, 8);
    EXPECT_EQ(soundOutOpen(&query, SoundMapperId, unknown.get(), {}, SoundOpenMode::QueryFormat),
              SoundResult::BadFormat);
}

TEST_F(CodecMapper, PlaysAnMp3ClipWrittenInPiecesAsDecodedInOne) {
    const testing::EncodedAudio clip = mp3Clip();
    const std::vector<int16_t> whole = decodedInOne(clip, clip.data);
    ASSERT_FALSE(whole.empty());
    ASSERT_NO_FATAL_FAILURE(openToFile(*clip.format.get()));
    // Pieces of 1000 bytes end inside frames.
    ASSERT_NO_FATAL_FAILURE(play(clip.data, 1000));
    EXPECT_EQ(closeAndListen(), whole);
}

// What the converter held of the first run (a frame begun, the decoder's state) must not reach the
// run written after a reset.
TEST_F(CodecMapper, AfterAResetAClipPlaysAsAFreshDecodeOfIt) {
    const testing::EncodedAudio clip = mp3Clip();
    const std::vector<uint8_t> part(clip.data.begin(), clip.data.begin() + 2000);
    std::vector<int16_t> expected = decodedInOne(clip, part);
    const std::vector<int16_t> fresh = decodedInOne(clip, clip.data);
    expected.insert(expected.end(), fresh.begin(), fresh.end());

    ASSERT_NO_FATAL_FAILURE(openToFile(*clip.format.get()));
    ASSERT_NO_FATAL_FAILURE(play(part, 1000));
    ASSERT_EQ(soundOutReset(handle), SoundResult::Ok);
    ASSERT_NO_FATAL_FAILURE(play(clip.data, 1000));
    EXPECT_EQ(closeAndListen(), expected);
}

} // namespace
} // namespace cantrevo::test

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
    void SetUp() override { useCodecManagerForSoundMapper(codecManager()); }
    void TearDown() override { setSoundConverterFactory({}); }
};

TEST_F(CodecMapper, AcceptsWhatTheManagerDecodes) {
    chooseSoundDevice("null");
    SoundOutHandle handle = 0;
    const auto adpcm = testing::makeFormat(WAVE_FORMAT_ADPCM, 2, 22050, 512, 4, testing::msAdpcmExtra(500));
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, adpcm.get(), {}, SoundOpenMode::QueryFormat),
              SoundResult::Ok);
    EXPECT_EQ(soundOutOpen(&handle, 0, adpcm.get(), {}, SoundOpenMode::QueryFormat), SoundResult::BadFormat);
    const auto damaged = testing::makeFormat(WAVE_FORMAT_ADPCM, 2, 22050, 512, 4);
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, damaged.get(), {}, SoundOpenMode::QueryFormat),
              SoundResult::BadFormat);
    const auto unknown = testing::makeFormat(0x1234, 1, 8000, 1, 8);
    EXPECT_EQ(soundOutOpen(&handle, SoundMapperId, unknown.get(), {}, SoundOpenMode::QueryFormat),
              SoundResult::BadFormat);
}

TEST_F(CodecMapper, PlaysAnMp3ClipWrittenInPiecesAsDecodedInOne) {
    const testing::EncodedAudio clip =
        testing::encodeWithLibavcodec({"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000}, 8820);
    const auto whole = testing::decodeThroughManager(codecManager(), *clip.format.get(), clip.data,
                                                     static_cast<uint32_t>(clip.data.size()),
                                                     static_cast<uint32_t>(clip.data.size()));
    ASSERT_EQ(whole.failure, CodecResult::Ok);
    ASSERT_FALSE(whole.samples.empty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("heard.wav").toStdString();
    chooseSoundDevice("file:" + path);
    NoticeLog log;
    SoundOutHandle handle = 0;
    ASSERT_EQ(soundOutOpen(&handle, SoundMapperId, clip.format.get(), log.notify(), SoundOpenMode::Play),
              SoundResult::Ok);
    // Pieces of 1000 bytes end inside frames of about 418 bytes.
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (std::size_t offset = 0; offset < clip.data.size(); offset += 1000) {
        const std::size_t bytes = std::min<std::size_t>(1000, clip.data.size() - offset);
        auto buffer = std::make_unique<Buffer>(static_cast<uint32_t>(bytes));
        std::copy_n(clip.data.begin() + static_cast<std::ptrdiff_t>(offset), bytes, buffer->data.begin());
        ASSERT_EQ(soundOutPrepareHeader(handle, &buffer->header), SoundResult::Ok);
        ASSERT_EQ(soundOutWrite(handle, &buffer->header), SoundResult::Ok);
        buffers.push_back(std::move(buffer));
    }
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_DONE) == buffers.size(); }));
    for (const auto& buffer : buffers)
        EXPECT_EQ(soundOutUnprepareHeader(handle, &buffer->header), SoundResult::Ok);
    ASSERT_EQ(soundOutClose(handle), SoundResult::Ok);

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(static_cast<uint8_t>(bytes[34]), 16) << "the file holds 16-bit PCM";
    std::vector<int16_t> heard((bytes.size() - 44) / 2);
    std::memcpy(heard.data(), bytes.data() + 44, heard.size() * 2);
    EXPECT_EQ(heard, whole.samples);
}

} // namespace
} // namespace cantrevo::test

// The file device writes exactly the bytes heard into a plain WAVE file.
#include "sound_test_support.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

// A file that cannot be opened gives an empty vector, so the failure shows up in readWave's size
// check rather than here.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Bytes are joined lowest first, so 0x10 0 0 0 reads as 16. The top byte is cast before its shift
// because a promoted int would overflow for bytes from 0x80 up. There is no bounds check: the
// caller must know that at + 3 lies inside the vector.
uint32_t le32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool tagAt(const std::vector<uint8_t>& bytes, std::size_t at, const char* tag) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct Recording {
    WaveFormatEx format;
    std::vector<uint8_t> data;
};

// Checks the header of a WAVE file written by the file device and returns format and data.
Recording readWave(const std::string& path) {
    const auto bytes = readFile(path);
    Recording recording{};
    EXPECT_GE(bytes.size(), 44u);
    // EXPECT_GE reports a short file but does not stop, and a fatal assertion cannot be used in a
    // function that returns a value. This return keeps the fixed offsets below inside the vector.
    if (bytes.size() < 44)
        return recording;
    EXPECT_TRUE(tagAt(bytes, 0, "RIFF"));
    // The RIFF size leaves out its own tag and size field. With 993 data bytes and one pad byte
    // the file has 1038 bytes and this field holds 1030.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_TRUE(tagAt(bytes, 8, "WAVE"));
    EXPECT_TRUE(tagAt(bytes, 12, "fmt "));
    EXPECT_EQ(le32(bytes, 16), 16u);
    recording.format.wFormatTag = le16(bytes, 20);
    recording.format.nChannels = le16(bytes, 22);
    recording.format.nSamplesPerSec = le32(bytes, 24);
    recording.format.nAvgBytesPerSec = le32(bytes, 28);
    recording.format.nBlockAlign = le16(bytes, 32);
    recording.format.wBitsPerSample = le16(bytes, 34);
    EXPECT_TRUE(tagAt(bytes, 36, "data"));
    const uint32_t dataBytes = le32(bytes, 40);
    EXPECT_EQ(44u + dataBytes + (dataBytes & 1), bytes.size()) << "the data chunk is padded to an even size";
    // The pad byte stays out of the data. The count is capped at what follows the header, so a
    // header that promises too much fails the check above instead of reading past the end.
    recording.data.assign(bytes.begin() + 44,
                          bytes.begin() + 44 + std::min<std::size_t>(dataBytes, bytes.size() - 44));
    return recording;
}

class FileDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("heard.wav").toStdString();
        chooseSoundDevice("file:" + path);
    }

    // A failed ASSERT leaves only this helper, so the calling test still runs on.
    void open(const WaveFormatEx& format) { ASSERT_EQ(device.open(format, log.notify()), SoundResult::Ok); }

    QTemporaryDir dir;
    std::string path;
    NoticeLog log;
    TestDevice device;
};

// bufferBytes must be a whole number of sample blocks, which is why the cases spell it as block
// size times frames.
struct FormatCase {
    const char* name;
    WaveFormatEx format;
    uint32_t bufferBytes;
};

class FileDeviceFormats : public FileDeviceTest, public ::testing::WithParamInterface<FormatCase> {};

// Odd and even sizes, so that the pad byte of an odd data chunk is covered.
TEST_P(FileDeviceFormats, FileHoldsEveryByteHeard) {
    const FormatCase& row = GetParam();
    open(row.format);
    device.write(3, row.bufferBytes);
    // One notice per buffer is expected, so three mean that everything was played. Closing earlier
    // could cut off the end.
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_DONE) == 3; }));
    device.close();

    const Recording recording = readWave(path);
    EXPECT_EQ(recording.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(recording.format.nChannels, row.format.nChannels);
    EXPECT_EQ(recording.format.nSamplesPerSec, row.format.nSamplesPerSec);
    EXPECT_EQ(recording.format.nAvgBytesPerSec, row.format.nAvgBytesPerSec);
    EXPECT_EQ(recording.format.nBlockAlign, row.format.nBlockAlign);
    EXPECT_EQ(recording.format.wBitsPerSample, row.format.wBitsPerSample);
    EXPECT_EQ(recording.data, device.allBytes());
}

// Each buffer lasts 20 to 30 ms, for example 331 / 11025 s, so a case plays for less than 100 ms.
// Three buffers of 331 bytes make 993, an odd data chunk; three of 332 make 996, an even one.
INSTANTIATE_TEST_SUITE_P(Formats, FileDeviceFormats,
                         ::testing::Values(FormatCase{"Mono8OddSize", pcmFormat(11025, 1, 8), 331},
                                           FormatCase{"Mono8EvenSize", pcmFormat(11025, 1, 8), 332},
                                           FormatCase{"Stereo16", pcmFormat(44100, 2, 16), 4 * 1102},
                                           FormatCase{"Stereo24", pcmFormat(48000, 2, 24), 6 * 960},
                                           FormatCase{"Quad32", pcmFormat(8000, 4, 32), 16 * 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDeviceTest, ResetKeepsThePartHeardAndDropsTheRest) {
    const WaveFormatEx format = pcmFormat(8000, 1, 16);
    open(format);
    // At 16 bytes per ms each buffer lasts 100 ms, so the reset after about 130 ms falls inside
    // the second one.
    device.write(2, 1600);
    waitProcessingEvents(130);
    SoundPosition before;
    ASSERT_EQ(soundOutGetPosition(device.handle, before), SoundResult::Ok);
    ASSERT_EQ(soundOutReset(device.handle), SoundResult::Ok);
    SoundPosition after;
    ASSERT_EQ(soundOutGetPosition(device.handle, after), SoundResult::Ok);
    EXPECT_EQ(after.bytes, 0u);
    device.close();

    const Recording recording = readWave(path);
    const auto written = device.allBytes();
    // What was heard up to the reset: at least what the position showed just before it.
    EXPECT_GE(recording.data.size(), before.bytes);
    // The allowance is 50 ms of sound, 800 bytes. With about 2080 bytes heard the limit is near
    // 2880, still below the 3200 written, so a file holding both whole buffers would fail.
    EXPECT_LT(recording.data.size(), before.bytes + 16 * 50);
    EXPECT_EQ(recording.data.size() % format.nBlockAlign, 0u);
    EXPECT_TRUE(std::equal(recording.data.begin(), recording.data.end(), written.begin()));
}

TEST_F(FileDeviceTest, PausedTimeAddsNothingToTheFile) {
    const WaveFormatEx format = pcmFormat(8000, 1, 8);
    open(format);
    // Pausing comes before the write so that nothing can be heard until the restart. The 80 ms
    // wait is longer than the 50 ms the buffer lasts, and silence written for the pause would make
    // the file longer than 400 bytes.
    ASSERT_EQ(soundOutPause(device.handle), SoundResult::Ok);
    device.write(1, 400);
    waitProcessingEvents(80);
    ASSERT_EQ(soundOutRestart(device.handle), SoundResult::Ok);
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_DONE) == 1; }));
    device.close();
    EXPECT_EQ(readWave(path).data, device.allBytes());
}

TEST_F(FileDeviceTest, EachOpenWritesAFileOfItsOwn) {
    const WaveFormatEx format = pcmFormat(8000, 1, 8);
    open(format);
    device.write(1, 200);
    ASSERT_TRUE(log.waitFor([&] { return log.count(MM_WOM_DONE) == 1; }));
    device.close();
    device.owned.clear();

    // The second run uses the same path and writes nothing, so any of the first run's 200 bytes
    // still in the file would show.
    open(format);
    device.close();
    EXPECT_TRUE(readWave(path).data.empty());
}

TEST_F(FileDeviceTest, FileThatCannotBeCreatedFailsTheOpen) {
    chooseSoundDevice("file:" + dir.filePath("missing/folder/heard.wav").toStdString());
    const WaveFormatEx format = pcmFormat(8000, 1, 8);
    // The same unusable path passes a format query; only opening for play reports the file error,
    // and the handle stays 0 after both calls.
    EXPECT_EQ(soundOutOpen(&device.handle, SoundMapperId, &format, log.notify(), SoundOpenMode::QueryFormat),
              SoundResult::Ok);
    EXPECT_EQ(soundOutOpen(&device.handle, SoundMapperId, &format, log.notify(), SoundOpenMode::Play),
              SoundResult::FileFailed);
    EXPECT_EQ(device.handle, 0u);
    std::string text;
    ASSERT_EQ(soundOutGetErrorText(SoundResult::FileFailed, text), SoundResult::Ok);
    EXPECT_EQ(text, "The sound file could not be written");
}

} // namespace
} // namespace cantrevo::test

/*
 * Builds small wave files from byte pieces, runs them through the wio functions and checks return
 * codes, block fields and the bytes on disk. Reading takes two steps: wioReadWaveHeader fills a
 * block from a file, and wioOpenForRead makes it readable, after which reads and seeks move
 * position and bytesLeft together. Writing runs from wioCreateBlock through wioCreateWaveFile and
 * wioWrite to wioCloseFile, and the finished file is checked after the close. The later tests need
 * no block and cover unit conversions, format records, descriptions and file names. Calls that
 * return a code give 0 for success, while wioRead and wioWrite return a byte count or -1.
 */
#include "../named_cases.h"
#include "audio/mul_div.h"
#include "audio/wave_io.h"
#include "wave_fixtures.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

using namespace fixtures;

// Derives the two dependent fields so that they agree with the others: two channels of 16 bits
// give a block of 4 bytes, and at 44,100 Hz a byte rate of 176,400. Tests that need an
// inconsistent record write out the fields themselves.
WaveFormatEx pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    const auto blockAlign = static_cast<uint16_t>(channels * bits / 8);
    return WaveFormatEx{WAVE_FORMAT_PCM, channels, rate, blockAlign * rate, blockAlign, bits, 0};
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty folder,
// which is deleted with its files when dir is destroyed.
class WaveIO : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // The file name is fixed, so a second call in the same test would overwrite the first file.
    // The checks are EXPECT because ASSERT can only be used in functions returning void; callers
    // therefore test the returned block before using it.
    std::unique_ptr<WaveIOBlock> openWave(const Bytes& file) {
        const std::string name = path("read.wav");
        writeFile(name, file);
        std::unique_ptr<WaveIOBlock> block;
        EXPECT_EQ(wioReadWaveHeader(block, name), 0);
        if (block) {
            EXPECT_EQ(wioOpenForRead(block.get()), 0);
        }
        return block;
    }

    QTemporaryDir dir;
};

TEST_F(WaveIO, ReadOfMoreThanIsLeftReturnsTheRestThenMinusOne) {
    auto block = openWave(pcmWave(1, 8000, 8, ramp(1000)));
    ASSERT_TRUE(block);
    Bytes buffer(4096);
    // The count returned is what was delivered, not what was asked for. Only the next read, which
    // finds nothing left, gives -1.
    EXPECT_EQ(wioRead(block.get(), buffer.data(), 4096), 1000);
    EXPECT_EQ(block->position, 1000);
    EXPECT_EQ(block->bytesLeft, 0);
    EXPECT_EQ(wioRead(block.get(), buffer.data(), 4096), -1);
}

TEST_F(WaveIO, ReadsBlockByBlockTrackPositionAndBytesLeft) {
    const Bytes samples = ramp(4000);
    auto block = openWave(pcmWave(2, 22'050, 16, samples));
    ASSERT_TRUE(block);
    Bytes got;
    Bytes buffer(1024);
    // Each read takes 1024 bytes off the 4000: 2976, 1952 and 928 remain.
    for (int32_t expectedLeft : {2976, 1952, 928}) {
        ASSERT_EQ(wioRead(block.get(), buffer.data(), 1024), 1024);
        got.insert(got.end(), buffer.begin(), buffer.end());
        EXPECT_EQ(block->bytesLeft, expectedLeft);
        // Position counts sample frames, and a 16-bit stereo frame has 4 bytes. After the first
        // read that is (4000 - 2976) / 4 = 256.
        EXPECT_EQ(block->position, (4000 - expectedLeft) / 4);
    }
    ASSERT_EQ(wioRead(block.get(), buffer.data(), 1024), 928);
    // Only the first 928 bytes are new; the rest of the buffer still holds data from the read
    // before and must not be appended.
    got.insert(got.end(), buffer.begin(), buffer.begin() + 928);
    EXPECT_EQ(got, samples);
    EXPECT_EQ(block->position, 1000);
}

TEST_F(WaveIO, SeekClampsAndPositionsTheRead) {
    const Bytes samples = ramp(400);
    auto block = openWave(pcmWave(2, 44'100, 16, samples));
    ASSERT_TRUE(block);
    ASSERT_EQ(wioSeek(block.get(), 10), 0);
    EXPECT_EQ(block->position, 10);
    // Frame 10 starts at byte 40, which leaves 360 of the 400 bytes.
    EXPECT_EQ(block->bytesLeft, 360);
    uint8_t frame[4];
    ASSERT_EQ(wioRead(block.get(), frame, 4), 4);
    EXPECT_EQ(Bytes(frame, frame + 4), Bytes(samples.begin() + 40, samples.begin() + 44));

    // The 400 bytes hold frames 0 to 99. A seek beyond them succeeds but lands on the last frame,
    // not behind it, so one frame of 4 bytes can still be read.
    ASSERT_EQ(wioSeek(block.get(), 5000), 0);
    EXPECT_EQ(block->position, 99);
    EXPECT_EQ(block->bytesLeft, 4);
    // Clamping works at the upper end only; a negative position is an error. A null block gives
    // 106 here too, where other calls such as wioOpenForRead answer null with 104.
    EXPECT_EQ(wioSeek(block.get(), -1), 106);
    EXPECT_EQ(wioSeek(nullptr, 0), 106);
}

TEST_F(WaveIO, SeekWithoutSamplesGoesToZeroWithNothingToRead) {
    auto block = openWave(pcmWave(1, 8000, 8, {}));
    ASSERT_TRUE(block);
    // With no frames there is no last frame to clamp to, so the position becomes 0 and the seek
    // still counts as a success.
    ASSERT_EQ(wioSeek(block.get(), 3), 0);
    EXPECT_EQ(block->position, 0);
    uint8_t byte;
    EXPECT_EQ(wioRead(block.get(), &byte, 1), -1);
}

TEST_F(WaveIO, SeekOnAClosedBlockOnlyMovesThePosition) {
    auto block = openWave(pcmWave(1, 8000, 8, ramp(100)));
    ASSERT_TRUE(block);
    ASSERT_EQ(wioCloseFile(block.get()), 0);
    EXPECT_EQ(block->position, 0);
    // Without an open file the seek just records where reading is to start. bytesLeft stays 0, so
    // a read fails until the block is opened again.
    ASSERT_EQ(wioSeek(block.get(), 40), 0);
    EXPECT_EQ(block->position, 40);
    EXPECT_EQ(block->bytesLeft, 0);
    uint8_t byte;
    EXPECT_EQ(wioRead(block.get(), &byte, 1), -1);
    // Opening honours the recorded position: 100 bytes less the 40 skipped leave 60, and the first
    // byte read is number 40.
    ASSERT_EQ(wioOpenForRead(block.get()), 0);
    EXPECT_EQ(block->bytesLeft, 60);
    ASSERT_EQ(wioRead(block.get(), &byte, 1), 1);
    EXPECT_EQ(byte, ramp(100)[40]);
}

TEST_F(WaveIO, ReadingStopsAtTheDataEvenWhenFramesRoundUp) {
    // 8926 bytes per second for 8000 frames: the byte count of all frames rounds up a block.
    const Bytes format = cat({format16(0x02, 1, 8000, 8926, 512, 4), le16(2), le16(1017)});
    // This chunk lies behind the data, so a read that trusted the rounded-up count would find real
    // bytes there and return too many, rather than being stopped by the end of the file.
    const Bytes info = chunk("LIST", cat({text("INFO"), chunk("INAM", cat({text("x"), Bytes{0}}))}));
    auto block = openWave(riff(cat({chunk("fmt ", format), chunk("data", ramp(2048)), info})));
    ASSERT_TRUE(block);
    // Makes sure the case is the intended one. 2048 bytes convert to 1836 frames, and these
    // convert back to about 2048.5 bytes, just over the four blocks of 512 that the file holds.
    ASSERT_GT(wioSamplesToBytes(*block->format.get(), block->totalSamples), block->dataLength);
    Bytes buffer(4096);
    EXPECT_EQ(wioRead(block.get(), buffer.data(), 4096), 2048);
    EXPECT_EQ(wioRead(block.get(), buffer.data(), 4096), -1);
}

TEST_F(WaveIO, OpenForReadFailsWhenTheFileIsGoneOrChanged) {
    const std::string name = path("gone.wav");
    writeFile(name, pcmWave(1, 8000, 8, ramp(10)));
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, name), 0);
    // Reading the header does not keep a claim on the contents: the file is replaced between the
    // two steps, and the open has to notice. The block must then be left without a file.
    writeFile(name, text("not a wave file at all, just text"));
    EXPECT_EQ(wioOpenForRead(block.get()), 106);
    EXPECT_FALSE(block->file);
    ASSERT_TRUE(wioDeleteFile(name));
    EXPECT_EQ(wioOpenForRead(block.get()), 106);
    EXPECT_EQ(wioOpenForRead(nullptr), 104);
}

TEST_F(WaveIO, SeekFailsWhenTheDataHeaderIsNoLongerThere) {
    const std::string name = path("moved.wav");
    writeFile(name, pcmWave(1, 8000, 8, ramp(10)));
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, name), 0);
    // The new file is still a valid wave, but the junk chunk takes 8 + 4 bytes and moves the start
    // of the samples from 44 to 56. The block describes the old layout, so opening must fail
    // rather than read from the wrong place.
    writeFile(name, riff(cat({chunk("junk", ramp(4)), chunk("fmt ", pcmFormat16(1, 8000, 8)),
                              chunk("data", ramp(10))})));
    EXPECT_EQ(wioOpenForRead(block.get()), 106);
}

TEST_F(WaveIO, IOBufferNeedsAnOpenFile) {
    auto block = openWave(pcmWave(1, 8000, 8, ramp(10)));
    ASSERT_TRUE(block);
    EXPECT_EQ(wioSetIOBuffer(block.get(), 32'768), 0);
    // A negative size and a closed file both give 101, while a missing block gives 104.
    EXPECT_EQ(wioSetIOBuffer(block.get(), -1), 101);
    EXPECT_EQ(wioSetIOBuffer(nullptr, 10), 104);
    ASSERT_EQ(wioCloseFile(block.get()), 0);
    EXPECT_EQ(wioSetIOBuffer(block.get(), 10), 101);
}

TEST_F(WaveIO, WrittenFileHasTheLayoutAndSizes) {
    const WaveFormatEx format = pcm(1, 22'050, 16);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioCreateBlock(block, &format), 0);
    const std::string name = path("written.wav");
    ASSERT_EQ(wioCreateWaveFile(block.get(), name), 0);
    // RIFF header 12, chunk header 8, format record 18 and data header 8 make 46. The record is
    // written with its cbSize field, hence 18 bytes and not 16.
    EXPECT_EQ(block->dataOffset, 46);
    const Bytes samples = ramp(4410);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(wioWrite(block.get(), samples.data(), 4410), 4410);
    // Ten writes of 4410 bytes make 44,100 bytes, or 22,050 frames of 2 bytes. The counts are kept
    // up to date during writing, before the close.
    EXPECT_EQ(block->totalSamples, 22'050);
    EXPECT_EQ(block->position, 22'050);
    ASSERT_EQ(wioCloseFile(block.get()), 0);
    EXPECT_FALSE(block->file);
    EXPECT_EQ(block->rangeEnd, 22'050);
    EXPECT_EQ(block->dataLength, 44'100);

    const Bytes file = readFile(name);
    // The 12 bytes at the end are the fact chunk: 8 for its header and 4 for the frame count.
    ASSERT_EQ(file.size(), 46u + 44'100 + 12);
    EXPECT_EQ(block->fileSize, static_cast<int64_t>(file.size()));
    // The RIFF size leaves out its own 8-byte header. It also covers the fact chunk behind the
    // data, so it can only be right once that chunk has been accounted for.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 46),
              cat({text("RIFF"), le32(static_cast<uint32_t>(file.size() - 8)), text("WAVE"), text("fmt "),
                   le32(18), pcmFormat16(1, 22'050, 16), le16(0), text("data"), le32(44'100)}));
    EXPECT_EQ(Bytes(file.end() - 12, file.end()), cat({text("fact"), le32(4), le32(22'050)}));
    EXPECT_EQ(wioFreeBlock(block), 0);

    // Reading the file back shows that the header reader accepts what the writer produced and
    // finds the same offset and lengths.
    std::unique_ptr<WaveIOBlock> reread;
    ASSERT_EQ(wioReadWaveHeader(reread, name), 0);
    EXPECT_EQ(reread->dataLength, 44'100);
    EXPECT_EQ(reread->totalSamples, 22'050);
    EXPECT_EQ(reread->dataOffset, 46);
}

TEST_F(WaveIO, OddDataAndNonPcmFormatsGetTheirPadBytes) {
    // The last field, cbSize, announces one extra byte. The record is thus 18 + 1 = 19 bytes long,
    // an odd size that needs padding in the file.
    const WaveFormatEx header{0x31, 1, 8000, 1625, 65, 0, 1};
    Bytes record(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header) + 18);
    record.push_back(0x40);
    std::unique_ptr<WaveIOBlock> block;
    // The extra byte must directly follow the fixed part in memory, because the copy made for the
    // block runs on past the structure by cbSize bytes.
    ASSERT_EQ(wioCreateBlock(block, reinterpret_cast<const WaveFormatEx*>(record.data())), 0);
    const std::string name = path("gsm.wav");
    ASSERT_EQ(wioCreateWaveFile(block.get(), name), 0);
    // The 1 is the pad byte after the 19-byte record; RIFF chunks start at even offsets. The
    // samples therefore begin at 48.
    EXPECT_EQ(block->dataOffset, 12 + 8 + 19 + 1 + 8);
    const Bytes samples = ramp(65);
    ASSERT_EQ(wioWrite(block.get(), samples.data(), 65), 65);
    ASSERT_EQ(wioCloseFile(block.get()), 0);

    const Bytes file = readFile(name);
    // Chunk sizes count the contents without the pad. The record occupies bytes 20 to 38, so its
    // extra byte is at 38 and the pad at 39.
    EXPECT_EQ(readLE32At(file, 16), 19u);
    EXPECT_EQ(file[20 + 18], 0x40);
    EXPECT_EQ(file[20 + 19], 0);
    EXPECT_EQ(readLE32At(file, 44), 65u);
    // The 65 samples occupy bytes 48 to 112, the pad is at 113 and the fact chunk starts at 114.
    // The RIFF size does include both pads.
    EXPECT_EQ(file[48 + 65], 0);
    EXPECT_EQ(Bytes(file.begin() + 48 + 66, file.begin() + 48 + 66 + 4), text("fact"));
    EXPECT_EQ(readLE32At(file, 4), file.size() - 8);
    std::unique_ptr<WaveIOBlock> reread;
    ASSERT_EQ(wioReadWaveHeader(reread, name), 0);
    EXPECT_EQ(reread->dataLength, 65);
    EXPECT_EQ(reread->format->cbSize, 1);
}

TEST_F(WaveIO, CopiedInfoAndDispAreWrittenBehindTheFact) {
    // Of these two items only INAM is expected in the copy; ISMP is left out when the list is
    // written.
    const Bytes items =
        cat({chunk("INAM", cat({text("Song"), Bytes{0}})), chunk("ISMP", cat({text("x"), Bytes{0}}))});
    const Bytes disp = chunk("DISP", cat({le32(CF_TEXT), text("abc"), Bytes{0}}));
    const std::string sourceName = path("source.wav");
    writeFile(sourceName,
              riff(cat({chunk("fmt ", pcmFormat16(1, 8000, 8)), chunk("LIST", cat({text("INFO"), items})),
                        disp, chunk("data", ramp(10))})));
    std::unique_ptr<WaveIOBlock> source;
    ASSERT_EQ(wioReadWaveHeader(source, sourceName), 0);

    const WaveFormatEx format = pcm(1, 8000, 8);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioCreateBlock(block, &format), 0);
    ASSERT_EQ(wioCopyInfo(block.get(), source.get()), 0);
    const std::string name = path("copy.wav");
    ASSERT_EQ(wioCreateWaveFile(block.get(), name), 0);
    ASSERT_EQ(wioWrite(block.get(), ramp(10).data(), 10), 10);
    ASSERT_EQ(wioCloseFile(block.get()), 0);

    const Bytes file = readFile(name);
    // The order is fixed by the writer, not taken over from the source: there the LIST chunk came
    // before DISP, here it comes last. The fact count is 10 because each 8-bit mono frame is one
    // byte.
    const Bytes tail =
        cat({chunk("fact", le32(10)), disp,
             chunk("LIST", cat({text("INFO"), chunk("INAM", cat({text("Song"), Bytes{0}}))}))});
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(tail.size()), file.end()), tail);
    EXPECT_EQ(wioCopyInfo(nullptr, source.get()), 104);
    EXPECT_EQ(wioCopyInfo(block.get(), nullptr), 104);
}

TEST_F(WaveIO, CreateNeedsABlockAndANameAndTouchesNothingOtherwise) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    std::unique_ptr<WaveIOBlock> block;
    EXPECT_EQ(wioCreateBlock(block, nullptr), 104);
    EXPECT_FALSE(block);
    ASSERT_EQ(wioCreateBlock(block, &format), 0);
    EXPECT_EQ(wioCreateWaveFile(nullptr, path("x.wav")), 104);
    EXPECT_EQ(wioCreateWaveFile(block.get(), ""), 104);
    // The two refused calls must not leave a file behind.
    EXPECT_FALSE(wioFileExists(path("x.wav")));
    // A folder that does not exist is a file error, 106, unlike the missing arguments above. The
    // block stays without a file, so the write that follows gives -1.
    EXPECT_EQ(wioCreateWaveFile(block.get(), path("no/such/folder/x.wav")), 106);
    EXPECT_FALSE(block->file);
    EXPECT_EQ(wioWrite(block.get(), "ab", 2), -1);
}

TEST_F(WaveIO, CreateBlockRefusesFormatsThatCannotBeConverted) {
    std::unique_ptr<WaveIOBlock> block;
    // Each row has a zero in one other field: channels, sample rate, byte rate, block size. The
    // block pointer must stay empty each time, so no half-built block is handed out.
    for (WaveFormatEx format :
         {WaveFormatEx{1, 0, 8000, 8000, 1, 8, 0}, WaveFormatEx{1, 1, 0, 8000, 1, 8, 0},
          WaveFormatEx{1, 1, 8000, 0, 1, 8, 0}, WaveFormatEx{1, 1, 8000, 8000, 0, 8, 0}}) {
        EXPECT_EQ(wioCreateBlock(block, &format), 101);
        EXPECT_FALSE(block);
    }
}

TEST_F(WaveIO, PcmBlockCarriesCbSizeZero) {
    WaveFormatEx format = pcm(2, 44'100, 16);
    // A PCM record has no extra bytes, so whatever cbSize says is ignored and stored as 0. Keeping
    // the 22 would claim bytes that the 18-byte copy does not have.
    format.cbSize = 22;
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioCreateBlock(block, &format), 0);
    EXPECT_EQ(block->format.size(), 18u);
    EXPECT_EQ(block->format->cbSize, 0);
    EXPECT_EQ(block->sourceFlags, 0u);
    ASSERT_TRUE(block->infoList);
    ASSERT_TRUE(block->dispList);
}

TEST_F(WaveIO, WriteRefusesBadCountsAndOverflowingLengths) {
    const WaveFormatEx format = pcm(1, 8000, 8);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioCreateBlock(block, &format), 0);
    ASSERT_EQ(wioCreateWaveFile(block.get(), path("w.wav")), 0);
    EXPECT_EQ(wioWrite(block.get(), "a", 0), -1);
    EXPECT_EQ(wioWrite(block.get(), "a", -4), -1);
    EXPECT_EQ(wioWrite(nullptr, "a", 1), -1);
    // Sets the length to the largest 32-bit signed value, so that one more byte would overflow it,
    // without writing 2 GB. The refused write must leave the block usable, as the write after the
    // reset shows.
    block->dataLength = 0x7FFF'FFFF;
    EXPECT_EQ(wioWrite(block.get(), "a", 1), -1);
    block->dataLength = 0;
    EXPECT_EQ(wioWrite(block.get(), "a", 1), 1);
    EXPECT_EQ(wioCloseFile(block.get()), 0);
    // Closing is repeatable: a block already closed and even a null block give 0.
    EXPECT_EQ(wioCloseFile(block.get()), 0);
    EXPECT_EQ(wioCloseFile(nullptr), 0);
}

TEST_F(WaveIO, FreeClosesAndClearsTheBlock) {
    auto block = openWave(pcmWave(1, 8000, 8, ramp(10)));
    ASSERT_TRUE(block);
    // The pointer is passed by reference and comes back empty, which is why the second call sees
    // no block and gives 104.
    EXPECT_EQ(wioFreeBlock(block), 0);
    EXPECT_FALSE(block);
    EXPECT_EQ(wioFreeBlock(block), 104);
}

TEST(WaveConversions, RoundedBetweenBytesSamplesAndMilliseconds) {
    const WaveFormatEx stereo16 = pcm(2, 44'100, 16);
    EXPECT_EQ(wioSamplesToBytes(stereo16, 1), 4);
    EXPECT_EQ(wioSamplesToBytes(stereo16, 1'000'000), 4'000'000);
    EXPECT_EQ(wioBytesToSamples(stereo16, 4'000'000), 1'000'000);
    EXPECT_EQ(wioSamplesToMs(stereo16, 44'100), 1000);
    EXPECT_EQ(wioMsToSamples(stereo16, 1000), 44'100);
    // 44.1 frames round to 44.
    EXPECT_EQ(wioMsToSamples(stereo16, 1), 44);
    const WaveFormatEx mono8 = pcm(1, 11'025, 8);
    EXPECT_EQ(wioBytesToSamples(mono8, 11'025), 11'025);
    EXPECT_EQ(wioBytesToMs(mono8, 11'025), 1000);
    // Rounding goes to the nearest millisecond: 5 bytes last 0.45 ms and give 0, 6 bytes last 0.54
    // ms and give 1.
    EXPECT_EQ(wioBytesToMs(mono8, 5), 0);
    EXPECT_EQ(wioBytesToMs(mono8, 6), 1);
    const WaveFormatEx adpcm{0x11, 1, 22'050, 11'100, 512, 4, 2};
    // Byte counts are made up to whole blocks, since a compressed block cannot be split: one
    // sample already needs all 512 bytes. Zero samples still need none.
    EXPECT_EQ(wioSamplesToBytes(adpcm, 1), 512);
    EXPECT_EQ(wioSamplesToBytes(adpcm, 0), 0);
}

TEST(WaveConversions, UnusableFormatsRaiseInsteadOfDividingByZero) {
    EXPECT_THROW(wioBytesToSamples(WaveFormatEx{1, 1, 8000, 0, 1, 8, 0}, 10), MulDivError);
    EXPECT_THROW(wioSamplesToBytes(WaveFormatEx{1, 1, 8000, 8000, 0, 8, 0}, 10), MulDivError);
    EXPECT_THROW(wioSamplesToMs(WaveFormatEx{1, 1, 0, 8000, 1, 8, 0}, 10), MulDivError);
    // The rate here is not zero but 2,147,483,648, one more than a signed 32-bit number can hold,
    // and it is refused in the same way.
    EXPECT_THROW(wioBytesToSamples(WaveFormatEx{1, 1, 0x8000'0000u, 8000, 1, 8, 0}, 10), MulDivError);
}

TEST(WaveFormats, SizeAndCopy) {
    EXPECT_EQ(wioSizeOfWaveFormat(nullptr), 0u);
    EXPECT_TRUE(wioCopyWaveFormat(nullptr).empty());
    WaveFormatEx pcmRecord = pcm(2, 44'100, 16);
    pcmRecord.cbSize = 22;
    EXPECT_EQ(wioSizeOfWaveFormat(&pcmRecord), 18u);
    const WaveFormatBuffer pcmCopy = wioCopyWaveFormat(&pcmRecord);
    EXPECT_EQ(pcmCopy.size(), 18u);
    EXPECT_EQ(pcmCopy->cbSize, 0);
    EXPECT_EQ(pcmCopy->nSamplesPerSec, 44'100u);

    // 50 bytes are the 18 of the structure and the 32 its cbSize announces. The filler 0xEE makes
    // it visible whether the extra bytes were copied too.
    Bytes record(50, 0xEE);
    const WaveFormatEx header{0x11, 1, 22'050, 11'100, 512, 4, 32};
    std::memcpy(record.data(), &header, 18);
    EXPECT_EQ(wioSizeOfWaveFormat(reinterpret_cast<const WaveFormatEx*>(record.data())), 50u);
    const WaveFormatBuffer copy = wioCopyWaveFormat(reinterpret_cast<const WaveFormatEx*>(record.data()));
    ASSERT_EQ(copy.size(), 50u);
    EXPECT_EQ(Bytes(copy.data(), copy.data() + 50), record);
}

TEST(WaveFormats, TagNames) {
    const WaveFormatEx ima{0x11, 1, 22'050, 11'100, 512, 4, 2};
    EXPECT_EQ(wioGetFormatName(&ima), "IMA ADPCM");
    const WaveFormatEx pcm16 = pcm(2, 44'100, 16);
    EXPECT_EQ(wioGetFormatName(&pcm16), "PCM");
    // A tag without a known name and a null record give the same text, so callers need no check of
    // their own.
    const WaveFormatEx unknown{0x99, 1, 8000, 8000, 1, 8, 0};
    EXPECT_EQ(wioGetFormatName(&unknown), "Unknown");
    const WaveFormatEx extensible{0xFFFE, 2, 48'000, 288'000, 6, 24, 22};
    EXPECT_EQ(wioGetFormatName(&extensible), "Extensible");
    const WaveFormatEx development{0xFFFF, 1, 8000, 8000, 1, 8, 0};
    EXPECT_EQ(wioGetFormatName(&development), "*DEVELOPMENT ONLY TAG*");
    EXPECT_EQ(wioGetFormatName(nullptr), "Unknown");
}

struct DescriptionCase {
    const char* name;
    WaveFormatEx format;
    const char* text;
};

class FormatDescription : public ::testing::TestWithParam<DescriptionCase> {
protected:
    // The default locale belongs to the whole process. It is fixed here so that the expected texts
    // do not depend on the machine, and put back afterwards for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(FormatDescription, ShowsRateBitsAndChannels) {
    EXPECT_EQ(wioGetFormatDescription(&GetParam().format), GetParam().text);
}

// The rate is shown in kHz with three decimals. One and two channels have words of their own, more
// are counted. In the ADPCM row 11,100 * 8 / 22,050 is 4.03, shown as 4 bits.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatDescription,
    ::testing::Values(DescriptionCase{"Stereo16At44100", pcm(2, 44'100, 16), "44.100 kHz, 16 Bit, Stereo"},
                      DescriptionCase{"Mono8At8000", pcm(1, 8000, 8), "8.000 kHz, 8 Bit, Mono"},
                      DescriptionCase{"Mono16At22050", pcm(1, 22'050, 16), "22.050 kHz, 16 Bit, Mono"},
                      DescriptionCase{"SixChannels", pcm(6, 48'000, 16), "48.000 kHz, 16 Bit, 6 Channels"},
                      // The bits come from the byte rate, not from wBitsPerSample.
                      DescriptionCase{"ImaBitsFromTheByteRate",
                                      WaveFormatEx{0x11, 1, 22'050, 11'100, 512, 4, 2},
                                      "22.050 kHz, 4 Bit, Mono"}),
    named_cases::CaseName());

TEST(FormatDescriptionLocale, UsesTheSeparatorsOfTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const WaveFormatEx format = pcm(2, 44'100, 16);
    // German uses the comma as its decimal sign, so the parts of the text are separated by
    // semicolons instead.
    EXPECT_EQ(wioGetFormatDescription(&format), "44,100 kHz; 16 Bit; Stereo");
    QLocale::setDefault(QLocale::system());
}

TEST(FormatDescriptionLocale, MissingOrEmptyFormatIsUnknown) {
    EXPECT_EQ(wioGetFormatDescription(nullptr), "Unknown");
    const WaveFormatEx noChannels{1, 0, 8000, 8000, 1, 8, 0};
    EXPECT_EQ(wioGetFormatDescription(&noChannels), "Unknown");
}

TEST_F(WaveIO, FileNameHelpers) {
    std::string name = "/music/waves/take.wav";
    wioStripFileName(name);
    // The closing slash is kept, so a leaf name can be appended directly. A name without a folder
    // becomes empty.
    EXPECT_EQ(name, "/music/waves/");
    name = "take.wav";
    wioStripFileName(name);
    EXPECT_EQ(name, "");
    name = "/a/./b/../c.wav";
    ASSERT_TRUE(wioQualifyFileName(name));
    // The dot is dropped and b is cancelled by the two dots after it. Nothing at this path has to
    // exist for that.
    EXPECT_EQ(name, "/a/c.wav");
    name = "";
    EXPECT_FALSE(wioQualifyFileName(name));
    EXPECT_FALSE(wioFileExists(path("none.wav")));
    EXPECT_FALSE(wioDeleteFile(path("none.wav")));
}

TEST_F(WaveIO, TemporaryNameIsANewFileBesideTheTarget) {
    const std::string target = path("target.wav");
    std::string name = target;
    // The argument works both ways: it goes in as the target, whose folder is used, and comes back
    // as the temporary name.
    ASSERT_TRUE(wioGetTempFileName(name));
    const std::string folder = dir.path().toStdString() + "/w";
    ASSERT_EQ(name.substr(0, folder.size()), folder);
    ASSERT_GT(name.size(), folder.size() + 4);
    EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
    const std::string number = name.substr(folder.size(), name.size() - folder.size() - 4);
    // The name is w, one to three hexadecimal digits and .TMP.
    EXPECT_LE(number.size(), 3u);
    EXPECT_EQ(number.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    EXPECT_TRUE(wioFileExists(name));
    // The file is really created, empty, which reserves the name. That is why the second call for
    // the same target must come back with another one.
    EXPECT_TRUE(readFile(name).empty());
    std::string second = target;
    ASSERT_TRUE(wioGetTempFileName(second));
    EXPECT_NE(second, name);
}

TEST_F(WaveIO, TemporaryNamesNeverNameAnExistingFile) {
    // Takes 1 to 256, which is w1 to w100 in hexadecimal, except A7. With one name free, the call
    // has to find exactly that one.
    for (int number = 1; number <= 256; ++number) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "w%X.TMP", static_cast<unsigned>(number));
        if (number != 0xA7)
            writeFile(path(leaf), text("taken"));
    }
    std::string name = path("x.wav");
    ASSERT_TRUE(wioGetTempFileName(name));
    EXPECT_EQ(name, path("wA7.TMP"));
    name = path("x.wav");
    // The call before created wA7.TMP, so now no number is left. The result is false, and the
    // files already there keep their contents.
    EXPECT_FALSE(wioGetTempFileName(name));
    EXPECT_EQ(readFile(path("w1.TMP")), text("taken"));
}

TEST_F(WaveIO, TemporaryNameInTheTemporaryFolderOrNowhere) {
    std::string name;
    ASSERT_TRUE(wioGetTempFileName(name));
    EXPECT_TRUE(wioFileExists(name));
    // With an empty name the file is made outside the fixture's folder, so it has to be deleted by
    // hand.
    EXPECT_TRUE(wioDeleteFile(name));
    name = path("no/such/folder/x.wav");
    EXPECT_FALSE(wioGetTempFileName(name));
}

} // namespace
} // namespace cantrevo

// Parsing WAVE files, sound and damaged: every file gets its result code and, when it parses, a
// block whose lengths stay inside what the file holds.
#include "../named_cases.h"
#include "audio/wave_io.h"
#include "wave_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace cantrevo {
namespace {

using namespace fixtures;
using named_cases::PrintTo;

// The largest value a 32-bit size field can hold; read as a signed number it would be -1.
constexpr uint32_t allBits = 0xFFFF'FFFFu;

// The last three default to 0, so rows for refused files stop at the result code. dataLength
// counts bytes, dataOffset runs from the start of the file and totalSamples counts frames:
// CommonHead has 400 bytes at 44, which are 100 frames.
struct ParseCase {
    const char* name;
    Bytes file;
    int result;
    int32_t dataLength = 0;
    int64_t dataOffset = 0;
    int32_t totalSamples = 0;
};

// 4 bytes a frame, so lengths that are no multiple of 4 get rounded down.
Bytes stereo16Format() {
    return pcmFormat16(2, 44'100, 16);
}

// One byte is one frame, so in the rows built on it the byte count and the sample count are equal.
Bytes mono8Format() {
    return pcmFormat16(1, 8000, 8);
}

// IMA ADPCM, 4 bits a sample in blocks of 256 bytes, with the byte rate its writers often give.
Bytes imaFormat() {
    // No samples per block are given, so the length comes from a 'fact' chunk or the byte rate:
    // 512 bytes give 512 * 22'050 / 16'000 = 705.6, rounded to 706. At 4 bits a sample 512 bytes
    // hold 1024 at most, which is why a count of 1024 is taken and 1025 is not.
    return format16(0x11, 1, 22'050, 16'000, 256, 4);
}

// Stereo IMA ADPCM at 44 100 Hz that declares its samples per block: 2041 in blocks of 2048 bytes.
Bytes imaStereoFormat(uint32_t avgBytes = 44'251) {
    // A stereo block starts with 8 header bytes that hold one frame, and the other 2040 bytes hold
    // one each, hence 2041. The 20-byte chunk puts the data at 48, or at 60 with a 'fact' in
    // front.
    return cat({format16(0x11, 2, 44'100, avgBytes, 2048, 4), le16(2), le16(2041)});
}

// Eleven blocks of that format, 22 451 frames, behind a 'fact' of the given count.
Bytes imaStereoFile(uint32_t factCount) {
    // All eleven blocks hold 11 * 2041 = 22'451 frames, the first ten 20'410. A count is believed
    // only if it ends inside the last block, from 20'411 to 22'451; otherwise the blocks decide.
    return riff(cat(
        {chunk("fmt ", imaStereoFormat()), chunk("fact", le32(factCount)), chunk("data", ramp(11 * 2048))}));
}

// The rows build their files from chunks, so offsets can be added up by hand: 12 bytes of RIFF
// head, then for each chunk 8 bytes of header, the payload and a pad byte if that is odd.
std::vector<ParseCase> parseCases() {
    // 24 bytes with its header, so data directly behind it starts at 12 + 24 + 8 = 44.
    const Bytes mono8 = chunk("fmt ", mono8Format());
    // In DataSizeZeroRunsToTheEnd 10 bytes follow this format; 8 of them make whole frames, which
    // gives 2.
    const Bytes stereo16 = chunk("fmt ", stereo16Format());
    // Also 24 bytes: 8 of LIST header, 4 for INFO and 12 for the title.
    // EmptyDataThenSecondDataChunk therefore has its samples at 44 + 24 + 8 = 76.
    const Bytes info = titleList();
    // When a chunk behind the data runs past the end of the file, the data is taken to the end,
    // that chunk's header included: 100 + 8 + 2 = 110 in LastChunkCutShortAfterData. In front of
    // the data such a chunk gives 106. The rows with 101 all lack a usable 'fmt ' chunk, but
    // UnfinishedDataBeforeFormat shows that a missing one can also end in 106.
    return {
        {"CommonHead", pcmWave(2, 44'100, 16, ramp(400)), 0, 400, 44, 100},
        {"DataSizeZeroRunsToTheEnd", riff(cat({stereo16, chunk("data", {}), ramp(10)})), 0, 8, 44, 2},
        {"OddDataChunkFollowedByAChunkLeavesItsPadByteOut", riff(cat({mono8, chunk("data", ramp(5)), info})),
         0, 5, 44, 5},
        {"OddLastDataChunkCountsItsPadByte", riff(cat({mono8, chunk("data", ramp(5))})), 0, 6, 44, 6},
        {"OddDataChunkBeforeAChunkCutShortCountsItsPadByte",
         riff(cat({mono8, chunk("data", ramp(5)), text("LIST"), le32(500), text("IN")})), 0, 16, 44, 16},
        {"RiffSizeLargerThanTheFile", riff(cat({mono8, chunk("data", ramp(100))}), 5000), 0, 100, 44, 100},
        // A chunk that runs past the end does not end the data: its bytes count as samples.
        {"LastChunkCutShortAfterData",
         riff(cat({mono8, chunk("data", ramp(100)), text("LIST"), le32(500), text("IN")})), 0, 110, 44, 110},
        {"BytesBehindTheRiffFormAreSamples",
         cat({riff(cat({mono8, chunk("data", ramp(100))})), text("TAG+extra")}), 0, 109, 44, 109},
        {"EmptyDataThenSecondDataChunk", riff(cat({mono8, chunk("data", {}), info, chunk("data", ramp(30))})),
         0, 30, static_cast<int64_t>(44 + info.size() + 8), 30},
        {"FactValueIsNotUsed", riff(cat({mono8, chunk("fact", le32(9999)), chunk("data", ramp(20))})), 0, 20,
         56, 20},
        // 512 bytes at 16 000 bytes a second would be 706 samples.
        {"CompressedFactCountIsTheLength",
         riff(cat({chunk("fmt ", imaFormat()), chunk("fact", le32(1010)), chunk("data", ramp(512))})), 0, 512,
         56, 1010},
        {"CompressedFactTheDataJustHolds",
         riff(cat({chunk("fmt ", imaFormat()), chunk("fact", le32(1024)), chunk("data", ramp(512))})), 0, 512,
         56, 1024},
        {"CompressedFactTheDataCannotHoldIsIgnored",
         riff(cat({chunk("fmt ", imaFormat()), chunk("fact", le32(1025)), chunk("data", ramp(512))})), 0, 512,
         56, 706},
        {"CompressedFactZeroIsIgnored",
         riff(cat({chunk("fmt ", imaFormat()), chunk("fact", le32(0)), chunk("data", ramp(512))})), 0, 512,
         56, 706},
        {"CompressedFactTooShortForACountIsSkipped",
         riff(cat({chunk("fmt ", imaFormat()), chunk("fact", le16(1010)), chunk("data", ramp(512))})), 0, 512,
         54, 706},
        {"CompressedFactWithoutDataIsIgnored",
         riff(cat({chunk("fmt ", imaFormat()), chunk("fact", le32(1010)), chunk("data", {})})), 0, 0, 56, 0},
        {"CompressedFactBehindTheDataCounts",
         riff(cat({chunk("fmt ", imaFormat()), chunk("data", ramp(512)), chunk("fact", le32(1010))})), 0, 512,
         44, 1010},
        {"CompressedSecondFactEndsTheWalkAndTheFirstCounts",
         riff(cat({chunk("fmt ", imaFormat()), chunk("data", ramp(512)), chunk("fact", le32(1010)),
                   chunk("fact", le32(2)), ramp(4)})),
         0, 512, 44, 1010},
        // A writer that counts one channel's samples gives half the frames of a stereo file.
        {"BlockCodecFactOfHalfItsFramesIsIgnored", imaStereoFile(11'225), 0, 11 * 2048, 60, 22'451},
        {"BlockCodecFactInItsLastBlockIsTheLength", imaStereoFile(20'411), 0, 11 * 2048, 60, 20'411},
        {"BlockCodecFactOfAllItsBlocksIsTheLength", imaStereoFile(22'451), 0, 11 * 2048, 60, 22'451},
        {"BlockCodecFactEndingBeforeItsLastBlockIsIgnored", imaStereoFile(20'410), 0, 11 * 2048, 60, 22'451},
        {"BlockCodecFactBeyondItsBlocksIsIgnored", imaStereoFile(22'452), 0, 11 * 2048, 60, 22'451},
        // 22 528 bytes at 16 000 bytes a second would be 62 093 frames.
        {"BlockCodecWithoutFactHoldsItsBlocksFramesWhateverItsByteRate",
         riff(cat({chunk("fmt ", imaStereoFormat(16'000)), chunk("data", ramp(11 * 2048))})), 0, 11 * 2048,
         48, 22'451},
        // GSM 6.10 tells no bits a sample: one bit each is the most the data can hold, 5200 here; its
        // byte rate would give 4000.
        {"FactOfAFormatWithoutBitsASample",
         riff(cat({chunk("fmt ", format16(0x31, 1, 8000, 1300, 65, 0)), chunk("fact", le32(3200)),
                   chunk("data", ramp(650))})),
         0, 650, 56, 3200},
        {"FactOfAFormatWithoutBitsASampleBeyondABitEach",
         riff(cat({chunk("fmt ", format16(0x31, 1, 8000, 1300, 65, 0)), chunk("fact", le32(5201)),
                   chunk("data", ramp(650))})),
         0, 650, 56, 4000},
        // Writers give MPEG Layer 3 files the samples of a frame as nBlockAlign; the data is not cut to it.
        {"Mp3DataIsTakenWholeWhateverItsBlockAlign",
         riff(cat({chunk("fmt ", format16(0x55, 2, 44'100, 16'000, 1152, 0)), chunk("data", ramp(1000))})), 0,
         1000, 44, 2756},
        {"ChunksInAnyOrder", riff(cat({info, chunk("data", ramp(20)), mono8})), 0, 20,
         static_cast<int64_t>(12 + info.size() + 8), 20},
        {"UnknownChunksAreSkipped",
         riff(cat({chunk("junk", ramp(7)), mono8, chunk("bext", ramp(3)), chunk("data", ramp(4))})), 0, 4,
         12 + 16 + 24 + 12 + 8, 4},
        {"FormatWithoutData", riff(mono8), 106},
        {"DataWithoutFormat", riff(chunk("data", ramp(10))), 101},
        {"RiffOfAnotherForm", riff(cat({mono8, chunk("data", ramp(10))}), std::nullopt, "AVI "), 106},
        {"NotRiff", cat({text("RIFX"), le32(100), text("WAVE"), mono8, chunk("data", ramp(10))}), 106},
        {"EmptyFile", {}, 106},
        {"TruncatedRiffHeader", text("RIFF\x10\0\0\0WA"), 106},
        {"HeaderOnly", riff({}), 101},
        {"TruncatedFormatChunk",
         cat({text("RIFF"), le32(36), text("WAVE"), text("fmt "), le32(16), Bytes{1, 0, 1}}), 106},
        {"FormatTooShort", riff(cat({chunk("fmt ", Bytes{1, 0}), chunk("data", ramp(10))})), 101},
        {"ZeroBlockAlign",
         riff(cat({chunk("fmt ", format16(1, 1, 8000, 8000, 0, 8)), chunk("data", ramp(10))})), 101},
        {"ZeroChannels",
         riff(cat({chunk("fmt ", format16(1, 0, 8000, 8000, 1, 8)), chunk("data", ramp(10))})), 101},
        {"ZeroRate", riff(cat({chunk("fmt ", format16(1, 1, 0, 8000, 1, 8)), chunk("data", ramp(10))})), 101},
        {"PcmBitsBelowAByte",
         riff(cat({chunk("fmt ", format16(1, 1, 8000, 8000, 1, 4)), chunk("data", ramp(10))})), 101},
        {"NonPcmZeroAverageRate",
         riff(cat({chunk("fmt ", format16(2, 1, 8000, 0, 256, 4)), chunk("data", ramp(10))})), 101},
        {"NonPcmRateOutOfRange",
         riff(cat({chunk("fmt ", format16(2, 1, allBits, 4000, 256, 4)), chunk("data", ramp(10))})), 101},
        {"NonPcmImplausibleAverageRate",
         riff(cat({chunk("fmt ", format16(2, 1, 1, 0x7FFF'FFFF, 256, 4)), chunk("data", ramp(10))})), 101},
        {"PcmBlockTooLarge",
         riff(cat({chunk("fmt ", format16(1, 0xFFFF, 8000, 1, 1, 0xFFFF)), chunk("data", ramp(10))})), 101},
        {"PcmAverageRateOutOfRange",
         riff(cat({chunk("fmt ", format16(1, 8, 0x7FFF'0000, 1, 1, 32)), chunk("data", ramp(10))})), 101},
        {"RiffSizeAllBits", riff(cat({mono8, chunk("data", ramp(100))}), allBits), 0, 100, 44, 100},
        {"UnfinishedRecordingDataSizeAllBits",
         riff(cat({mono8, text("data"), le32(allBits), ramp(101)}), allBits), 0, 101, 44, 101},
        {"DataSizeLargerThanTheFile", riff(cat({mono8, text("data"), le32(5000), ramp(64)})), 0, 64, 44, 64},
        {"UnfinishedDataBeforeFormat", riff(cat({text("data"), le32(allBits), ramp(64)}), allBits), 106},
        {"HugeChunkBeforeData",
         riff(cat({mono8, text("junk"), le32(0xFFFF'FFF0u), ramp(20), chunk("data", ramp(10))})), 106},
        {"HugeChunkAfterData",
         riff(cat({mono8, chunk("data", ramp(10)), text("junk"), le32(0xFFFF'FFF0u), ramp(20)})), 0, 38, 44,
         38},
        {"FormatSizeNear2To31",
         riff(cat({text("fmt "), le32(0x7FFF'FFFFu), mono8Format(), chunk("data", ramp(10))})), 106},
        {"OddChunkWithoutPadByte",
         riff(cat({mono8, chunk("junk", ramp(3), std::nullopt, false), chunk("data", ramp(10))})), 106},
        {"LyingListSize",
         riff(cat({mono8, chunk("data", ramp(10)), text("LIST"), le32(0x7FFF'0000u), text("INFO")})), 0, 22,
         44, 22},
        {"LyingItemInsideList",
         riff(cat({mono8, text("LIST"), le32(16), text("INFO"), text("INAM"), le32(500), text("abc"),
                   Bytes{0}, chunk("data", ramp(10))})),
         0, 10, 12 + 24 + 8 + 16 + 8, 10},
        {"LyingDispSize",
         riff(cat({mono8, chunk("data", ramp(10)), text("DISP"), le32(allBits), le32(1), text("ab")})), 0, 24,
         44, 24},
        {"TinyDispAndList",
         riff(cat({mono8, chunk("DISP", le32(1)), chunk("LIST", text("INFO")), chunk("data", ramp(4))})), 0,
         4, 12 + 24 + 12 + 12 + 8, 4},
        {"SecondFormatEndsTheWalk",
         riff(cat({mono8, chunk("fmt ", stereo16Format()), chunk("data", ramp(10))})), 106},
        {"SecondFactEndsTheWalk",
         riff(cat({mono8, chunk("data", ramp(8)), chunk("fact", le32(1)), chunk("fact", le32(2)), ramp(4)})),
         0, 8, 44, 8},
    };
}

// A failing row is printed by PrintTo as its name; without that GoogleTest would dump the raw
// bytes of the ParseCase.
class WaveParse : public ::testing::TestWithParam<ParseCase> {};

// Parses the head, then opens the same block and reads its data, so the lengths are checked
// against the row and also against the bytes that are really in the file.
TEST_P(WaveParse, GivesTheResultCodeAndLengthsInsideTheFile) {
    const auto& row = GetParam();
    QTemporaryDir dir;
    const std::string name = dir.filePath("case.wav").toStdString();
    writeFile(name, row.file);
    std::unique_ptr<WaveIOBlock> block;
    ASSERT_EQ(wioReadWaveHeader(block, name), row.result);
    // wioIsWaveFile has to agree with the full parse, for damaged files too.
    EXPECT_EQ(wioIsWaveFile(name), row.result == 0);
    if (row.result != 0) {
        // A refused file must not leave a half-filled block with the caller.
        EXPECT_FALSE(block);
        return;
    }
    ASSERT_TRUE(block);
    EXPECT_EQ(block->dataLength, row.dataLength);
    EXPECT_EQ(block->dataOffset, row.dataOffset);
    EXPECT_EQ(block->totalSamples, row.totalSamples);
    EXPECT_EQ(block->rangeEnd, row.totalSamples);
    // The size on disk, not the one in the RIFF header, which several rows falsify.
    EXPECT_EQ(block->fileSize, static_cast<int64_t>(row.file.size()));
    // Whatever a size field claims, the data may not reach beyond the end of the file.
    EXPECT_LE(block->dataOffset + block->dataLength, block->fileSize);
    // Parsing does not keep the file open; wioOpenForRead has to come before the first read.
    EXPECT_FALSE(block->file);
    EXPECT_EQ(block->fileName, name);
    EXPECT_EQ(block->sourceFlags, wioSourceFile);

    // The data read back are exactly the file's bytes at the data offset.
    ASSERT_EQ(wioOpenForRead(block.get()), 0);
    // 64 bytes more than the data, so a read that missed the end of the data would bring in what
    // follows it in the file and return too large a count.
    Bytes samples(static_cast<std::size_t>(block->dataLength) + 64);
    const int32_t got = wioRead(block.get(), samples.data(), static_cast<int32_t>(samples.size()));
    // At the end of the data wioRead gives -1 and not 0, so a file without samples answers -1 to
    // its very first read.
    EXPECT_EQ(got, row.dataLength == 0 ? -1 : row.dataLength);
    if (got > 0) {
        // The bytes are compared with the row's own file, so a wrong offset shows even when the
        // length is right.
        const auto start = row.file.begin() + block->dataOffset;
        EXPECT_EQ(Bytes(samples.begin(), samples.begin() + got), Bytes(start, start + got));
    }
    // The first read took everything there was, so a second one has to report the end.
    EXPECT_EQ(wioRead(block.get(), samples.data(), 16), -1);
    EXPECT_EQ(wioCloseFile(block.get()), 0);
    EXPECT_EQ(wioFreeBlock(block), 0);
}

// The row names end up in the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, WaveParse, ::testing::ValuesIn(parseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class WaveParseFile : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT_EQ works only in functions that return void. After a failed parse
    // the pointer may be empty, so each caller asserts on it before using the block.
    std::unique_ptr<WaveIOBlock> parse(const Bytes& file) {
        const std::string name = dir.filePath("file.wav").toStdString();
        writeFile(name, file);
        std::unique_ptr<WaveIOBlock> block;
        EXPECT_EQ(wioReadWaveHeader(block, name), 0);
        return block;
    }
    QTemporaryDir dir;
};

TEST_F(WaveParseFile, SixteenBytePcmFormatGetsCbSizeZero) {
    auto block = parse(pcmWave(2, 44'100, 16, ramp(40)));
    ASSERT_TRUE(block);
    const WaveFormatEx& format = *block->format.get();
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44'100u);
    EXPECT_EQ(format.nAvgBytesPerSec, 176'400u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
    // The chunk has only 16 bytes, yet the block holds a complete WaveFormatEx of 18, so reading
    // cbSize stays inside the buffer.
    EXPECT_EQ(block->format.size(), 18u);
}

TEST_F(WaveParseFile, WrongPcmFieldsAreRecomputedAfterRoundingWithTheFilesOwn) {
    // The file says 3 bytes per frame: 10 bytes round down to 9, then the true alignment is 2.
    auto block =
        parse(riff(cat({chunk("fmt ", format16(1, 1, 8000, 1234, 3, 16)), chunk("data", ramp(10))})));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->format->nBlockAlign, 2);
    EXPECT_EQ(block->format->nAvgBytesPerSec, 16'000u);
    // 10 rounded down to a multiple of the file's 3; rounding with the corrected 2 would have kept
    // all 10.
    EXPECT_EQ(block->dataLength, 9);
    // 9 bytes are 4.5 frames of 2 bytes, and the half is rounded up.
    EXPECT_EQ(block->totalSamples, 5);
}

// Its frames vary in length, so the unit of every byte position is the byte.
TEST_F(WaveParseFile, AnMp3FileIsReadInBytesWhateverBlockAlignItsWriterGave) {
    auto block =
        parse(riff(cat({chunk("fmt ", format16(0x55, 1, 22'050, 4000, 576, 0)), chunk("data", ramp(999))})));
    ASSERT_TRUE(block);
    // The 576 from the file is replaced by 1. Cutting the data to whole blocks of 576 would have
    // left 576 of its 1000 bytes.
    EXPECT_EQ(block->format->nBlockAlign, 1);
    EXPECT_EQ(block->dataLength, 999 + 1) << "with the pad byte";
    // 2205 * 4000 / 22'050 = 400, with no rounding to a larger unit.
    EXPECT_EQ(wioSamplesToBytes(*block->format.get(), 2205), 400)
        << "a tenth of a second, not a block of 576";
}

TEST_F(WaveParseFile, CbSizeClaimingMoreThanTheChunkIsCutToWhatItHolds) {
    // cbSize claims 40 extra bytes, but only two follow it in this 20-byte chunk.
    const Bytes format = cat({format16(0x11, 1, 22'050, 11'100, 512, 4), le16(40), le16(505)});
    auto block = parse(riff(cat({chunk("fmt ", format), chunk("data", ramp(1024))})));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->format->cbSize, 2);
    // 18 + cbSize. With the claimed 40 it would be 58, and a copy of that size would read past the
    // 20 bytes of the chunk.
    EXPECT_EQ(wioSizeOfWaveFormat(block->format.get()), 20u);
    const WaveFormatBuffer copy = wioCopyWaveFormat(block->format.get());
    EXPECT_EQ(copy.size(), 20u);
    // 505 is 0x1F9, so the first extra byte is 0xF9: the bytes that do exist are copied along.
    EXPECT_EQ(copy.data()[18], 505 & 0xFF);
}

TEST_F(WaveParseFile, WholeFormatChunkIsKept) {
    // 35 bytes: 16 of fields, 2 of cbSize, the 12 it counts and 5 more that it does not. The block
    // must keep those five as well, so its size follows the chunk and not cbSize.
    const Bytes format =
        cat({format16(0x55, 2, 44'100, 16'000, 1, 0), le16(12), repeat(7, 12), repeat(9, 5)});
    auto block = parse(riff(cat({chunk("fmt ", format), chunk("data", ramp(100))})));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->format.size(), format.size());
    EXPECT_EQ(Bytes(block->format.data(), block->format.data() + format.size()), format);
    // The odd 35 bytes are followed by a pad byte, which puts the samples at 64.
    EXPECT_EQ(block->dataOffset, 12 + 8 + 35 + 1 + 8);
}

TEST_F(WaveParseFile, InfoAndDispChunksAreRead) {
    // With their NUL the texts have 5 and 3 bytes, both odd, so the walk through the list has to
    // step over a pad byte after each item.
    const Bytes items =
        cat({chunk("INAM", cat({text("Song"), Bytes{0}})), chunk("ICMT", cat({text("Hi"), Bytes{0}}))});
    // A LIST of another type stands between the INFO list and the DISP chunk; it must neither
    // replace the INFO items nor stop the walk.
    auto block =
        parse(riff(cat({chunk("fmt ", mono8Format()), chunk("LIST", cat({text("INFO"), items})),
                        chunk("LIST", cat({text("adtl"), repeat(1, 8)})),
                        chunk("DISP", cat({le32(1), text("ab"), Bytes{0}})), chunk("data", ramp(10))})));
    ASSERT_TRUE(block);
    RIFFInfoNode* node = RIFFFindInfoNode(block->infoList.get(), mmioStringToFOURCC("INAM"));
    ASSERT_TRUE(node);
    EXPECT_EQ(RIFFGetInfoText(*block->infoList, *node), "Song");
    ASSERT_EQ(block->dispList->nodes.size(), 1u);
    EXPECT_EQ(block->dispList->nodes[0].clipboardFormat, CF_TEXT);
}

// A missing file and an empty name give the same code as a file that is no wave, and the caller's
// block stays empty.
TEST_F(WaveParseFile, MissingFileAndEmptyName) {
    std::unique_ptr<WaveIOBlock> block;
    EXPECT_EQ(wioReadWaveHeader(block, dir.filePath("missing.wav").toStdString()), 106);
    EXPECT_EQ(wioReadWaveHeader(block, ""), 106);
    EXPECT_FALSE(wioIsWaveFile(""));
    EXPECT_FALSE(block);
}

// On Linux a file name may contain both characters, so the name has to reach the file system whole
// and must not be split at either of them.
TEST_F(WaveParseFile, NamesWithColonsAndBackslashesAreOrdinary) {
    const std::string name = dir.filePath("a:b\\c.wav").toStdString();
    writeFile(name, pcmWave(1, 8000, 8, ramp(10)));
    EXPECT_TRUE(wioIsWaveFile(name));
}

} // namespace
} // namespace cantrevo

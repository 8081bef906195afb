// Conversion chains over the codec manager: suggestions, paths, single- and multi-stage chains, the
// bytes a stage carries from one conversion to the next, and failures on the way.
#include "audio/pcm_sup.h"
#include "playback/codec_access.h"
#include "playback/codec_chain.h"
#include "playback_test_support.h"
#include "sound_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace cantrevo {
namespace {

using test::imaAdpcmEncode;
using test::imaAdpcmFormat;
using test::makeTone;
using test::muLawDecode;
using test::muLawEncode;
using test::muLawFormat;
using test::pcmFormat;

// Compares every field, the average rate, block alignment and extra size included, which
// ACMFormatsDiffer leaves out.
bool sameRecord(const WaveFormatEx& a, const WaveFormatEx& b) {
    return std::memcmp(&a, &b, sizeof(WaveFormatEx)) == 0;
}

// Every test starts and ends with the program's own manager connected.
class AcmTest : public ::testing::Test {
protected:
    void SetUp() override { acmLoad(&codecManager()); }
    // The connected manager is shared by the whole program. Without this, a test that connected
    // none or its own would leak that choice into the next test.
    void TearDown() override { acmLoad(&codecManager()); }
};

// ---- ACMFormatsDiffer

struct DifferCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(WaveFormatEx& format);
    bool differ;
};

// Found by the test framework through the argument's namespace; without it a failing case would
// print as raw bytes.
void PrintTo(const DifferCase& c, std::ostream* out) {
    *out << c.name;
}

class FormatsDiffer : public ::testing::TestWithParam<DifferCase> {};

TEST_P(FormatsDiffer, ComparesTagBitsChannelsAndRateOnly) {
    const WaveFormatEx a = pcmFormat(44100, 2, 16);
    WaveFormatEx b = a;
    // Both records start equal and one field at most changes, so the result can be traced to that
    // field. The comparison is then made in both directions.
    GetParam().change(b);
    EXPECT_EQ(ACMFormatsDiffer(&a, &b), GetParam().differ);
    EXPECT_EQ(ACMFormatsDiffer(&b, &a), GetParam().differ);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FormatsDiffer,
    ::testing::Values(DifferCase{"Same", [](WaveFormatEx&) {}, false},
                      DifferCase{"Tag", [](WaveFormatEx& f) { f.wFormatTag = WAVE_FORMAT_MULAW; }, true},
                      DifferCase{"Bits", [](WaveFormatEx& f) { f.wBitsPerSample = 8; }, true},
                      DifferCase{"Channels", [](WaveFormatEx& f) { f.nChannels = 1; }, true},
                      DifferCase{"Rate", [](WaveFormatEx& f) { f.nSamplesPerSec = 22050; }, true},
                      DifferCase{"AverageRate", [](WaveFormatEx& f) { f.nAvgBytesPerSec = 1; }, false},
                      DifferCase{"BlockAlign", [](WaveFormatEx& f) { f.nBlockAlign = 3; }, false},
                      DifferCase{"ExtraSize", [](WaveFormatEx& f) { f.cbSize = 22; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A null record gives false, the same answer as equal formats, so callers cannot use the function
// to find out whether a record is there.
TEST(FormatsDifferMissing, AMissingRecordDiffersInNothing) {
    const WaveFormatEx a = pcmFormat(44100, 2, 16);
    EXPECT_FALSE(ACMFormatsDiffer(&a, nullptr));
    EXPECT_FALSE(ACMFormatsDiffer(nullptr, &a));
    EXPECT_FALSE(ACMFormatsDiffer(nullptr, nullptr));
}

// ---- ACMSuggestPCMFormat

struct SuggestCase {
    const char* name;
    WaveFormatBuffer source;
    WaveFormatEx shownAs;
};

void PrintTo(const SuggestCase& c, std::ostream* out) {
    *out << c.name;
}

// Sets the size field alone and adds no bytes behind the record.
WaveFormatEx withExtraSize(WaveFormatEx format, uint16_t extraBytes) {
    format.cbSize = extraBytes;
    return format;
}

// Copies the bare record; extra bytes announced in cbSize do not come along.
WaveFormatBuffer bufferOf(const WaveFormatEx& format) {
    return WaveFormatBuffer(&format, sizeof format);
}

WaveFormatEx withTag(WaveFormatEx format, uint16_t tag) {
    format.wFormatTag = tag;
    return format;
}

// Runs when the suite is set up, before any SetUp, so the cases must not depend on which manager
// is connected.
std::vector<SuggestCase> suggestCases() {
    std::vector<SuggestCase> cases;
    // A PCM source is given back as it is, without asking the manager.
    const WaveFormatEx pcm = withExtraSize(pcmFormat(11025, 1, 8), 7);
    // The extra size of 7 tells a copy from a rebuilt record: pcmFormat leaves that field 0, so
    // only the source itself can match.
    cases.push_back({"Pcm", bufferOf(pcm), pcm});
    cases.push_back({"MuLaw", muLawFormat(2, 8000), pcmFormat(8000, 2, 16)});
    cases.push_back({"ImaAdpcm", imaAdpcmFormat(22050, 256), pcmFormat(22050, 1, 16)});
    // No codec takes it: it is shown as itself.
    const WaveFormatEx unknown = withTag(pcmFormat(44100, 2, 16), 0x1234);
    cases.push_back({"UnknownTag", bufferOf(unknown), unknown});
    return cases;
}

// AcmTest already derives from the framework's test class, so the parameter comes from the
// interface that adds nothing else. TestWithParam would bring in a second test base.
class SuggestedFormat : public AcmTest, public ::testing::WithParamInterface<SuggestCase> {};

TEST_P(SuggestedFormat, IsSixteenBitPcmOfTheSourceRateAndChannelsOrTheSourceItself) {
    WaveFormatEx dest{};
    ACMSuggestPCMFormat(GetParam().source.get(), dest);
    EXPECT_TRUE(sameRecord(dest, GetParam().shownAs));
}

INSTANTIATE_TEST_SUITE_P(Sources, SuggestedFormat, ::testing::ValuesIn(suggestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcmTest, WithoutAManagerEverySourceIsShownAsItself) {
    // Disconnects the manager for this test; TearDown connects the program's own again.
    acmLoad(nullptr);
    EXPECT_FALSE(ACMPresent());
    EXPECT_FALSE(acmUsable());
    const WaveFormatBuffer muLaw = muLawFormat(1, 8000);
    WaveFormatEx dest{};
    ACMSuggestPCMFormat(muLaw.get(), dest);
    EXPECT_TRUE(sameRecord(dest, *muLaw.get()));
}

// ---- ACMCanConvert

struct PathCase {
    const char* name;
    WaveFormatBuffer source;
    WaveFormatEx dest;
    // Kept apart from the stage count because equal formats count as convertible and still get no
    // chain.
    bool convertible;
    std::size_t stages; // of the chain built for it; 0 when none is built
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<PathCase> pathCases() {
    std::vector<PathCase> cases;
    cases.push_back({"MuLawToItsPcm", muLawFormat(1, 8000), pcmFormat(8000, 1, 16), true, 1});
    // The codec decodes to 16-bit mono at 8000 Hz, and the PCM converter then makes 8-bit stereo
    // at 11025 Hz: two stages.
    cases.push_back({"MuLawToOtherPcm", muLawFormat(1, 8000), pcmFormat(11025, 2, 8), true, 2});
    cases.push_back({"ImaToOtherPcm", imaAdpcmFormat(22050, 256), pcmFormat(44100, 2, 16), true, 2});
    // The PCM converter does this in one step, without a codec stage.
    cases.push_back({"PcmToPcm", bufferOf(pcmFormat(8000, 1, 16)), pcmFormat(22050, 2, 8), true, 1});
    // No codec encodes, and with channels and rate equal no intermediate is tried.
    cases.push_back(
        {"PcmToMuLawSameRate", bufferOf(pcmFormat(8000, 1, 16)), *muLawFormat(1, 8000).get(), false, 0});
    // Channels and rate differ here, so the search does go through an intermediate format, and
    // must still fail at the encoding step.
    cases.push_back(
        {"PcmToMuLawOtherRate", bufferOf(pcmFormat(8000, 1, 16)), *muLawFormat(2, 11025).get(), false, 0});
    cases.push_back(
        {"UnknownTag", bufferOf(withTag(pcmFormat(8000, 1, 16), 0x1234)), pcmFormat(8000, 1, 16), false, 0});
    // Equal in tag, bits, channels and rate: nothing to convert, so no chain either.
    WaveFormatEx sameButAlign = pcmFormat(44100, 2, 16);
    sameButAlign.nAvgBytesPerSec = 1;
    cases.push_back({"EqualFormats", bufferOf(pcmFormat(44100, 2, 16)), sameButAlign, true, 0});
    return cases;
}

class ConversionPath : public AcmTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ConversionPath, IsFoundByQueriesAndBuiltStageByStage) {
    const PathCase& c = GetParam();
    // The last argument must not change the answer, so each case is asked with both values.
    EXPECT_EQ(ACMCanConvert(c.source.get(), &c.dest, true), c.convertible);
    EXPECT_EQ(ACMCanConvert(c.source.get(), &c.dest, false), c.convertible);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(c.source.get(), &c.dest, nullptr, 4096, true);
    // A case expecting 0 stages must give no chain at all, rather than an empty one.
    ASSERT_EQ(chain != nullptr, c.stages > 0);
    if (chain) {
        EXPECT_EQ(chain->stages.size(), c.stages);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConversionPath, ::testing::ValuesIn(pathCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcmTest, MissingRecordsOrNoManagerGiveNeitherPathNorChain) {
    const WaveFormatBuffer muLaw = muLawFormat(1, 8000);
    const WaveFormatEx pcm = pcmFormat(8000, 1, 16);
    EXPECT_FALSE(ACMCanConvert(muLaw.get(), nullptr, true));
    EXPECT_FALSE(ACMCanConvert(nullptr, &pcm, true));
    EXPECT_EQ(ACMCreateChain(nullptr, &pcm, nullptr, 1024, true), nullptr);
    EXPECT_EQ(ACMCreateChain(muLaw.get(), nullptr, nullptr, 1024, true), nullptr);

    acmLoad(nullptr);
    EXPECT_FALSE(ACMCanConvert(muLaw.get(), &pcm, true));
    // Even a format paired with itself is refused without a manager, although equal formats count
    // as convertible when one is connected.
    EXPECT_FALSE(ACMCanConvert(&pcm, &pcm, true));
    EXPECT_EQ(ACMCreateChain(muLaw.get(), &pcm, nullptr, 1024, true), nullptr);
}

TEST_F(AcmTest, ASourceOfBlockAlignmentZeroGetsNoChain) {
    WaveFormatBuffer muLaw = muLawFormat(1, 8000);
    // Source sizes are cut to whole blocks, and with blocks of 0 bytes there is nothing to count
    // in.
    muLaw->nBlockAlign = 0;
    const WaveFormatEx pcm = pcmFormat(8000, 1, 16);
    EXPECT_EQ(ACMCreateChain(muLaw.get(), &pcm, nullptr, 1024, true), nullptr);
}

// ---- chains and their buffers

TEST_F(AcmTest, SourceSizeIsCutToWholeBlocksAndCountToTheSourceSize) {
    const WaveFormatBuffer ima = imaAdpcmFormat(22050, 256);
    const WaveFormatEx pcm = pcmFormat(22050, 1, 16);
    std::vector<uint8_t> source(4000);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(ima.get(), &pcm, source.data(), 4000, true);
    ASSERT_NE(chain, nullptr);
    // 4000 / 256 is 15 whole blocks, and 15 * 256 = 3840.
    EXPECT_EQ(chain->sourceSize, 3840);
    // The chain works in the caller's memory and does not own it, so the vector has to outlive the
    // chain.
    EXPECT_EQ(chain->sourceBuffer, source.data());
    EXPECT_FALSE(chain->ownsSource);

    // A block of 256 bytes holds 505 samples: one in its 4-byte header and two in each of the
    // other 252 bytes. Twenty blocks are 5120 bytes, enough to fill the 4000 copied below.
    const std::vector<uint8_t> data = imaAdpcmEncode(makeTone(1, 20 * 505), 256);
    std::memcpy(source.data(), data.data(), source.size());
    // 4000 bytes offered, 3840 taken: exactly 15 blocks, nothing carried.
    EXPECT_EQ(ACMConvertChain(chain.get(), 4000), 15 * 505 * 2);
    // The 160 bytes beyond sourceSize are dropped, not kept for the next call, so a caller that
    // wants all its data converted must offer at most sourceSize at a time.
    EXPECT_EQ(chain->stages[0]->carried, 0);
}

TEST_F(AcmTest, WithoutASourceBufferTheChainAllocatesFourTimesTheSourceSize) {
    const WaveFormatBuffer muLaw = muLawFormat(2, 8000);
    const WaveFormatEx pcm = pcmFormat(11025, 1, 8);
    // A stereo mu-law block is 2 bytes, so 1001 is cut to 1000, and the first stage gets 4 * 1000
    // = 4000 bytes of storage.
    std::unique_ptr<ACMChain> chain = ACMCreateChain(muLaw.get(), &pcm, nullptr, 1001, true);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->sourceSize, 1000);
    EXPECT_TRUE(chain->ownsSource);
    ASSERT_NE(chain->sourceBuffer, nullptr);
    EXPECT_EQ(chain->sourceBuffer, chain->stages.front()->sourceBuffer);
    EXPECT_EQ(chain->stages.front()->sourceSize, 4000);
    EXPECT_EQ(chain->ownedSource.size(), 4000u);
    // Stages share buffers: one stage's output is the next one's source.
    ASSERT_EQ(chain->stages.size(), 2u);
    // The stages are linked by raw pointers into each other's output vectors, so an output buffer
    // must not be resized once the chain is built.
    EXPECT_EQ(chain->stages[1]->sourceBuffer, chain->stages[0]->outputBuffer.data());
    EXPECT_EQ(chain->stages[1]->sourceSize, chain->stages[0]->outputSize);
    EXPECT_EQ(chain->outputBuffer, chain->stages[1]->outputBuffer.data());
    EXPECT_EQ(chain->outputSize, chain->stages[1]->outputSize);

    // Takes the pointer by reference and leaves it null, which is why the second call below has
    // nothing to free and must do no harm.
    ACMFreeChain(chain);
    EXPECT_EQ(chain, nullptr);
    ACMFreeChain(chain);
}

TEST_F(AcmTest, ConvertingWithoutAChainFails) {
    EXPECT_EQ(ACMConvertChain(nullptr, 100), -1);
}

// Runs the data through the chain in pieces of the given sizes, cycling through them, and checks that
// no result exceeds the chain's output size.
std::vector<uint8_t> convertInPieces(ACMChain& chain, const std::vector<uint8_t>& data,
                                     const std::vector<int32_t>& pieceBytes) {
    std::vector<uint8_t> output;
    std::size_t offset = 0;
    for (std::size_t i = 0; offset < data.size(); ++i) {
        // The piece is limited by the source buffer and by what is left of the data. Piece sizes
        // must be above 0, or the offset would stand still and the loop would not end.
        const int32_t n = std::min<int32_t>({pieceBytes[i % pieceBytes.size()], chain.sourceSize,
                                             static_cast<int32_t>(data.size() - offset)});
        // New input always goes to the start of the source buffer, also when bytes were carried;
        // putting the carried bytes in front is left to the chain.
        std::memcpy(chain.sourceBuffer, data.data() + offset, static_cast<std::size_t>(n));
        offset += static_cast<std::size_t>(n);
        const int32_t converted = ACMConvertChain(&chain, n);
        EXPECT_GE(converted, 0);
        EXPECT_LE(converted, chain.outputSize);
        // 0 is normal while no whole block has come together. A failure of -1 has been reported
        // above and is skipped here, so that it is not used as a length.
        if (converted <= 0)
            continue;
        // Copied out now because each conversion writes to the same output buffer.
        output.insert(output.end(), chain.outputBuffer, chain.outputBuffer + converted);
    }
    return output;
}

TEST_F(AcmTest, MuLawToItsPcmDecodesEverySampleExactly) {
    const std::vector<uint8_t> codes = muLawEncode(makeTone(2, 3000));
    const WaveFormatBuffer muLaw = muLawFormat(2, 8000);
    const WaveFormatEx pcm = pcmFormat(8000, 2, 16);
    // Declared before the chain, so it is destroyed after the chain that points into it.
    std::vector<uint8_t> source(1024);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(muLaw.get(), &pcm, source.data(), 1024, true);
    ASSERT_NE(chain, nullptr);

    const std::vector<uint8_t> decoded = convertInPieces(*chain, codes, {1024});
    // Each one-byte code becomes one 16-bit sample.
    ASSERT_EQ(decoded.size(), codes.size() * 2);
    const std::vector<int16_t> samples = test::samplesOf(decoded.data(), decoded.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(samples[i], muLawDecode(codes[i])) << "sample " << i;
}

TEST_F(AcmTest, MultiStageChainMatchesDecodingFollowedByThePcmConverter) {
    const std::vector<uint8_t> codes = muLawEncode(makeTone(1, 4000));
    const WaveFormatBuffer muLaw = muLawFormat(1, 8000);
    const WaveFormatEx dest = pcmFormat(16000, 2, 8);
    std::vector<uint8_t> source(800);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(muLaw.get(), &dest, source.data(), 800, true);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->stages.size(), 2u);

    const std::vector<uint8_t> output = convertInPieces(*chain, codes, {800});
    // Each buffer of 800 codes is decoded, then converted on its own.
    const WaveFormatEx decodedFormat = pcmFormat(8000, 1, 16);
    std::vector<uint8_t> expected;
    // The expected bytes are built with the same cuts of 800 codes as the chain sees. Converting
    // the whole decoded tone at once could differ where two buffers meet.
    for (std::size_t start = 0; start < codes.size(); start += 800) {
        std::vector<int16_t> decoded;
        for (std::size_t i = start; i < std::min(codes.size(), start + 800); ++i)
            decoded.push_back(muLawDecode(codes[i]));
        const std::vector<uint8_t> decodedBytes = test::bytesOf(decoded);
        // Sized by the converter's own prediction: 800 codes decode to 1600 bytes, which are
        // passed in here. The conversion must then return exactly the predicted size.
        std::vector<uint8_t> converted(static_cast<std::size_t>(
            pcmConvertedSize(&decodedFormat, &dest, static_cast<int64_t>(decodedBytes.size()))));
        ASSERT_EQ(pcmConvert(&decodedFormat, decodedBytes.data(), static_cast<int64_t>(decodedBytes.size()),
                             &dest, converted.data()),
                  static_cast<int64_t>(converted.size()));
        expected.insert(expected.end(), converted.begin(), converted.end());
    }
    EXPECT_EQ(output, expected);
}

// Block data offered in pieces that cut blocks anywhere gives what whole blocks give: each stage
// starts with the bytes it carried, followed by the new input.
struct PieceCase {
    const char* name;
    // Used in turn and repeated until the data runs out.
    std::vector<int32_t> pieceBytes;
};

void PrintTo(const PieceCase& c, std::ostream* out) {
    *out << c.name;
}

class CarriedBytes : public AcmTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(CarriedBytes, LeadTheNextConversion) {
    constexpr uint16_t blockBytes = 256;
    // Four blocks, so full pieces of this size end on a block boundary and the reference run
    // carries nothing.
    constexpr int32_t sourceBytes = 4 * blockBytes;
    const std::vector<uint8_t> data = imaAdpcmEncode(makeTone(1, 40 * 505, 97), blockBytes);
    const WaveFormatBuffer ima = imaAdpcmFormat(22050, blockBytes);
    // The decoder alone, and the decoder followed by the PCM converter (doubling the rate and the
    // channels, which gives the same output however the input is cut).
    for (const WaveFormatEx& dest : {pcmFormat(22050, 1, 16), pcmFormat(44100, 2, 16)}) {
        std::vector<uint8_t> wholeSource(sourceBytes);
        std::unique_ptr<ACMChain> whole =
            ACMCreateChain(ima.get(), &dest, wholeSource.data(), sourceBytes, true);
        ASSERT_NE(whole, nullptr);
        // The reference: whole blocks only. It is made anew for each destination, as the output
        // format differs.
        const std::vector<uint8_t> expected = convertInPieces(*whole, data, {sourceBytes});
        // For 40 blocks the decoder alone gives 40 * 505 * 2 = 40400 bytes. With the doubled rate
        // and 4-byte frames it is 40 * 505 * 4 * 2 = 161600.
        ASSERT_EQ(expected.size(),
                  data.size() / blockBytes * 505 * dest.nBlockAlign * (dest.nSamplesPerSec / 22050));

        // The second chain has its own source buffer, so the two runs share no state.
        std::vector<uint8_t> pieceSource(sourceBytes);
        std::unique_ptr<ACMChain> pieces =
            ACMCreateChain(ima.get(), &dest, pieceSource.data(), sourceBytes, true);
        ASSERT_NE(pieces, nullptr);
        EXPECT_EQ(convertInPieces(*pieces, data, GetParam().pieceBytes), expected)
            << "stages: " << pieces->stages.size();
        // A whole block would have been converted, so what is left must be shorter than one.
        EXPECT_LT(pieces->stages[0]->carried, blockBytes);
    }
}

// The sizes reach different carries. In "Odd", 1 + 255 completes a block exactly, 257 leaves 1
// byte, 3 more make 4, and 1023 more make 1027: four blocks are converted and 3 bytes carried into
// the next round.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CarriedBytes,
    ::testing::Values(PieceCase{"OneByte", {1}}, PieceCase{"Odd", {1, 255, 257, 3, 1023}},
                      PieceCase{"JustUnderABlock", {255}}, PieceCase{"JustOverABlock", {257}},
                      // A full source buffer behind carried bytes: the two together do not fit in it.
                      PieceCase{"FullBuffersAfterACarry", {100, 1024, 1024, 1024}},
                      PieceCase{"NearlyFull", {1023, 1023, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcmTest, AStageKeepsWhatItCouldNotConsume) {
    constexpr uint16_t blockBytes = 256;
    const std::vector<uint8_t> data = imaAdpcmEncode(makeTone(1, 10 * 505), blockBytes);
    const WaveFormatBuffer ima = imaAdpcmFormat(22050, blockBytes);
    const WaveFormatEx pcm = pcmFormat(22050, 1, 16);
    std::vector<uint8_t> source(1024);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(ima.get(), &pcm, source.data(), 1024, true);
    ASSERT_NE(chain, nullptr);
    // A reference into the chain, so the carried count can be followed from call to call.
    ACMStage& stage = *chain->stages[0];

    std::memcpy(source.data(), data.data(), 100);
    // 100 bytes are less than one block, so 0 bytes come out. That is a success and not the -1 of
    // a failure.
    EXPECT_EQ(ACMConvertChain(chain.get(), 100), 0);
    EXPECT_EQ(stage.carried, 100);
    // 100 carried and 1024 new: four blocks converted, 100 bytes carried on.
    std::memcpy(source.data(), data.data() + 100, 1024);
    EXPECT_EQ(ACMConvertChain(chain.get(), 1024), 4 * 505 * 2);
    EXPECT_EQ(stage.carried, 100);
    // The first 100 + 1024 = 1124 bytes have been offered. The 100 carried bytes and these 156
    // make exactly one block, which empties the carry.
    std::memcpy(source.data(), data.data() + 1124, 156);
    EXPECT_EQ(ACMConvertChain(chain.get(), 156), 505 * 2);
    EXPECT_EQ(stage.carried, 0);
}

// After a reset the chain converts as a new chain does: nothing it carried leads the new data.
TEST_F(AcmTest, AResetChainConvertsAsANewChainDoes) {
    constexpr uint16_t blockBytes = 256;
    const std::vector<uint8_t> data = imaAdpcmEncode(makeTone(1, 10 * 505), blockBytes);
    const WaveFormatBuffer ima = imaAdpcmFormat(22050, blockBytes);
    const WaveFormatEx pcm = pcmFormat(44100, 2, 16);
    std::vector<uint8_t> freshSource(1024);
    std::unique_ptr<ACMChain> fresh = ACMCreateChain(ima.get(), &pcm, freshSource.data(), 1024, true);
    ASSERT_NE(fresh, nullptr);
    // Pieces of 1000 bytes do not end on blocks, so carrying takes part in the reference as well.
    const std::vector<uint8_t> expected = convertInPieces(*fresh, data, {1000});

    std::vector<uint8_t> source(1024);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(ima.get(), &pcm, source.data(), 1024, true);
    ASSERT_NE(chain, nullptr);
    // Offered as 1000 and 100 bytes: the first converts three blocks and carries 232, the second
    // brings that to 332, converts one block and carries 76.
    convertInPieces(*chain, std::vector<uint8_t>(data.begin(), data.begin() + 1100), {1000});
    // Makes sure that there is something to drop; with an empty carry the reset would prove
    // nothing.
    ASSERT_EQ(chain->stages[0]->carried, 1100 - 4 * blockBytes);
    ACMResetChain(chain.get());
    for (const auto& stage : chain->stages)
        EXPECT_EQ(stage->carried, 0);
    // The data starts from its beginning again. The 76 old bytes, if kept, would shift each block
    // boundary and change the output.
    EXPECT_EQ(convertInPieces(*chain, data, {1000}), expected);
    ACMResetChain(nullptr);
}

// ---- failures, with a codec of the test's own

constexpr uint16_t kTestTag = 0x7777;

// The test, the driver and its streams share one such record by reference, so a test can switch a
// failure on after the chain is built and see what the streams did. It must outlive them all.
struct TestCodecControl {
    bool failConvert = false;
    bool zeroSize = false;
    // Streams constructed minus streams destroyed; 0 at the end means that none was left open.
    int openStreams = 0;
    int resets = 0;
};

// One byte per frame, decoded into a 16-bit sample of that byte in the high half.
class TestCodecStream final : public CodecDriverStream {
public:
    explicit TestCodecStream(TestCodecControl& control) : control_(control) { ++control_.openStreams; }
    ~TestCodecStream() override { --control_.openStreams; }
    // Widened to 64 bits before doubling, since 2 * sourceBytes would wrap in 32 bits from 2^31
    // on. The answer 0 stands for a stage that cannot be sized.
    uint64_t maxOutputBytes(uint32_t sourceBytes) const override {
        return control_.zeroSize ? 0 : 2 * uint64_t{sourceBytes};
    }
    CodecResult convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest, uint32_t destBytes,
                        uint32_t& sourceBytesUsed, uint32_t& destBytesUsed) override {
        // Returns before either count is set, so the caller cannot rely on them after a failure.
        if (control_.failConvert)
            return CodecResult::NotPossible;
        // Limited by the room in the output, rounded down to whole samples: 5 bytes of room take 2
        // source bytes and fill 4.
        sourceBytesUsed = std::min(sourceBytes, destBytes / 2);
        for (uint32_t i = 0; i < sourceBytesUsed; ++i) {
            // Low byte first, then the source byte as the high one: 0x40 becomes the sample
            // 0x4000.
            dest[2 * i] = 0;
            dest[2 * i + 1] = source[i];
        }
        destBytesUsed = 2 * sourceBytesUsed;
        return CodecResult::Ok;
    }
    // The stream keeps nothing between conversions, so a reset is merely counted.
    void reset() override { ++control_.resets; }

private:
    TestCodecControl& control_;
};

class TestCodecDriver final : public CodecDriver {
public:
    explicit TestCodecDriver(TestCodecControl& control) : control_(control) {}
    std::string_view name() const override { return "test codec"; }
    CodecResult suggest(const WaveFormatEx& source, WaveFormatEx& dest, uint32_t) const override {
        // Other tags are refused with dest left untouched; it is written on success only.
        if (source.wFormatTag != kTestTag)
            return CodecResult::NotPossible;
        dest = pcmFormat(source.nSamplesPerSec, 1, 16);
        return CodecResult::Ok;
    }
    CodecResult query(const WaveFormatEx& source, const WaveFormatEx& dest) const override {
        const WaveFormatEx decoded = pcmFormat(source.nSamplesPerSec, 1, 16);
        // Compares tag, bits, channels and rate through ACMFormatsDiffer, so a destination with
        // another average rate or block alignment still passes.
        if (source.wFormatTag != kTestTag || ACMFormatsDiffer(&dest, &decoded))
            return CodecResult::NotPossible;
        return CodecResult::Ok;
    }
    CodecResult open(const WaveFormatEx& source, const WaveFormatEx& dest,
                     std::unique_ptr<CodecDriverStream>& stream) const override {
        // Goes through query first, so no stream is made, or counted, for a pair that the driver
        // would refuse.
        if (CodecResult queried = query(source, dest); queried != CodecResult::Ok)
            return queried;
        stream = std::make_unique<TestCodecStream>(control_);
        return CodecResult::Ok;
    }

private:
    TestCodecControl& control_;
};

class TestCodecChain : public AcmTest {
protected:
    // Replaces the base SetUp rather than extending it. The inherited TearDown connects the
    // program's manager again while manager_ still exists, so no dead manager stays connected.
    void SetUp() override {
        manager_.registerDriver(std::make_unique<TestCodecDriver>(control_));
        acmLoad(&manager_);
        source_ = pcmFormat(8000, 1, 8);
        source_.wFormatTag = kTestTag;
    }

    // Declared before the manager and therefore destroyed after it and the driver it owns, which
    // refers to this record.
    TestCodecControl control_;
    CodecManager manager_;
    WaveFormatEx source_{};
};

TEST_F(TestCodecChain, FreeingTheChainClosesEveryStream) {
    // Differs from the decoded 8000 Hz, mono, 16-bit format, so a PCM stage has to follow the
    // decoder.
    const WaveFormatEx dest = pcmFormat(11025, 2, 8);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(&source_, &dest, nullptr, 512, true);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->stages.size(), 2u);
    // Two stages but one stream, because the PCM stage does not use the test codec.
    EXPECT_EQ(control_.openStreams, 1);
    ACMFreeChain(chain);
    EXPECT_EQ(control_.openStreams, 0);
}

TEST_F(TestCodecChain, ResettingTheChainResetsItsCodecStream) {
    // Exactly what the codec decodes to, so its stream is the one stage to be reset.
    const WaveFormatEx dest = pcmFormat(8000, 1, 16);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(&source_, &dest, nullptr, 512, true);
    ASSERT_NE(chain, nullptr);
    ACMResetChain(chain.get());
    EXPECT_EQ(control_.resets, 1);
}

TEST_F(TestCodecChain, AStageThatCannotBeSizedUndoesTheWholeChain) {
    control_.zeroSize = true;
    const WaveFormatEx dest = pcmFormat(8000, 1, 16);
    // The query looks for a path and does not size anything, so it still says yes; the failure
    // shows when the chain is built.
    EXPECT_TRUE(ACMCanConvert(&source_, &dest, true));
    EXPECT_EQ(ACMCreateChain(&source_, &dest, nullptr, 512, true), nullptr);
    // The size is asked of an open stream, so one existed by the time building failed and had to
    // be closed on the way out.
    EXPECT_EQ(control_.openStreams, 0);
}

TEST_F(TestCodecChain, AFailedConversionGivesMinusOneAndTheChainGoesOn) {
    const WaveFormatEx dest = pcmFormat(8000, 1, 16);
    std::vector<uint8_t> source(64, 0x40);
    std::unique_ptr<ACMChain> chain = ACMCreateChain(&source_, &dest, source.data(), 64, true);
    ASSERT_NE(chain, nullptr);
    // Switched on after the chain exists, so that the failure falls into the conversion and not
    // into the building.
    control_.failConvert = true;
    EXPECT_EQ(ACMConvertChain(chain.get(), 64), -1);
    control_.failConvert = false;
    // The same stream works again without a reset, and 64 source bytes give 2 * 64 = 128 bytes.
    EXPECT_EQ(ACMConvertChain(chain.get(), 64), 128);
    // Index 1 is the high byte of the first sample, where the codec puts the source byte.
    EXPECT_EQ(chain->outputBuffer[1], 0x40);
}

} // namespace
} // namespace cantrevo

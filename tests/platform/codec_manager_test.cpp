// The codec manager's calls: version, format suggestion, stream open, size, headers and their
// result codes, and the refusal of malformed format records.
#include "codec_fixture.h"
#include "platform/codec/codec_manager.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cantrevo {
namespace {

using testing::extensibleExtra;
using testing::msAdpcmExtra;

// Goes through the fixture's makeFormat, which derives the average rate as rate x blockAlign:
// stereo mu-law at 8000 Hz with a block of 2 gets 16000 bytes per second.
WaveFormatBuffer record(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                        const std::vector<uint8_t>& extra = {}) {
    return testing::makeFormat(tag, channels, rate, blockAlign, bits, extra);
}

WaveFormatEx pcm16(uint16_t channels, uint32_t rate) {
    return testing::pcm16Format(channels, rate);
}

// The two bytes serve as the whole extra data of the IMA ADPCM and GSM records, where they state
// the samples per block.
std::vector<uint8_t> le16(uint16_t value) {
    return testing::le16Bytes(value);
}

// A well-formed record of each compressed format the manager decodes.
struct SourceCase {
    const char* name;
    WaveFormatBuffer format;
    // Sample frames, not single samples: multiplied by the block alignment of the decoded format,
    // it gives the output bytes of one block.
    uint32_t framesPerBlock; // per nBlockAlign bytes; MPEG: per frame
    // Dividing a byte count by this gives the most blocks the input can hold. It equals
    // nBlockAlign except for MPEG, whose records give an alignment of 1.
    uint32_t minBlockBytes;  // the shortest block
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

// The block figures are worked out by hand from each format's layout, so the size test compares
// the manager with independent numbers. A case added here runs through each SourceFormat test.
std::vector<SourceCase> sourceCases() {
    std::vector<SourceCase> cases;
    cases.push_back({"MuLaw", record(WAVE_FORMAT_MULAW, 2, 8000, 2, 8), 1, 2});
    cases.push_back({"ALaw", record(WAVE_FORMAT_ALAW, 1, 8000, 1, 8), 1, 1});
    // 512 bytes less two 7-byte channel headers leave 498 bytes, or 996 four-bit codes: 498 per
    // channel. The headers carry two more samples per channel, hence 500.
    cases.push_back({"MsAdpcm", record(WAVE_FORMAT_ADPCM, 2, 22050, 512, 4, msAdpcmExtra(500)), 500, 512});
    // A 4-byte header holds the first sample and the other 252 bytes hold 504 four-bit codes,
    // hence 505.
    cases.push_back({"ImaAdpcm", record(WAVE_FORMAT_IMA_ADPCM, 1, 22050, 256, 4, le16(505)), 505, 256});
    cases.push_back({"Gsm", record(WAVE_FORMAT_GSM610, 1, 8000, 65, 0, le16(320)), 320, 65});
    // The shortest frame is that of the lowest bit rate, without padding: 144 x 32000 / 44100 =
    // 104.49, cut to 104 bytes.
    cases.push_back(
        {"Mp3At44100", record(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 1, 0, std::vector<uint8_t>(12)), 1152, 104});
    // At this low rate a frame has 576 samples, and the lowest bit rate is 8000: 72 x 8000 / 8000
    // = 72 bytes.
    cases.push_back(
        {"Mp3At8000", record(WAVE_FORMAT_MPEGLAYER3, 1, 8000, 1, 0, std::vector<uint8_t>(12)), 576, 72});
    cases.push_back({"Float", record(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 8, 32), 1, 8});
    // Sub-format tag 1 is integer PCM and 3, in the next case, is float. Two channels of 3 bytes
    // make the block of 6.
    cases.push_back(
        {"ExtensiblePcm24", record(WAVE_FORMAT_EXTENSIBLE, 2, 96000, 6, 24, extensibleExtra(24, 1)), 1, 6});
    cases.push_back(
        {"ExtensibleFloat", record(WAVE_FORMAT_EXTENSIBLE, 1, 44100, 4, 32, extensibleExtra(32, 3)), 1, 4});
    return cases;
}

// Pairs each source record with the one format it is expected to decode to: 16-bit PCM with the
// same rate and channel count.
class SourceFormat : public ::testing::TestWithParam<SourceCase> {
protected:
    // Points into the test parameter, which keeps ownership of the record; decoded() in contrast
    // builds a fresh copy that a test may change.
    const WaveFormatEx* source() const { return GetParam().format.get(); }
    WaveFormatEx decoded() const { return pcm16(source()->nChannels, source()->nSamplesPerSec); }
};

TEST(CodecManager, IsVersionTwoOrLater) {
    // The shift leaves the upper 16 bits, with the major version in their high byte: 0x02000000
    // gives 0x0200 and passes, 0x01FF0000 gives 0x01FF and fails.
    EXPECT_GE(codecManager().version() >> 16, 0x0200u);
}

TEST_P(SourceFormat, SuggestsSixteenBitPcmOfTheSourceRateAndChannels) {
    const WaveFormatEx expected = decoded();
    // The caller's destination may be longer than the record; the suggestion is a plain one.
    WaveFormatBuffer dest(1025);
    // The fill pattern exposes any field of the record that the manager leaves unwritten, as the
    // comparison below covers the whole WaveFormatEx.
    std::memset(dest.data(), 0x5A, dest.size());
    ASSERT_EQ(codecManager().formatSuggest(source(), dest.get(), 1025, 0), CodecResult::Ok);
    EXPECT_EQ(std::memcmp(dest.get(), &expected, sizeof expected), 0);

    // The block alignment and average rate stay zero and no flag names them, so the manager has to
    // fill them in for the byte comparison to hold.
    WaveFormatEx kept{};
    kept.wFormatTag = WAVE_FORMAT_PCM;
    kept.nChannels = expected.nChannels;
    kept.nSamplesPerSec = expected.nSamplesPerSec;
    kept.wBitsPerSample = 16;
    const uint32_t allFields = CODEC_SUGGEST_FORMATTAG | CODEC_SUGGEST_CHANNELS | CODEC_SUGGEST_SAMPLERATE |
                               CODEC_SUGGEST_BITSPERSAMPLE;
    ASSERT_EQ(codecManager().formatSuggest(source(), &kept, sizeof kept, allFields), CodecResult::Ok);
    EXPECT_EQ(std::memcmp(&kept, &expected, sizeof expected), 0);
}

// Each case changes one field of a suggestion that would succeed and passes only that field's
// flag, so a refusal can come from that field alone.
TEST_P(SourceFormat, SuggestsNothingThatDiffersFromWhatTheFlagsKeep) {
    struct Kept {
        uint32_t flag;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(WaveFormatEx&);
    };
    const Kept refused[] = {
        {CODEC_SUGGEST_FORMATTAG, [](WaveFormatEx& f) { f.wFormatTag = WAVE_FORMAT_ADPCM; }},
        {CODEC_SUGGEST_CHANNELS,
         [](WaveFormatEx& f) { f.nChannels = static_cast<uint16_t>(f.nChannels + 1); }},
        {CODEC_SUGGEST_SAMPLERATE, [](WaveFormatEx& f) { f.nSamplesPerSec = 11111; }},
        {CODEC_SUGGEST_BITSPERSAMPLE, [](WaveFormatEx& f) { f.wBitsPerSample = 8; }},
    };
    for (const Kept& k : refused) {
        WaveFormatEx dest = decoded();
        k.change(dest);
        // The copy is taken after the change, so the later comparison shows whether the refused
        // call wrote anything to the record.
        const WaveFormatEx given = dest;
        EXPECT_EQ(codecManager().formatSuggest(source(), &dest, sizeof dest, k.flag),
                  CodecResult::NotPossible)
            << "flag " << std::hex << k.flag;
        EXPECT_EQ(std::memcmp(&dest, &given, sizeof dest), 0)
            << "a refused suggestion leaves the destination";
    }
}

TEST_P(SourceFormat, OpensToItsDecodedFormatOnly) {
    WaveFormatEx dest = decoded();
    // A query only asks whether the conversion is possible. It takes a null handle pointer and
    // leaves no stream to close.
    EXPECT_EQ(codecManager().streamOpen(nullptr, source(), &dest, CODEC_OPEN_QUERY), CodecResult::Ok);
    EXPECT_EQ(codecManager().streamOpen(nullptr, source(), &dest, CODEC_OPEN_QUERY | CODEC_OPEN_NONREALTIME),
              CodecResult::Ok);
    CodecStreamHandle stream{};
    ASSERT_EQ(codecManager().streamOpen(&stream, source(), &dest, CODEC_OPEN_NONREALTIME), CodecResult::Ok);
    EXPECT_NE(stream, CodecStreamHandle::None);
    EXPECT_EQ(codecManager().streamClose(stream, 0), CodecResult::Ok);

    WaveFormatEx eightBit = pcm16(dest.nChannels, dest.nSamplesPerSec);
    eightBit.wBitsPerSample = 8;
    // The alignment goes down with the sample size, so the record is answered as a conversion
    // nobody offers (NotPossible) and not as a malformed one, as badAlign is further down.
    eightBit.nBlockAlign = dest.nChannels;
    EXPECT_EQ(codecManager().streamOpen(nullptr, source(), &eightBit, CODEC_OPEN_QUERY),
              CodecResult::NotPossible);
    WaveFormatEx otherRate = pcm16(dest.nChannels, dest.nSamplesPerSec / 2);
    EXPECT_EQ(codecManager().streamOpen(nullptr, source(), &otherRate, CODEC_OPEN_QUERY),
              CodecResult::NotPossible);
    // Swaps mono and stereo: 1 % 2 + 1 = 2 and 2 % 2 + 1 = 1. The source cases have no other
    // channel counts.
    WaveFormatEx otherChannels = pcm16(static_cast<uint16_t>(dest.nChannels % 2 + 1), dest.nSamplesPerSec);
    EXPECT_EQ(codecManager().streamOpen(nullptr, source(), &otherChannels, CODEC_OPEN_QUERY),
              CodecResult::NotPossible);
    WaveFormatEx badAlign = dest;
    badAlign.nBlockAlign = static_cast<uint16_t>(dest.nBlockAlign + 1);
    EXPECT_EQ(codecManager().streamOpen(nullptr, source(), &badAlign, CODEC_OPEN_QUERY),
              CodecResult::InvalidParam);
    // Without a PCM driver, no stream turns the decoded PCM back into the source format.
    EXPECT_EQ(codecManager().streamOpen(nullptr, &dest, source(), CODEC_OPEN_QUERY),
              CodecResult::NotPossible);
}

// The size is a true upper bound for any input up to the one asked about, in whole blocks of output.
TEST_P(SourceFormat, SizesFollowFromTheBlocks) {
    const SourceCase& c = GetParam();
    WaveFormatEx dest = decoded();
    CodecStreamHandle stream{};
    ASSERT_EQ(codecManager().streamOpen(&stream, source(), &dest, 0), CodecResult::Ok);
    // For the MS ADPCM case this is 500 frames x 4 bytes = 2000 bytes per block.
    const uint32_t blockOutput = c.framesPerBlock * dest.nBlockAlign;
    // The first three sizes sit on the edges where rounding could go wrong: exactly one block, one
    // byte more, and one byte less than two blocks.
    for (uint32_t sourceBytes :
         {c.minBlockBytes, c.minBlockBytes + 1, 2 * c.minBlockBytes - 1, 4000u, 65536u}) {
        uint32_t bound = 0;
        ASSERT_EQ(codecManager().streamSize(stream, sourceBytes, &bound, CODEC_SIZE_SOURCE), CodecResult::Ok)
            << sourceBytes;
        // The integer division drops a partial block before multiplying: 4000 bytes of MS ADPCM
        // hold 7 blocks of 512, so the bound is 7 x 2000 = 14000 bytes.
        EXPECT_EQ(bound, sourceBytes / c.minBlockBytes * blockOutput) << sourceBytes;

        // Asks the reverse question, how much source fits that output, and feeds the answer back.
        // The round trip must not exceed the bound, nor lose a whole block that was counted in it.
        uint32_t fitting = 0;
        ASSERT_EQ(codecManager().streamSize(stream, bound, &fitting, CODEC_SIZE_DESTINATION),
                  CodecResult::Ok);
        uint32_t again = 0;
        ASSERT_EQ(codecManager().streamSize(stream, fitting, &again, CODEC_SIZE_SOURCE), CodecResult::Ok);
        EXPECT_LE(again, bound);
        EXPECT_GE(fitting, sourceBytes / c.minBlockBytes * c.minBlockBytes);
        EXPECT_EQ(fitting % source()->nBlockAlign, 0u);
    }
    // A nonzero start value makes it visible that the refused call below sets the answer to 0.
    uint32_t answer = 12345;
    // With a shortest block of one byte, one less would be zero bytes, which is asked separately
    // further down.
    if (c.minBlockBytes > 1) {
        EXPECT_EQ(codecManager().streamSize(stream, c.minBlockBytes - 1, &answer, CODEC_SIZE_SOURCE),
                  CodecResult::NotPossible);
        EXPECT_EQ(answer, 0u);
    }
    // Less than one block's output holds no block: no source at all, or less than a block of it.
    const CodecResult tooSmall =
        codecManager().streamSize(stream, blockOutput - 1, &answer, CODEC_SIZE_DESTINATION);
    if (tooSmall == CodecResult::Ok)
        EXPECT_LT(answer, c.minBlockBytes);
    else
        EXPECT_EQ(tooSmall, CodecResult::NotPossible);
    EXPECT_EQ(codecManager().streamSize(stream, 0, &answer, CODEC_SIZE_SOURCE), CodecResult::NotPossible);
    EXPECT_EQ(codecManager().streamSize(stream, 4096, &answer, 2), CodecResult::InvalidFlag);
    EXPECT_EQ(codecManager().streamSize(stream, 4096, nullptr, CODEC_SIZE_SOURCE), CodecResult::InvalidParam);
    EXPECT_EQ(codecManager().streamClose(stream, 0), CodecResult::Ok);
    // The arguments succeeded while the stream was open, so only the closed handle can explain the
    // refusal.
    EXPECT_EQ(codecManager().streamSize(stream, 4096, &answer, CODEC_SIZE_SOURCE),
              CodecResult::InvalidHandle);
}

// GoogleTest needs each generated name to be unique and made of letters, digits or underscores,
// which a new case's name has to respect.
INSTANTIATE_TEST_SUITE_P(Formats, SourceFormat, ::testing::ValuesIn(sourceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Malformed and unsupported records --------------------------------------------------------------

struct BadRecordCase {
    const char* name;
    WaveFormatBuffer format;
    // One code serves for the suggestion, the query and the real open, so the three calls have to
    // agree on why a record is refused.
    CodecResult expected;
};

void PrintTo(const BadRecordCase& c, std::ostream* out) {
    *out << c.name;
}

// Works on a copy and changes only the declared size, not the bytes held, so the record claims
// more extra data than it has.
WaveFormatBuffer withCbSize(WaveFormatBuffer format, uint16_t cbSize) {
    format->cbSize = cbSize;
    return format;
}

// InvalidParam is expected for records that break the rules of their own format, NotPossible for
// consistent ones that the manager does not decode. Apart from the flaw it is named for, a record
// should stay consistent, or another check may answer first.
std::vector<BadRecordCase> badRecordCases() {
    std::vector<BadRecordCase> cases;
    const auto refused = CodecResult::InvalidParam;
    const auto unsupported = CodecResult::NotPossible;
    cases.push_back({"ZeroBlockAlign", record(WAVE_FORMAT_MULAW, 1, 8000, 0, 8), refused});
    cases.push_back({"ZeroChannels", record(WAVE_FORMAT_MULAW, 0, 8000, 1, 8), refused});
    cases.push_back({"ZeroRate", record(WAVE_FORMAT_ALAW, 1, 0, 1, 8), refused});
    cases.push_back({"MuLawOf16Bits", record(WAVE_FORMAT_MULAW, 1, 8000, 2, 16), refused});
    // Two channels of one byte need an alignment of 2. The nine-channel case after it has a
    // matching alignment of 9, and so counts as unsupported instead.
    cases.push_back({"MuLawWithWrongBlockAlign", record(WAVE_FORMAT_MULAW, 2, 8000, 1, 8), refused});
    cases.push_back({"MuLawOfNineChannels", record(WAVE_FORMAT_MULAW, 9, 8000, 9, 8), unsupported});
    // The record holds 18 bytes only: an extra size beyond any format record is never read.
    cases.push_back(
        {"AbsurdExtraSize", withCbSize(record(WAVE_FORMAT_MULAW, 1, 8000, 1, 8), 0xFFFF), refused});
    cases.push_back({"MsAdpcmWithoutExtra", record(WAVE_FORMAT_ADPCM, 1, 8000, 256, 4), refused});
    // 60000 coefficient pairs of 4 bytes would take 240000 bytes, more than a 16-bit extra size
    // can even state, while the extra holds seven pairs.
    cases.push_back({"MsAdpcmCoefficientsBeyondExtra",
                     record(WAVE_FORMAT_ADPCM, 1, 8000, 256, 4, msAdpcmExtra(500, 60000)), refused});
    // A mono block of 256 bytes holds 2 + (256 - 7) x 2 = 500 samples, so 501 is one too many.
    cases.push_back({"MsAdpcmWrongSamplesPerBlock",
                     record(WAVE_FORMAT_ADPCM, 1, 8000, 256, 4, msAdpcmExtra(501)), refused});
    // Two channel headers of 7 bytes need 14 bytes; 13 is one short.
    cases.push_back({"MsAdpcmBlockShorterThanHeader",
                     record(WAVE_FORMAT_ADPCM, 2, 8000, 13, 4, msAdpcmExtra(2)), refused});
    cases.push_back({"MsAdpcmOtherCoefficients",
                     record(WAVE_FORMAT_ADPCM, 1, 8000, 256, 4, msAdpcmExtra(500, 7, 300)), unsupported});
    cases.push_back(
        {"MsAdpcmOf8Bits", record(WAVE_FORMAT_ADPCM, 1, 8000, 256, 8, msAdpcmExtra(500)), refused});
    cases.push_back({"ImaAdpcmWithoutExtra", record(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 256, 4), refused});
    // The sample count does follow from the bytes: 250 after the 8-byte header give 250 per
    // channel, plus 1. What fails is the layout, as stereo data comes in groups of 8 bytes and 250
    // is no multiple of 8.
    cases.push_back(
        {"ImaAdpcmRaggedBlock", record(WAVE_FORMAT_IMA_ADPCM, 2, 8000, 258, 4, le16(251)), refused});
    cases.push_back(
        {"ImaAdpcmWrongSamplesPerBlock", record(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 256, 4, le16(500)), refused});
    // Consistent in itself: 768 bytes less three 4-byte headers leave 756, which is 504 samples
    // per channel, plus 1. Only the channel count rules it out.
    cases.push_back(
        {"ImaAdpcmThreeChannels", record(WAVE_FORMAT_IMA_ADPCM, 3, 8000, 768, 4, le16(505)), unsupported});
    cases.push_back({"GsmWrongBlockAlign", record(WAVE_FORMAT_GSM610, 1, 8000, 64, 0, le16(320)), refused});
    cases.push_back({"GsmWithoutExtra", record(WAVE_FORMAT_GSM610, 1, 8000, 65, 0), refused});
    cases.push_back({"GsmStereo", record(WAVE_FORMAT_GSM610, 2, 8000, 65, 0, le16(320)), unsupported});
    cases.push_back({"Mp3AtNoMpegRate", record(WAVE_FORMAT_MPEGLAYER3, 2, 44000, 1, 0), refused});
    cases.push_back({"Mp3ThreeChannels", record(WAVE_FORMAT_MPEGLAYER3, 3, 44100, 1, 0), refused});
    cases.push_back({"FloatOf16Bits", record(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 2, 16), unsupported});
    cases.push_back({"FloatWithWrongBlockAlign", record(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 4, 32), refused});
    cases.push_back({"ExtensibleWithoutExtra", record(WAVE_FORMAT_EXTENSIBLE, 2, 44100, 4, 16), refused});
    // Two bytes cover the valid bits only; the channel mask and the sub-format need 20 more.
    cases.push_back(
        {"ExtensibleShortExtra", record(WAVE_FORMAT_EXTENSIBLE, 2, 44100, 4, 16, le16(16)), refused});
    cases.push_back({"ExtensibleValidBitsBeyondContainer",
                     record(WAVE_FORMAT_EXTENSIBLE, 2, 44100, 4, 16, extensibleExtra(24, 1)), refused});
    // The same mu-law fields are accepted under the plain tag, so this refusal concerns the
    // extensible wrapping alone.
    cases.push_back({"ExtensibleMuLawSubFormat",
                     record(WAVE_FORMAT_EXTENSIBLE, 1, 8000, 1, 8, extensibleExtra(8, WAVE_FORMAT_MULAW)),
                     unsupported});
    // The tag at the front of the sub-format says PCM, but the changed last byte makes it a
    // different identifier, so matching the tag is not enough.
    cases.push_back({"ExtensibleForeignSubFormat",
                     record(WAVE_FORMAT_EXTENSIBLE, 2, 44100, 4, 16, extensibleExtra(16, 1, 0x72)),
                     unsupported});
    cases.push_back({"Extensible20BitContainer",
                     record(WAVE_FORMAT_EXTENSIBLE, 1, 44100, 3, 20, extensibleExtra(20, 1)), unsupported});
    cases.push_back({"UnknownTag", record(0x1234, 1, 8000, 1, 8), unsupported});
    return cases;
}

class BadRecord : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecord, IsRefusedByEveryCall) {
    const BadRecordCase& c = GetParam();
    const WaveFormatEx* source = c.format.get();
    // With zero channels in the source, the destination gets one, so that its own channel count is
    // not what the call refuses.
    WaveFormatEx dest = pcm16(source->nChannels == 0 ? 1 : source->nChannels, source->nSamplesPerSec);
    const WaveFormatEx given = dest;
    EXPECT_EQ(codecManager().formatSuggest(source, &dest, sizeof dest, CODEC_SUGGEST_FORMATTAG), c.expected);
    EXPECT_EQ(std::memcmp(&dest, &given, sizeof dest), 0);
    EXPECT_EQ(codecManager().streamOpen(nullptr, source, &dest, CODEC_OPEN_QUERY), c.expected);
    // Starts as an arbitrary value other than None, so the check below proves that a failed open
    // resets the handle.
    CodecStreamHandle stream = static_cast<CodecStreamHandle>(77);
    EXPECT_EQ(codecManager().streamOpen(&stream, source, &dest, 0), c.expected);
    EXPECT_EQ(stream, CodecStreamHandle::None);
}

INSTANTIATE_TEST_SUITE_P(Records, BadRecord, ::testing::ValuesIn(badRecordCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call spoils one argument of an otherwise working mu-law request, so the result code can be
// traced to that argument.
TEST(CodecManagerCalls, RefuseMissingRecordsUnknownFlagsAndShortDestinations) {
    const auto muLaw = record(WAVE_FORMAT_MULAW, 1, 8000, 1, 8);
    WaveFormatEx dest = pcm16(1, 8000);
    EXPECT_EQ(codecManager().formatSuggest(nullptr, &dest, sizeof dest, 0), CodecResult::InvalidParam);
    EXPECT_EQ(codecManager().formatSuggest(muLaw.get(), nullptr, sizeof dest, 0), CodecResult::InvalidParam);
    // One byte less than the 18 bytes of a WaveFormatEx.
    EXPECT_EQ(codecManager().formatSuggest(muLaw.get(), &dest, 17, 0), CodecResult::InvalidParam);
    EXPECT_EQ(codecManager().formatSuggest(muLaw.get(), &dest, sizeof dest, 0x100000),
              CodecResult::InvalidFlag);
    EXPECT_EQ(codecManager().streamOpen(nullptr, nullptr, &dest, CODEC_OPEN_QUERY),
              CodecResult::InvalidParam);
    EXPECT_EQ(codecManager().streamOpen(nullptr, muLaw.get(), nullptr, CODEC_OPEN_QUERY),
              CodecResult::InvalidParam);
    // A null handle pointer is accepted only together with the query flag; a real open needs
    // somewhere to put the handle.
    EXPECT_EQ(codecManager().streamOpen(nullptr, muLaw.get(), &dest, 0), CodecResult::InvalidParam);
    EXPECT_EQ(codecManager().streamOpen(nullptr, muLaw.get(), &dest, CODEC_OPEN_QUERY | 0x2),
              CodecResult::InvalidFlag);
    EXPECT_EQ(codecManager().streamClose(CodecStreamHandle::None, 0), CodecResult::InvalidHandle);
    // Without a PCM driver registered, PCM sources find no driver.
    WaveFormatEx pcm = pcm16(2, 44100);
    EXPECT_EQ(codecManager().formatSuggest(&pcm, &dest, sizeof dest, 0), CodecResult::NotPossible);
}

// --- Headers ---------------------------------------------------------------------------------------

class StreamHeader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(manager().streamOpen(&stream_, source_.get(), &dest_, 0), CodecResult::Ok);
        // The header borrows the vectors' storage. A test must not resize them, since conversion
        // checks the header against the buffers it was prepared with.
        header_.source = sourceBuffer_.data();
        header_.sourceBytes = static_cast<uint32_t>(sourceBuffer_.size());
        header_.dest = destBuffer_.data();
        header_.destBytes = static_cast<uint32_t>(destBuffer_.size());
    }
    // The result is ignored because a test may have closed stream_ already, in which case this
    // call just reports an invalid handle.
    void TearDown() override { manager().streamClose(stream_, 0); }
    static CodecManager& manager() { return codecManager(); }

    WaveFormatBuffer source_ = record(WAVE_FORMAT_MULAW, 1, 8000, 1, 8);
    WaveFormatEx dest_ = pcm16(1, 8000);
    // Parentheses matter here: braces would make a vector of the two elements 100 and 0xFF. In
    // mu-law, 0xFF is a zero sample.
    std::vector<uint8_t> sourceBuffer_ = std::vector<uint8_t>(100, 0xFF);
    std::vector<uint8_t> destBuffer_ = std::vector<uint8_t>(200);
    CodecStreamHandle stream_{};
    CodecStreamHeader header_;
};

TEST_F(StreamHeader, IsPreparedConvertedAndUnpreparedWithItsStatus) {
    ASSERT_EQ(manager().streamPrepareHeader(stream_, &header_, 0), CodecResult::Ok);
    EXPECT_EQ(header_.status & (CODEC_HEADER_PREPARED | CODEC_HEADER_DONE), CODEC_HEADER_PREPARED);
    // A conversion may use less than the prepared length: 60 bytes in give 60 samples, or 120
    // bytes out.
    header_.sourceBytes = 60;
    ASSERT_EQ(manager().streamConvert(stream_, &header_, CODEC_CONVERT_BLOCKALIGN), CodecResult::Ok);
    EXPECT_EQ(header_.status & CODEC_HEADER_DONE, CODEC_HEADER_DONE);
    EXPECT_EQ(header_.sourceBytesUsed, 60u);
    EXPECT_EQ(header_.destBytesUsed, 120u);
    // Without the block-align flag only whole blocks are converted too.
    ASSERT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::Ok);
    EXPECT_EQ(header_.destBytesUsed, 120u);
    // Unpreparing compares the lengths with those prepared, so the 100 has to be put back first.
    header_.sourceBytes = 100;
    ASSERT_EQ(manager().streamUnprepareHeader(stream_, &header_, 0), CodecResult::Ok);
    EXPECT_EQ(header_.status & CODEC_HEADER_PREPARED, 0u);
}

TEST_F(StreamHeader, MisuseIsRefusedWithItsCode) {
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::Unprepared);
    EXPECT_EQ(manager().streamUnprepareHeader(stream_, &header_, 0), CodecResult::Unprepared);
    EXPECT_EQ(manager().streamPrepareHeader(stream_, nullptr, 0), CodecResult::InvalidParam);
    EXPECT_EQ(manager().streamPrepareHeader(stream_, &header_, 1), CodecResult::InvalidFlag);
    // The malformed variants are copies, which leaves header_ itself intact for the successful
    // preparation below.
    CodecStreamHeader shortHeader = header_;
    shortHeader.structBytes = 84;
    EXPECT_EQ(manager().streamPrepareHeader(stream_, &shortHeader, 0), CodecResult::InvalidParam);
    CodecStreamHeader noDest = header_;
    noDest.dest = nullptr;
    EXPECT_EQ(manager().streamPrepareHeader(stream_, &noDest, 0), CodecResult::InvalidParam);

    ASSERT_EQ(manager().streamPrepareHeader(stream_, &header_, 0), CodecResult::Ok);
    // The refused second preparation leaves the first in force, as the conversions further down
    // still rely on it.
    EXPECT_EQ(manager().streamPrepareHeader(stream_, &header_, 0), CodecResult::InvalidParam);
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0x10), CodecResult::InvalidFlag);

    // Lengths may shrink for a conversion but never grow past those prepared.
    header_.sourceBytes = 101;
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::InvalidParam);
    header_.sourceBytes = 100;
    header_.destBytes = 201;
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::InvalidParam);
    header_.destBytes = 200;
    // The length is valid again; only the pointer has moved, so this checks the address on its
    // own.
    header_.dest = destBuffer_.data() + 1;
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::InvalidParam);
    header_.dest = destBuffer_.data();
    // With all values restored the conversion succeeds, which shows that the refusals above did
    // not cancel the preparation.
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::Ok);
    // A destination half a frame short of the input's output takes what fits.
    header_.destBytes = 199;
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::Ok);
    // 199 bytes have room for 99 whole samples of 2 bytes, so 99 source bytes are used, 198 bytes
    // are written and the last byte of the destination is left over.
    EXPECT_EQ(header_.sourceBytesUsed, 99u);
    EXPECT_EQ(header_.destBytesUsed, 198u);

    // Unprepared only with the lengths it was prepared with.
    EXPECT_EQ(manager().streamUnprepareHeader(stream_, &header_, 0), CodecResult::InvalidParam);
    header_.destBytes = 200;
    CodecStreamHandle other{};
    // The second stream has the same formats, so the refusals below can only mean that a
    // preparation belongs to the stream that made it.
    ASSERT_EQ(manager().streamOpen(&other, source_.get(), &dest_, 0), CodecResult::Ok);
    EXPECT_NE(other, stream_);
    EXPECT_EQ(manager().streamConvert(other, &header_, 0), CodecResult::Unprepared);
    EXPECT_EQ(manager().streamUnprepareHeader(other, &header_, 0), CodecResult::Unprepared);
    EXPECT_EQ(manager().streamClose(other, 0), CodecResult::Ok);
    EXPECT_EQ(manager().streamUnprepareHeader(stream_, &header_, 0), CodecResult::Ok);
}

TEST_F(StreamHeader, AClosedStreamIsNoLongerKnownAndItsHandleNotReused) {
    ASSERT_EQ(manager().streamPrepareHeader(stream_, &header_, 0), CodecResult::Ok);
    // The refused flag leaves the stream open, or the close on the next line would fail.
    EXPECT_EQ(manager().streamClose(stream_, 1), CodecResult::InvalidFlag);
    ASSERT_EQ(manager().streamClose(stream_, 0), CodecResult::Ok);
    EXPECT_EQ(manager().streamClose(stream_, 0), CodecResult::InvalidHandle);
    EXPECT_EQ(manager().streamConvert(stream_, &header_, 0), CodecResult::InvalidHandle);
    EXPECT_EQ(manager().streamUnprepareHeader(stream_, &header_, 0), CodecResult::InvalidHandle);
    CodecStreamHandle reopened{};
    ASSERT_EQ(manager().streamOpen(&reopened, source_.get(), &dest_, 0), CodecResult::Ok);
    // stream_ still holds the old value, so a handle given out twice would show here; it would
    // also let a stale handle reach someone else's stream.
    EXPECT_NE(reopened, stream_);
    // The header still carries the status from the closed stream, yet that does not count as a
    // preparation for the new one.
    EXPECT_EQ(manager().streamConvert(reopened, &header_, 0), CodecResult::Unprepared);
    EXPECT_EQ(manager().streamClose(reopened, 0), CodecResult::Ok);
}

// --- Drivers ---------------------------------------------------------------------------------------

class NamedDriver : public CodecDriver {
public:
    std::string_view name() const override { return "test driver"; }
    CodecResult suggest(const WaveFormatEx&, WaveFormatEx&, uint32_t) const override {
        return CodecResult::NotPossible;
    }
    CodecResult query(const WaveFormatEx&, const WaveFormatEx&) const override {
        return CodecResult::NotPossible;
    }
    CodecResult open(const WaveFormatEx&, const WaveFormatEx&,
                     std::unique_ptr<CodecDriverStream>&) const override {
        return CodecResult::NotPossible;
    }
};

TEST(CodecDrivers, AreRegisteredOnceByName) {
    // A separate manager keeps the test driver out of the shared one returned by codecManager(),
    // which the other tests use.
    CodecManager manager;
    EXPECT_FALSE(manager.hasDriver("test driver"));
    EXPECT_TRUE(manager.registerDriver(std::make_unique<NamedDriver>()));
    // A different object with the same name is refused, so it is the name and not the instance
    // that has to be unique.
    EXPECT_FALSE(manager.registerDriver(std::make_unique<NamedDriver>()));
    EXPECT_TRUE(manager.hasDriver("test driver"));
    EXPECT_TRUE(codecManager().hasDriver("FFmpeg decoder"));
    // A manager without a driver for a format converts nothing.
    const auto muLaw = record(WAVE_FORMAT_MULAW, 1, 8000, 1, 8);
    WaveFormatEx dest = pcm16(1, 8000);
    // The shared manager opens this same pair of formats. Here the only registered driver
    // declines, and the manager reports that as NotPossible.
    EXPECT_EQ(manager.streamOpen(nullptr, muLaw.get(), &dest, CODEC_OPEN_QUERY), CodecResult::NotPossible);
}

} // namespace
} // namespace cantrevo

// The PCM driver behind the codec manager: its suggestions, the pairs it opens, conversions equal to
// the PCM converter's within the destination given, and a two-stage path from a compressed format.
#include "../named_cases.h"
#include "audio/pcm_codec_driver.h"
#include "audio/pcm_sup.h"
#include "platform/codec/codec_manager.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cantrevo {
namespace {

// Zeroed first, so fields the builder might leave alone still compare equal in sameFormat. For 16
// bits and 2 channels a frame takes 4 bytes.
WaveFormatEx pcm(uint16_t bits, uint16_t channels, uint32_t rate) {
    WaveFormatEx format{};
    pcmBuildWaveHeader(format, bits, channels, rate);
    return format;
}

// Registers on each call, so no test depends on another having run first; a repeated registration
// is accepted, as RegistersOnceByName shows.
CodecManager& managerWithPcm() {
    registerPcmCodecDriver(codecManager());
    return codecManager();
}

// Compares the raw bytes of the records, so every field has to match, including those a test never
// sets by name.
bool sameFormat(const WaveFormatEx& a, const WaveFormatEx& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What one pass through a stream gave. When a step fails, result holds that failure and the output
// stays empty.
struct Conversion {
    CodecResult result = CodecResult::Ok;
    uint32_t sourceBytesUsed = 0;
    std::vector<uint8_t> output;
    bool overrun = false;
};

// One conversion of input from one format to another into a destination of destBytes (0: the size
// the stream gives for the input), with guard bytes behind it.
Conversion convertOnce(const WaveFormatEx& from, const WaveFormatEx& to, std::vector<uint8_t> input,
                       uint32_t destBytes = 0) {
    CodecManager& manager = managerWithPcm();
    Conversion conversion;
    CodecStreamHandle stream{};
    conversion.result = manager.streamOpen(&stream, &from, &to, CODEC_OPEN_NONREALTIME);
    // Nothing was opened, so there is no stream to close.
    if (conversion.result != CodecResult::Ok)
        return conversion;
    uint32_t bound = 0;
    // Asks how many destination bytes this much source needs. On failure bound stays usable as a
    // length, and the checks below skip the conversion.
    conversion.result =
        manager.streamSize(stream, static_cast<uint32_t>(input.size()), &bound, CODEC_SIZE_SOURCE);
    const uint32_t destLength = destBytes > 0 ? destBytes : bound;
    // The 32 extra bytes are not mentioned to the stream: destBytes is destLength, so a write into
    // them is an overrun.
    std::vector<uint8_t> dest(destLength + 32, 0xA5);
    CodecStreamHeader header;
    header.source = input.data();
    header.sourceBytes = static_cast<uint32_t>(input.size());
    header.dest = dest.data();
    header.destBytes = destLength;
    // Each step runs only if the one before succeeded, so the first failure is the one reported,
    // while the stream is closed on either path.
    if (conversion.result == CodecResult::Ok)
        conversion.result = manager.streamPrepareHeader(stream, &header, 0);
    if (conversion.result == CodecResult::Ok) {
        // Block alignment limits the conversion to whole source blocks; sourceBytesUsed then tells
        // how much of the input was taken.
        conversion.result = manager.streamConvert(stream, &header, CODEC_CONVERT_BLOCKALIGN);
        conversion.sourceBytesUsed = header.sourceBytesUsed;
        // Keeps only the bytes reported as written, without the unused rest of the buffer.
        conversion.output.assign(dest.begin(), dest.begin() + header.destBytesUsed);
        for (std::size_t i = destLength; i < dest.size(); ++i)
            conversion.overrun = conversion.overrun || dest[i] != 0xA5;
        // The header must be released before its stream closes and while both buffers are still
        // alive.
        EXPECT_EQ(manager.streamUnprepareHeader(stream, &header, 0), CodecResult::Ok);
    }
    EXPECT_EQ(manager.streamClose(stream, 0), CodecResult::Ok);
    return conversion;
}

// Repeatable test data. The multiplier alone would repeat every 256 bytes; the i / 251 term shifts
// the pattern, so byte 0 is 0 but byte 256 is 1, and a conversion reading from the wrong place
// shows up.
std::vector<uint8_t> rampBytes(std::size_t count) {
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 251);
    return bytes;
}

// The expected result, taken straight from the PCM converter without the codec manager. inputBytes
// is separate from the input's size so that a caller can convert just the part a stream consumed.
std::vector<uint8_t> pcmConverted(const WaveFormatEx& from, const WaveFormatEx& to,
                                  const std::vector<uint8_t>& input, std::size_t inputBytes) {
    std::vector<uint8_t> out(
        static_cast<std::size_t>(pcmConvertedSize(&from, &to, static_cast<int64_t>(inputBytes))));
    const int64_t written =
        pcmConvert(&from, input.data(), static_cast<int64_t>(inputBytes), &to, out.data());
    // A negative return counts as nothing written and gives an empty vector.
    out.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
    return out;
}

TEST(PcmCodecDriver, RegistersOnceByName) {
    // A fresh manager, so the outcome does not depend on what other tests registered on the shared
    // one.
    CodecManager manager;
    registerPcmCodecDriver(manager);
    registerPcmCodecDriver(manager);
    EXPECT_TRUE(manager.hasDriver("PCM converter"));
    const WaveFormatEx from = pcm(16, 2, 44100);
    const WaveFormatEx to = pcm(8, 1, 8000);
    // A query only asks whether the pair can be opened; no stream is created, so the handle
    // pointer may be null and nothing needs closing.
    EXPECT_EQ(manager.streamOpen(nullptr, &from, &to, CODEC_OPEN_QUERY), CodecResult::Ok);
}

struct SuggestCase {
    const char* name;
    WaveFormatEx given; // the destination as the caller fills it
    uint32_t flags;
    CodecResult expected;
    // Compared only when Ok is expected; refused rows leave it empty.
    WaveFormatEx suggested;
};

void PrintTo(const SuggestCase& c, std::ostream* out) {
    *out << c.name;
}

// Sets just the fields a caller would name by flags. Block size and byte rate stay zero, so a
// correct suggestion has to work them out.
WaveFormatEx fields(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormatEx format{};
    format.wFormatTag = tag;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    return format;
}

constexpr uint32_t kChannelsAndRate = CODEC_SUGGEST_CHANNELS | CODEC_SUGGEST_SAMPLERATE;

// The source is 16-bit stereo at 44100 in each row, and a field without its flag is taken from it:
// asking for 1 channel at 22050 keeps the 16 bits. Refused rows name a value the PCM driver does
// not offer.
const SuggestCase kSuggestCases[] = {
    {"NoFlagsKeepsTheSource", fields(0, 0, 0, 0), 0, CodecResult::Ok, pcm(16, 2, 44100)},
    {"FormatTagPcm", fields(1, 0, 0, 0), CODEC_SUGGEST_FORMATTAG, CodecResult::Ok, pcm(16, 2, 44100)},
    {"ChannelsAndRateWithTheSourceBits", fields(0, 1, 22050, 0), kChannelsAndRate, CodecResult::Ok,
     pcm(16, 1, 22050)},
    {"ChannelsRateAndBits", fields(0, 1, 22050, 8), kChannelsAndRate | CODEC_SUGGEST_BITSPERSAMPLE,
     CodecResult::Ok, pcm(8, 1, 22050)},
    {"OtherFormatTag",
     fields(WAVE_FORMAT_ADPCM, 0, 0, 0),
     CODEC_SUGGEST_FORMATTAG,
     CodecResult::NotPossible,
     {}},
    {"ThreeChannels", fields(0, 3, 22050, 0), kChannelsAndRate, CodecResult::NotPossible, {}},
    {"RateZero", fields(0, 2, 0, 0), kChannelsAndRate, CodecResult::NotPossible, {}},
    {"TwentyFourBits", fields(0, 0, 0, 24), CODEC_SUGGEST_BITSPERSAMPLE, CodecResult::NotPossible, {}},
};

class PcmSuggestion : public ::testing::TestWithParam<SuggestCase> {};

TEST_P(PcmSuggestion, KeepsTheFieldsTheFlagsName) {
    const SuggestCase& c = GetParam();
    const WaveFormatEx source = pcm(16, 2, 44100);
    // A destination of the size format records are built in, its bytes behind the record untouched.
    std::vector<uint8_t> buffer(1025, 0x5A);
    std::memcpy(buffer.data(), &c.given, sizeof c.given);
    auto* dest = reinterpret_cast<WaveFormatEx*>(buffer.data());
    // The size passed is far larger than the record, but only the record itself may be written.
    EXPECT_EQ(managerWithPcm().formatSuggest(&source, dest, 1025, c.flags), c.expected);
    if (c.expected == CodecResult::Ok)
        EXPECT_TRUE(sameFormat(*dest, c.suggested));
    else
        EXPECT_TRUE(sameFormat(*dest, c.given));
    // The first byte behind the record must keep its fill value even after a successful
    // suggestion.
    EXPECT_EQ(buffer[sizeof(WaveFormatEx)], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Flags, PcmSuggestion, ::testing::ValuesIn(kSuggestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcmCodecDriver, OpensPcmOfTheConvertedKindsOnly) {
    CodecManager& manager = managerWithPcm();
    const WaveFormatEx stereo16 = pcm(16, 2, 44100);
    WaveFormatEx wide = pcm(24, 2, 44100);
    WaveFormatEx three = pcm(16, 3, 44100);
    WaveFormatEx misaligned = pcm(16, 2, 44100);
    // Two channels of 16 bits need a block of 4 bytes, so this header contradicts itself. It is
    // reported as an invalid parameter, whereas the well-formed 24-bit and three-channel formats
    // are merely not possible.
    misaligned.nBlockAlign = 2;
    EXPECT_EQ(manager.streamOpen(nullptr, &wide, &stereo16, CODEC_OPEN_QUERY), CodecResult::NotPossible);
    EXPECT_EQ(manager.streamOpen(nullptr, &stereo16, &three, CODEC_OPEN_QUERY), CodecResult::NotPossible);
    EXPECT_EQ(manager.streamOpen(nullptr, &misaligned, &stereo16, CODEC_OPEN_QUERY),
              CodecResult::InvalidParam);
    // The same format is a conversion too: a copy.
    EXPECT_EQ(manager.streamOpen(nullptr, &stereo16, &stereo16, CODEC_OPEN_QUERY), CodecResult::Ok);
}

struct PairCase {
    WaveFormatEx from;
    WaveFormatEx to;
};

// Gives a failing pair a readable form such as 8x1@44100 to 16x2@48000.
void PrintTo(const PairCase& c, std::ostream* out) {
    *out << c.from.wBitsPerSample << "x" << c.from.nChannels << "@" << c.from.nSamplesPerSec << " to "
         << c.to.wBitsPerSample << "x" << c.to.nChannels << "@" << c.to.nSamplesPerSec;
}

// Builds all 16 combinations of 8 or 16 bits and one or two channels on each side. The index
// arithmetic spreads the rates without another loop: an 8-bit mono source gets index 2, so 44100,
// and an 8-bit mono target gets index 4 % 4 = 0, so 8000. Some pairs end up with equal rates,
// which covers conversion without resampling.
std::vector<PairCase> pairCases() {
    std::vector<PairCase> cases;
    const uint32_t rates[] = {8000, 11025, 44100, 48000};
    for (uint16_t fromBits : {8, 16})
        for (uint16_t fromChannels : {1, 2})
            for (uint16_t toBits : {8, 16})
                for (uint16_t toChannels : {1, 2})
                    cases.push_back({pcm(fromBits, fromChannels, rates[(fromBits / 8 + fromChannels) % 4]),
                                     pcm(toBits, toChannels, rates[(toBits / 8 + 2 * toChannels + 1) % 4])});
    return cases;
}

class PcmPair : public ::testing::TestWithParam<PairCase> {};

// Odd input sizes leave a partial frame, which is not consumed.
TEST_P(PcmPair, ConvertsAsThePcmConverterWithinItsSize) {
    const PairCase& c = GetParam();
    for (std::size_t inputBytes : {1u, 4u, 1001u, 4096u, 9999u}) {
        SCOPED_TRACE("input " + std::to_string(inputBytes));
        const std::vector<uint8_t> input = rampBytes(inputBytes);
        // Integer division drops the partial frame: 1001 bytes of 4-byte frames leave 1000.
        const std::size_t wholeBytes = inputBytes / c.from.nBlockAlign * c.from.nBlockAlign;
        if (pcmConvertedSize(&c.from, &c.to, static_cast<int64_t>(inputBytes)) == 0)
            continue; // nothing to convert, so no stream size either
        const Conversion conversion = convertOnce(c.from, c.to, input);
        ASSERT_EQ(conversion.result, CodecResult::Ok);
        EXPECT_FALSE(conversion.overrun);
        EXPECT_EQ(conversion.sourceBytesUsed, wholeBytes);
        // The reference converts the whole frames only, so stray bytes from the partial frame
        // would show as a difference.
        EXPECT_EQ(conversion.output, pcmConverted(c.from, c.to, input, wholeBytes));
    }
}

// A destination smaller than the input's output takes the most whole frames whose output fits.
TEST_P(PcmPair, FillsASmallDestinationWithoutOverrun) {
    const PairCase& c = GetParam();
    const std::vector<uint8_t> input = rampBytes(4096);
    // 7 and 1001 are not multiples of a 2- or 4-byte frame, so part of such a destination has to
    // stay unused.
    for (uint32_t destBytes : {7u, 100u, 1001u}) {
        SCOPED_TRACE("destination " + std::to_string(destBytes));
        const Conversion conversion = convertOnce(c.from, c.to, input, destBytes);
        ASSERT_EQ(conversion.result, CodecResult::Ok);
        EXPECT_FALSE(conversion.overrun);
        EXPECT_LE(conversion.output.size(), destBytes);
        // Converting exactly the consumed bytes must reproduce the output, which ties the reported
        // source count to what was written.
        EXPECT_EQ(conversion.output, pcmConverted(c.from, c.to, input, conversion.sourceBytesUsed));
        if (pcmConvertedSize(&c.from, &c.to, static_cast<int64_t>(input.size())) > destBytes) {
            // Proves that the driver did not stop early: with one more source frame the output
            // would no longer fit.
            const int64_t oneMore =
                pcmConvertedSize(&c.from, &c.to, conversion.sourceBytesUsed + c.from.nBlockAlign);
            EXPECT_GT(oneMore, static_cast<int64_t>(destBytes));
        } else {
            // Some pairs shrink the data enough to fit even here. From 16-bit mono at 48000 to
            // 8-bit mono at 8000, 2048 frames become about 341 bytes, so 1001 bytes hold
            // everything and the input must be used up.
            EXPECT_EQ(conversion.sourceBytesUsed, input.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PcmPair, ::testing::ValuesIn(pairCases()), named_cases::PrintedName());

// The path a conversion chain takes from a compressed format to a PCM format no decoder gives: the
// decoder's suggestion as the first stage, the PCM driver's as the second.
TEST(PcmCodecDriver, CarriesADecodedFormatOnToAnyPcmFormat) {
    CodecManager& manager = managerWithPcm();
    WaveFormatEx muLaw{};
    muLaw.wFormatTag = WAVE_FORMAT_MULAW;
    muLaw.nChannels = 1;
    muLaw.nSamplesPerSec = 8000;
    muLaw.nBlockAlign = 1;
    muLaw.wBitsPerSample = 8;
    const WaveFormatEx target = pcm(8, 2, 11025);

    // No single driver covers both decoding and the change of channels, rate and bits, so the
    // direct pair is refused.
    EXPECT_EQ(manager.streamOpen(nullptr, &muLaw, &target, CODEC_OPEN_QUERY), CodecResult::NotPossible);
    // Asking the decoder for the target's channels and rate fails as well, since it keeps those of
    // the source.
    WaveFormatEx between = fields(WAVE_FORMAT_PCM, 2, 11025, 0);
    EXPECT_EQ(
        manager.formatSuggest(&muLaw, &between, sizeof between, CODEC_SUGGEST_FORMATTAG | kChannelsAndRate),
        CodecResult::NotPossible);
    // With only the format tag requested, the decoder is free to choose: 16-bit mono at the
    // source's 8000.
    between = fields(WAVE_FORMAT_PCM, 0, 0, 0);
    ASSERT_EQ(manager.formatSuggest(&muLaw, &between, sizeof between, CODEC_SUGGEST_FORMATTAG),
              CodecResult::Ok);
    EXPECT_TRUE(sameFormat(between, pcm(16, 1, 8000)));
    EXPECT_EQ(manager.streamOpen(nullptr, &between, &target, CODEC_OPEN_QUERY), CodecResult::Ok);

    const std::vector<uint8_t> codes = rampBytes(3001);
    const Conversion decoded = convertOnce(muLaw, between, codes);
    ASSERT_EQ(decoded.result, CodecResult::Ok);
    // Each one-byte code decodes to a 16-bit sample, so 3001 codes give 6002 bytes.
    ASSERT_EQ(decoded.output.size(), 2 * codes.size());
    // The second stage takes the first stage's output as its input, and the result must equal a
    // direct PCM conversion of the same bytes.
    const Conversion converted = convertOnce(between, target, decoded.output);
    ASSERT_EQ(converted.result, CodecResult::Ok);
    EXPECT_EQ(converted.output, pcmConverted(between, target, decoded.output, decoded.output.size()));
}

} // namespace
} // namespace cantrevo

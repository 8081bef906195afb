/*
 * Checks a small PCM library: format validation, header building, conversion between sample
 * widths, channel counts and rates, size prediction, trigger search and silence filling.
 * Conversion tests encode integer samples to bytes, pass them through the helper convert, which
 * calls the size prediction and then the conversion, and decode the output for comparison. The
 * expected samples come from tables written out by hand or from a slow arithmetic model run over
 * many kinds, rates and byte counts. Most tables are parameterized suites whose case structs carry
 * a name that becomes part of the test name.
 */
#include "audio/pcm_sup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace cantrevo {
namespace {

// Sample width and channel count without a rate, so that one kind can be paired with many rates.
// The name goes into generated test names, where GoogleTest accepts only letters, digits and
// underscores.
struct Kind {
    uint16_t bits;
    uint16_t channels;
    const char* name;
};

constexpr Kind mono8{8, 1, "Mono8"};
constexpr Kind stereo8{8, 2, "Stereo8"};
constexpr Kind mono16{16, 1, "Mono16"};
constexpr Kind stereo16{16, 2, "Stereo16"};
constexpr Kind allKinds[] = {mono8, stereo8, mono16, stereo16};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as Kind. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Kind& kind, std::ostream* os) {
    *os << kind.name;
}

int sampleBytesOf(Kind kind) {
    return kind.bits / 8;
}
int frameBytesOf(Kind kind) {
    return sampleBytesOf(kind) * kind.channels;
}

// Builds a record without checking it, so that tests can also make formats the library must
// refuse. The derived fields stay consistent with the arguments: 24 bits and 2 channels give a
// block of 6 bytes. The byte rate is a 32-bit unsigned product and wraps for huge rates. The value
// initialization leaves cbSize at zero.
WaveFormatEx record(uint16_t tag, uint16_t bits, uint16_t channels, uint32_t rate) {
    WaveFormatEx format{};
    format.wFormatTag = tag;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<uint16_t>(bits * channels / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return format;
}

WaveFormatEx pcm(Kind kind, uint32_t rate) {
    return record(WAVE_FORMAT_PCM, kind.bits, kind.channels, rate);
}

// Samples in their stored encoding (0..255 or -32768..32767), laid out as bytes of that width.
std::vector<uint8_t> encode(int bits, const std::vector<int>& samples) {
    std::vector<uint8_t> bytes;
    // The low byte goes first, as in PCM wave data: -2 becomes FE FF at 16 bits. A width other
    // than 16 yields one byte per sample.
    for (int sample : samples) {
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
        if (bits == 16)
            bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    return bytes;
}

// Reverses encode. A last half sample is dropped because the loop needs a whole sample before the
// end, so 3 bytes at 16 bits give one value.
std::vector<int> decode(int bits, const uint8_t* bytes, size_t count) {
    std::vector<int> samples;
    for (size_t i = 0; i + bits / 8 <= count; i += bits / 8) {
        // Eight-bit samples are unsigned and kept as they are. For 16 bits the cast to int16_t
        // restores the sign: FE FF is joined to 0xFFFE, which becomes -2 and not 65534.
        if (bits == 8)
            samples.push_back(bytes[i]);
        else
            samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return samples;
}

constexpr uint8_t canary = 0xA5;
constexpr size_t canaryBytes = 16;

// Converts into a buffer of exactly pcmConvertedSize bytes followed by a canary, so that any byte
// written past the computed size shows. The source is copied into a block of its exact size, so
// that the sanitizer build catches a read past its end.
struct Converted {
    // Return value of pcmConvert, kept as it came, so a refusal shows as -1.
    int64_t result;
    // Return value of pcmConvertedSize for the same formats and byte count. Tests compare it with
    // result, because callers size their buffers by it.
    int64_t predicted;
    // Output without the canary, cut to result when fewer bytes were written than predicted.
    std::vector<uint8_t> bytes;
    bool canaryIntact;
};

Converted convert(const WaveFormatEx& source, const std::vector<uint8_t>& input, const WaveFormatEx& target) {
    const auto sourceBytes = static_cast<int64_t>(input.size());
    // The prediction has to come first, since it decides how large the output buffer is.
    const int64_t predicted = pcmConvertedSize(&source, &target, sourceBytes);
    std::vector<uint8_t> exactInput(input);
    // A refused prediction of -1 counts as zero here; cast directly to size_t it would ask for an
    // enormous buffer. The whole buffer starts as canary bytes, so output that was never written
    // is recognizable too.
    std::vector<uint8_t> output(static_cast<size_t>(predicted < 0 ? 0 : predicted) + canaryBytes, canary);
    const int64_t result = pcmConvert(&source, exactInput.data(), sourceBytes, &target, output.data());
    const auto end = output.end() - static_cast<std::ptrdiff_t>(canaryBytes);
    // The canary must be examined before the erase below removes it.
    const bool intact = std::all_of(end, output.end(), [](uint8_t b) { return b == canary; });
    output.erase(end, output.end());
    // Only shrinking is allowed. A result larger than the buffer leaves the bytes alone, because
    // resize would pad them with zeros; the mismatch still shows when result and predicted are
    // compared.
    if (result >= 0 && static_cast<size_t>(result) <= output.size())
        output.resize(static_cast<size_t>(result));
    return {result, predicted, output, intact};
}

// ---------------------------------------------------------------- format records

struct ValidityCase {
    const char* name;
    WaveFormatEx format;
    bool valid;
};

void PrintTo(const ValidityCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds nothing to the GoogleTest base; it exists to tie the parameter type to the suite name.
class PcmIsValidFormat : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(PcmIsValidFormat, AcceptsOnlyEightOrSixteenBitMonoOrStereoPcmFrom4000To100000Hz) {
    EXPECT_EQ(pcmIsValidFormat(&GetParam().format), GetParam().valid);
}

// Both limits are inclusive: 4000 and 100000 Hz pass while 3999 and 100001 Hz fail. Each refused
// record is wrong in a single property, so a failure points to the check responsible.
INSTANTIATE_TEST_SUITE_P(
    Records, PcmIsValidFormat,
    ::testing::Values(ValidityCase{"Lowest4000Hz", pcm(mono8, 4000), true},
                      ValidityCase{"Highest100000Hz", pcm(stereo16, 100000), true},
                      ValidityCase{"Stereo8At22050Hz", pcm(stereo8, 22050), true},
                      ValidityCase{"Mono16At44100Hz", pcm(mono16, 44100), true},
                      ValidityCase{"Below3999Hz", pcm(mono8, 3999), false},
                      ValidityCase{"Above100001Hz", pcm(mono16, 100001), false},
                      ValidityCase{"ZeroRate", pcm(mono16, 0), false},
                      ValidityCase{"TwentyFourBits", record(WAVE_FORMAT_PCM, 24, 2, 44100), false},
                      ValidityCase{"ThreeChannels", record(WAVE_FORMAT_PCM, 16, 3, 44100), false},
                      ValidityCase{"NoChannels", record(WAVE_FORMAT_PCM, 16, 0, 44100), false},
                      ValidityCase{"FormatTag2", record(WAVE_FORMAT_ADPCM, 16, 2, 44100), false},
                      ValidityCase{"FloatTag", record(WAVE_FORMAT_IEEE_FLOAT, 16, 2, 44100), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST can share the suite name because the parameterized cases are registered under the
// prefix Records/.
TEST(PcmIsValidFormat, RefusesNoRecord) {
    EXPECT_FALSE(pcmIsValidFormat(nullptr));
}

TEST(PcmBuildWaveHeader, FillsEveryFieldFromBitsChannelsAndRate) {
    WaveFormatEx format;
    // Every byte starts as 0xFF, so a field the builder leaves unset cannot pass by happening to
    // be zero. This matters most for cbSize, whose expected value is 0.
    std::memset(&format, 0xFF, sizeof format);
    pcmBuildWaveHeader(format, 16, 2, 44100);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    // 16 bits times 2 channels is 32 bits, or 4 bytes per frame, and 4 times 44100 gives the
    // 176400 bytes per second below.
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.cbSize, 0);

    // The same record is reused, so values from the first call must be fully replaced.
    pcmBuildWaveHeader(format, 8, 1, 8000);
    EXPECT_EQ(format.nBlockAlign, 1);
    EXPECT_EQ(format.nAvgBytesPerSec, 8000u);
    EXPECT_TRUE(pcmIsValidFormat(&format));
}

// The builder computes from whatever it gets: 24 bits times 3 channels is 9 bytes, times 3000 Hz
// is 27000. Callers with outside input need pcmIsValidFormat as a separate step.
TEST(PcmBuildWaveHeader, ChecksNothing) {
    WaveFormatEx format{};
    pcmBuildWaveHeader(format, 24, 3, 3000);
    EXPECT_EQ(format.nBlockAlign, 9);
    EXPECT_EQ(format.nAvgBytesPerSec, 27000u);
    EXPECT_FALSE(pcmIsValidFormat(&format));
}

// ---------------------------------------------------------------- conversion, literal cases

struct LiteralCase {
    const char* name;
    Kind from;
    uint32_t fromRate;
    Kind to;
    uint32_t toRate;
    std::vector<int> input; // source samples in stored encoding, frames interleaved left first
    int trailingBytes;      // bytes of a partial frame after the input, to be ignored
    // Samples in the encoding of the target kind, interleaved like the input.
    std::vector<int> expected;
};

void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << c.name;
}

class PcmConvertLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(PcmConvertLiteral, WritesTheExpectedSamples) {
    const LiteralCase& c = GetParam();
    std::vector<uint8_t> input = encode(c.from.bits, c.input);
    // The extra bytes are nonzero, and a case must add fewer than one source frame of them, or
    // they would form a frame of their own.
    input.insert(input.end(), static_cast<size_t>(c.trailingBytes), uint8_t{0x7F});

    const Converted out = convert(pcm(c.from, c.fromRate), input, pcm(c.to, c.toRate));

    // Encoding the expected samples turns their count into bytes at the target width, the unit in
    // which both the result and the prediction are given.
    const auto expectedBytes = static_cast<int64_t>(encode(c.to.bits, c.expected).size());
    EXPECT_EQ(out.result, expectedBytes);
    EXPECT_EQ(out.predicted, expectedBytes);
    EXPECT_TRUE(out.canaryIntact);
    EXPECT_EQ(decode(c.to.bits, out.bytes.data(), out.bytes.size()), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    KindPairs, PcmConvertLiteral,
    ::testing::Values(
        LiteralCase{"Mono8ToMono8", mono8, 22050, mono8, 22050, {0, 128, 255}, 0, {0, 128, 255}},
        LiteralCase{"Mono8ToStereo8", mono8, 22050, stereo8, 22050, {0, 200}, 0, {0, 0, 200, 200}},
        LiteralCase{"Mono8ToMono16", mono8, 22050, mono16, 22050, {0, 128, 255}, 0, {-32768, 0, 32512}},
        LiteralCase{"Mono8ToStereo16", mono8, 22050, stereo16, 22050, {1, 129}, 0, {-32512, -32512, 256, 256}},
        LiteralCase{"Stereo8ToMono8", stereo8, 22050, mono8, 22050, {10, 20, 255, 254, 0, 1}, 0, {15, 254, 0}},
        LiteralCase{"Stereo8ToStereo8", stereo8, 22050, stereo8, 22050, {1, 2, 3, 4}, 0, {1, 2, 3, 4}},
        LiteralCase{"Stereo8ToMono16", stereo8, 22050, mono16, 22050,
                    {129, 127, 255, 255, 0, 0, 129, 128, 128, 127}, 0, {0, 32512, -32768, 0, -256}},
        LiteralCase{"Stereo8ToStereo16", stereo8, 22050, stereo16, 22050, {0, 255}, 0, {-32768, 32512}},
        LiteralCase{"Mono16ToMono8", mono16, 22050, mono8, 22050,
                    {32767, -32768, -1, 255, 256}, 0, {255, 0, 127, 128, 129}},
        LiteralCase{"Mono16ToStereo8", mono16, 22050, stereo8, 22050, {-1, 512}, 0, {127, 127, 130, 130}},
        LiteralCase{"Mono16ToMono16", mono16, 22050, mono16, 22050, {-32768, 5, 32767}, 0, {-32768, 5, 32767}},
        LiteralCase{"Mono16ToStereo16", mono16, 22050, stereo16, 22050, {-2, 7}, 0, {-2, -2, 7, 7}},
        LiteralCase{"Stereo16ToMono8", stereo16, 22050, mono8, 22050,
                    {0, 0, 32767, 32767, -32768, -32768, -1, 0, 256, 255}, 0, {128, 255, 0, 127, 128}},
        LiteralCase{"Stereo16ToStereo8KeepsLeftFirst", stereo16, 22050, stereo8, 22050, {256, -1}, 0, {129, 127}},
        LiteralCase{"Stereo16ToMono16", stereo16, 22050, mono16, 22050,
                    {1, -1, -1, 0, 32767, 32767, -32768, -32768}, 0, {0, -1, 32767, -32768}},
        LiteralCase{"Stereo16ToStereo16", stereo16, 22050, stereo16, 22050, {1, 2, -3, -4}, 0, {1, 2, -3, -4}}),
    [](const auto& info) { return std::string(info.param.name); });

// At a rate increase the first frame is repeated less often than the later ones, because the walk
// starts half a step in. From 8000 to 48000 Hz the first frame appears 4 times and the second 6
// times. At a decrease the kept frame lies inside its group, not at its start: from 48000 to 8000
// Hz these are frames 3 and 9.
INSTANTIATE_TEST_SUITE_P(
    Rates, PcmConvertLiteral,
    ::testing::Values(
        LiteralCase{"HalvingKeepsEverySecondFrame", mono8, 44100, mono8, 22050,
                    {10, 11, 12, 13, 14, 15}, 0, {11, 13, 15}},
        LiteralCase{"DoublingWritesEveryFrameTwice", mono8, 22050, mono8, 44100, {1, 2, 3}, 0, {1, 1, 2, 2, 3, 3}},
        LiteralCase{"EqualRatesCopyEveryFrameOnce", stereo16, 48000, stereo16, 48000,
                    {1, 2, 3, 4, 5, 6}, 0, {1, 2, 3, 4, 5, 6}},
        LiteralCase{"From8000To48000", mono8, 8000, mono8, 48000, {1, 2}, 0, {1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
        LiteralCase{"From48000To8000", mono8, 48000, mono8, 8000,
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, {3, 9}},
        LiteralCase{"From48000To32000", mono16, 48000, mono16, 32000, {0, 1, 2, 3, 4, 5}, 0, {0, 2, 3, 5}},
        LiteralCase{"From32000To48000", mono16, 32000, mono16, 48000, {0, 1, 2, 3}, 0, {0, 1, 1, 2, 3, 3}},
        LiteralCase{"Stereo16At44100ToMono8At22050", stereo16, 44100, mono8, 22050,
                    {0, 0, 256, 256, 512, 512, -256, -256}, 0, {129, 127}},
        LiteralCase{"Mono8At11025ToStereo16At48000", mono8, 11025, stereo16, 48000, {0, 128, 255}, 0,
                    {-32768, -32768, -32768, -32768, -32768, -32768,
                     0, 0, 0, 0, 0, 0, 0, 0,
                     32512, 32512, 32512, 32512, 32512, 32512, 32512, 32512}}),
    [](const auto& info) { return std::string(info.param.name); });

// Leftover bytes neither add output nor cause a refusal. Ten bytes of 16-bit stereo hold two
// frames of 4 bytes, and the remaining 2 bytes are dropped although they make a whole sample.
// Input shorter than one frame gives 0, not -1, at any of the rates here.
INSTANTIATE_TEST_SUITE_P(
    PartialFrames, PcmConvertLiteral,
    ::testing::Values(
        LiteralCase{"TenBytesOfStereo16AreTwoFrames", stereo16, 22050, mono16, 22050, {4, 6, -8, -10}, 2, {5, -9}},
        LiteralCase{"FiveBytesOfMono16", mono16, 8000, stereo16, 8000, {1, 2}, 1, {1, 1, 2, 2}},
        LiteralCase{"ThreeBytesOfStereo8", stereo8, 11025, stereo8, 22050, {3, 4}, 1, {3, 4, 3, 4}},
        LiteralCase{"ThreeBytesOfStereo16AreNoFrame", stereo16, 44100, mono8, 44100, {}, 3, {}},
        LiteralCase{"OneByteOfMono16UpsampledFar", mono16, 8000, stereo16, 48000, {}, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------- conversion against a model

// The conversion as plain arithmetic: every sample as a signed value at its own width, stereo mixed
// down by a floored average, widths changed by scaling with a floored quotient, and the rate changed
// by the accumulator walk, frame by frame.
std::vector<size_t> modelFrameOrder(size_t frames, int64_t sourceRate, int64_t targetRate) {
    // Source frame indices in output order. A decrease skips indices, an increase repeats them.
    std::vector<size_t> order;
    // Equal rates take the second branch, where each frame is written exactly once.
    if (sourceRate > targetRate) {
        // Going from 44100 to 22050 Hz, pace starts at 22050. Frame 0 brings it to 0 and is
        // skipped; frame 1 brings it to -22050, is kept, and pace returns to 22050. So frames 1,
        // 3, 5 and so on remain.
        int64_t pace = sourceRate / 2;
        for (size_t i = 0; i < frames; ++i) {
            pace -= targetRate;
            if (pace < 0) {
                order.push_back(i);
                // Adding the source rate brings pace back into the range from 0 to below the
                // source rate, since a single step subtracts less than that.
                pace += sourceRate;
            }
        }
        return order;
    }
    // Going from 8000 to 48000 Hz, pace starts at 24000. Frame 0 takes it through 16000, 8000, 0
    // and -8000, which makes 4 writes. It is then raised to 40000, and frame 1 needs 6 writes to
    // get below zero.
    int64_t pace = targetRate / 2;
    for (size_t i = 0; i < frames; ++i) {
        // The test comes after the write, so no source frame is lost when the rate rises or stays
        // equal.
        do {
            order.push_back(i);
            pace -= sourceRate;
        } while (pace >= 0);
        pace += targetRate;
    }
    return order;
}

std::vector<int> modelFrame(Kind from, const std::vector<int>& frame, Kind to) {
    // Doubles represent all values used here exactly, halves included, so the floors below are the
    // only rounding.
    std::vector<double> level;
    // Unsigned 8-bit samples are centred on 128; subtracting it puts both widths on a signed scale
    // around zero.
    for (int sample : frame)
        level.push_back(from.bits == 8 ? sample - 128.0 : sample);
    // Mixing has to come before the width change, because the floor is taken at the source width.
    // The 8-bit pair 129, 128 is 1 and 0, averages to 0 and gives 0 at 16 bits; scaled first it
    // would give 128.
    if (from.channels == 2 && to.channels == 1)
        level = {std::floor((level[0] + level[1]) / 2.0)};
    if (from.channels == 1 && to.channels == 2)
        level = {level[0], level[0]};
    std::vector<int> result;
    for (double value : level) {
        // The largest 8-bit sample, 255, is level 127 and becomes 32512, so 16-bit full scale is
        // not reached.
        if (from.bits == 8 && to.bits == 16)
            value *= 256.0;
        // The floor matters below zero: -1 becomes -1 and is stored as 127, where truncation
        // toward zero would give 128.
        if (from.bits == 16 && to.bits == 8)
            value = std::floor(value / 256.0);
        result.push_back(static_cast<int>(to.bits == 8 ? value + 128.0 : value));
    }
    return result;
}

std::vector<int> model(Kind from, uint32_t fromRate, const std::vector<int>& samples, Kind to,
                       uint32_t toRate) {
    // Integer division drops samples that do not fill a frame, just as the conversion ignores a
    // partial frame.
    const size_t frames = samples.size() / from.channels;
    std::vector<int> result;
    for (size_t index : modelFrameOrder(frames, fromRate, toRate)) {
        const auto first = samples.begin() + static_cast<std::ptrdiff_t>(index * from.channels);
        const std::vector<int> frame(first, first + from.channels);
        for (int sample : modelFrame(from, frame, to))
            result.push_back(sample);
    }
    return result;
}

struct RatePair {
    uint32_t from;
    uint32_t to;
};

void PrintTo(const RatePair& rates, std::ostream* os) {
    *os << rates.from << " Hz to " << rates.to << " Hz";
}

using SweepCase = std::tuple<Kind, Kind, RatePair>;

class PcmConvertSweep : public ::testing::TestWithParam<SweepCase> {};

// Byte counts around whole frames, around one second of source, and a few frames only.
std::vector<size_t> sweepByteCounts(Kind from, uint32_t fromRate) {
    // Beyond the tiny counts, every frame count is tried with each possible remainder. For 16-bit
    // stereo, 97 frames give 388, 389, 390 and 391 bytes. One second and one frame more cover the
    // point where the rate pattern repeats.
    const size_t frame = static_cast<size_t>(frameBytesOf(from));
    std::vector<size_t> counts = {0, 1, 2, 3, 5, 7};
    for (size_t frames :
         {size_t{1}, size_t{2}, size_t{3}, size_t{97}, size_t{fromRate}, size_t{fromRate} + 1})
        for (size_t extra = 0; extra < frame; ++extra)
            counts.push_back(frames * frame + extra);
    return counts;
}

TEST_P(PcmConvertSweep, MatchesTheModelAndItsOwnSizeForOddAndEvenCounts) {
    const auto& [from, to, rates] = GetParam();
    const WaveFormatEx source = pcm(from, rates.from);
    const WaveFormatEx target = pcm(to, rates.to);
    // The seed depends only on the case, so a failing case sees the same bytes on every run.
    std::mt19937 random(rates.from ^ (rates.to << 8) ^ (from.bits << 1) ^ from.channels);

    for (size_t byteCount : sweepByteCounts(from, rates.from)) {
        SCOPED_TRACE("source bytes " + std::to_string(byteCount));
        std::vector<uint8_t> input(byteCount);
        // Random bytes are valid input at either width, because every bit pattern is a sample
        // value.
        for (uint8_t& byte : input)
            byte = static_cast<uint8_t>(random());

        const Converted out = convert(source, input, target);

        const std::vector<int> expected =
            model(from, rates.from, decode(from.bits, input.data(), input.size()), to, rates.to);
        // Assertions stop the case at the first bad byte count, so one mistake is not reported
        // again for every later count. The model counts samples, hence the factor for bytes.
        ASSERT_EQ(out.result, static_cast<int64_t>(expected.size()) * sampleBytesOf(to));
        ASSERT_EQ(out.predicted, out.result);
        ASSERT_TRUE(out.canaryIntact);
        ASSERT_EQ(decode(to.bits, out.bytes.data(), out.bytes.size()), expected);
    }
}

// Covers both directions, equal rates, whole and fractional ratios, and the extremes of the valid
// range with a ratio of 25. The size limit test walks the same list.
constexpr RatePair sweepRates[] = {{8000, 48000},  {48000, 8000},  {44100, 22050}, {22050, 44100},
                                   {11025, 48000}, {44100, 8000},  {8000, 44100},  {44100, 44100},
                                   {32000, 48000}, {48000, 32000}, {4000, 100000}, {100000, 4000}};

// Names must be unique within the suite, so both kinds and both rates go in, as in
// Mono8ToStereo16From8000To48000.
std::string sweepName(const ::testing::TestParamInfo<SweepCase>& info) {
    const auto& [from, to, rates] = info.param;
    return std::string(from.name) + "To" + to.name + "From" + std::to_string(rates.from) + "To" +
           std::to_string(rates.to);
}

// Four source kinds, four target kinds and twelve rate pairs make 192 cases, each running through
// all its byte counts.
INSTANTIATE_TEST_SUITE_P(AllKindPairs, PcmConvertSweep,
                         ::testing::Combine(::testing::ValuesIn(allKinds), ::testing::ValuesIn(allKinds),
                                            ::testing::ValuesIn(sweepRates)),
                         sweepName);

// ---------------------------------------------------------------- sizes and refusals

TEST(PcmConvertedSize, GivesWhatTheConversionWrites) {
    const WaveFormatEx stereo16At22050 = pcm(stereo16, 22050);
    const WaveFormatEx mono8At44100 = pcm(mono8, 44100);
    // 88200 bytes are 22050 frames of 4 bytes; doubling the rate gives 44100 frames of one byte.
    EXPECT_EQ(pcmConvertedSize(&stereo16At22050, &mono8At44100, 88200), 44100);

    // Each call starts the pattern afresh, so a rate increase comes out a little short of the ratio.
    const WaveFormatEx mono8At8000 = pcm(mono8, 8000);
    const WaveFormatEx mono8At44100Target = pcm(mono8, 44100);
    const Converted up = convert(mono8At8000, std::vector<uint8_t>(8000, 128), mono8At44100Target);
    // The last frame stops as soon as the accumulator is negative. The writes total floor((8000 *
    // 44100 - 22050) / 8000) + 1, which is 44097 + 1, two short of a full second.
    EXPECT_EQ(up.result, 44098);
    EXPECT_EQ(up.predicted, 44098);

    const Converted down = convert(mono8At44100Target, std::vector<uint8_t>(44100, 128), mono8At8000);
    EXPECT_EQ(down.result, 8000);
    EXPECT_EQ(down.predicted, 8000);
}

TEST(PcmConvertedSize, NeverExceedsTheRatioByMoreThanOneFrameNorAtWholeSeconds) {
    for (RatePair rates : sweepRates) {
        const WaveFormatEx source = pcm(mono8, rates.from);
        const WaveFormatEx target = pcm(mono8, rates.to);
        // One byte per frame in both formats lets frame counts serve directly as byte counts.
        for (int64_t frames : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1001}, int64_t{rates.from} - 1}) {
            EXPECT_LE(pcmConvertedSize(&source, &target, frames), frames * rates.to / rates.from + 1);
        }
        // At whole seconds the spare frame is not needed, so a buffer for the same number of
        // seconds at the target rate is large enough.
        for (int64_t seconds : {1, 2, 60}) {
            const int64_t frames = seconds * rates.from;
            EXPECT_LE(pcmConvertedSize(&source, &target, frames), seconds * rates.to);
        }
    }
}

TEST(PcmConvertedSize, HandlesLongInputsWithoutOverflow) {
    const WaveFormatEx source = pcm(stereo16, 44100);
    const WaveFormatEx target = pcm(mono8, 22050);
    // Starting from int64_t keeps the product in 64 bits: it is 6350400000 bytes, more than 32
    // bits can hold.
    const int64_t tenHoursBytes = int64_t{10} * 3600 * 44100 * 4;
    EXPECT_EQ(pcmConvertedSize(&source, &target, tenHoursBytes), int64_t{10} * 3600 * 22050);

    const WaveFormatEx slowest = record(WAVE_FORMAT_PCM, 8, 1, 1);
    const WaveFormatEx fastest = record(WAVE_FORMAT_PCM, 16, 2, 0xFFFFFFFFu);
    // The exact size would be near 2 to the power 74 bytes, beyond int64_t, so the test asks only
    // for a positive answer and pins no value.
    EXPECT_GT(pcmConvertedSize(&slowest, &fastest, int64_t{1} << 40), 0);
}

TEST(PcmConvertedSize, IsZeroForNoInputAndRefusesWhatCannotConvert) {
    const WaveFormatEx good = pcm(stereo16, 44100);
    EXPECT_EQ(pcmConvertedSize(&good, &good, 0), 0);
    // A negative count is treated as no input and gives 0, unlike pcmConvert, which hands the
    // count back.
    EXPECT_EQ(pcmConvertedSize(&good, &good, -8), 0);
    EXPECT_EQ(pcmConvertedSize(&good, &good, 3), 0);

    // Outside the 4000..100000 Hz check of pcmIsValidFormat, but still convertible.
    const WaveFormatEx slow = pcm(mono8, 1000);
    const WaveFormatEx slower = pcm(stereo16, 500);
    // 1000 frames at half the rate leave 500, each of 4 bytes in 16-bit stereo.
    EXPECT_EQ(pcmConvertedSize(&slow, &slower, 1000), 500 * 4);

    // Each format is tried as source and as target, so both arguments must be checked. A zero rate
    // is among them, since it leaves no usable ratio.
    for (const WaveFormatEx& bad :
         {record(WAVE_FORMAT_PCM, 24, 2, 44100), record(WAVE_FORMAT_PCM, 16, 3, 44100),
          record(WAVE_FORMAT_PCM, 16, 0, 44100), record(WAVE_FORMAT_PCM, 16, 2, 0),
          record(WAVE_FORMAT_ADPCM, 16, 2, 44100)}) {
        EXPECT_EQ(pcmConvertedSize(&bad, &good, 400), -1);
        EXPECT_EQ(pcmConvertedSize(&good, &bad, 400), -1);
    }
    EXPECT_EQ(pcmConvertedSize(nullptr, &good, 400), -1);
    EXPECT_EQ(pcmConvertedSize(&good, nullptr, 400), -1);
}

TEST(PcmConvert, ReturnsACountOfZeroOrLessUnchangedWhateverTheFormats) {
    uint8_t target[4] = {};
    // The count is looked at before formats and pointers, which is why null arguments are
    // acceptable here and do not give -1.
    EXPECT_EQ(pcmConvert(nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(pcmConvert(nullptr, nullptr, -5, nullptr, target), -5);
    const WaveFormatEx good = pcm(mono8, 8000);
    EXPECT_EQ(pcmConvert(&good, target, 0, &good, target + 2), 0);
}

TEST(PcmConvert, RefusesFormatsAndBuffersItCannotUse) {
    // Eight bytes are two whole 16-bit stereo frames, so no call below can be turned down for lack
    // of input.
    const uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t target[64];
    std::memset(target, canary, sizeof target);
    const WaveFormatEx good = pcm(stereo16, 44100);
    const WaveFormatEx twentyFourBit = record(WAVE_FORMAT_PCM, 24, 2, 44100);
    const WaveFormatEx threeChannels = record(WAVE_FORMAT_PCM, 16, 3, 44100);
    EXPECT_EQ(pcmConvert(&twentyFourBit, source, 8, &good, target), -1);
    EXPECT_EQ(pcmConvert(&good, source, 8, &threeChannels, target), -1);
    EXPECT_EQ(pcmConvert(nullptr, source, 8, &good, target), -1);
    EXPECT_EQ(pcmConvert(&good, nullptr, 8, &good, target), -1);
    EXPECT_EQ(pcmConvert(&good, source, 8, &good, nullptr), -1);
    // A refused call must leave the target untouched, not merely return -1.
    EXPECT_TRUE(std::all_of(std::begin(target), std::end(target), [](uint8_t b) { return b == canary; }));
}

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
    const char* name;
    Kind kind;
    // The intermediate format. Its rate must not be below the starting rate, since frames dropped
    // on the way could not be restored.
    Kind via;
    uint32_t rate;
    uint32_t viaRate;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class PcmConvertRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PcmConvertRoundTrip, GivesBackTheOriginal) {
    const RoundTripCase& c = GetParam();
    // A tenth of a second plus three frames, so the length is not a neat multiple of the rate
    // pattern: 803 frames at 8000 Hz.
    std::vector<uint8_t> original(static_cast<size_t>(frameBytesOf(c.kind)) * (c.rate / 10 + 3));
    std::mt19937 random(7);
    for (uint8_t& byte : original)
        byte = static_cast<uint8_t>(random());
    if (c.via.bits == 8 && c.kind.bits == 16)
        for (size_t i = 0; i < original.size(); i += 2)
            original[i] = 0; // only the high byte survives 8 bits

    const WaveFormatEx start = pcm(c.kind, c.rate);
    const WaveFormatEx middle = pcm(c.via, c.viaRate);
    const Converted there = convert(start, original, middle);
    // The way back picks one frame from each repeated run. From 8000 to 48000 Hz the runs cover
    // output frames 0 to 3, 4 to 9 and so on, and the return keeps frames 3, 9 and so on, the last
    // of each run.
    const Converted back = convert(middle, there.bytes, start);
    EXPECT_EQ(back.bytes, original);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, PcmConvertRoundTrip,
    ::testing::Values(RoundTripCase{"Up8000To48000AndBack", stereo16, stereo16, 8000, 48000},
                      RoundTripCase{"Up22050To44100AndBack", mono8, mono8, 22050, 44100},
                      RoundTripCase{"Up11025To44100AndBack", stereo8, stereo8, 11025, 44100},
                      RoundTripCase{"EightBitsThroughSixteen", stereo8, stereo16, 44100, 44100},
                      RoundTripCase{"MonoThroughStereo", mono16, stereo16, 22050, 22050},
                      RoundTripCase{"HighBytesThroughEightBitsAndUp", mono16, mono8, 8000, 48000}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- trigger search

struct TriggerCase {
    const char* name;
    WaveFormatEx format;
    std::vector<int> samples;
    int trailingBytes;
    // Matters for stereo only; the mono cases find their crossing under any selector used here.
    // With both channels selected, left is preferred when the two cross in the same frame.
    MMChannel channel;
    MMTriggerMode mode;
    int levelPercent;
    // Byte offset of the sample that reaches the threshold, or -1. Sample 5 in 16-bit data is
    // therefore 10.
    int64_t expected;
};

void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

// A rising crossing needs one sample strictly below the threshold and the next of that channel at
// or above it; falling mirrors this. The final pair is not examined, so the tables put a further
// frame after each crossing that should be found.
class PcmFindTrigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(PcmFindTrigger, FindsTheFirstCrossing) {
    const TriggerCase& c = GetParam();
    // Widths other than 8 are encoded as 16 bits, matching how the search reads a 24-bit record.
    std::vector<uint8_t> bytes = encode(c.format.wBitsPerSample == 8 ? 8 : 16, c.samples);
    bytes.insert(bytes.end(), static_cast<size_t>(c.trailingBytes), uint8_t{0xFF});
    EXPECT_EQ(pcmFindTrigger(&c.format, bytes.data(), static_cast<int64_t>(bytes.size()), c.channel, c.mode,
                             c.levelPercent),
              c.expected);
}

// Short names for the table below. Its thresholds at 50 percent are 191 and 65 for 8 bits, 63 away
// from the centre 128, and 16350 and -16350 for 16 bits, slightly less than half of full scale.
constexpr MMTriggerMode up = tmUpFlank;
constexpr MMTriggerMode down = tmDownFlank;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Crossings, PcmFindTrigger,
    ::testing::Values(
        TriggerCase{"Mono8RisingThroughTheZeroLine", pcm(mono8, 8000), {100, 130, 140}, 0, chBoth, up, 0, 1},
        TriggerCase{"Mono8LastPairIsNotExamined", pcm(mono8, 8000), {100, 120, 130}, 0, chBoth, up, 0, -1},
        TriggerCase{"NoModeFindsNothing", pcm(mono8, 8000), {100, 130, 140}, 0, chBoth, tmNone, 0, -1},
        TriggerCase{"Mono8RisingHalfScaleReachesThreshold191", pcm(mono8, 8000), {190, 191, 0}, 0, chBoth, up, 50, 1},
        TriggerCase{"Mono8RisingMustStartBelow191", pcm(mono8, 8000), {191, 192, 0}, 0, chBoth, up, 50, -1},
        TriggerCase{"Mono8FallingHalfScaleReachesThreshold65", pcm(mono8, 8000), {66, 65, 0}, 0, chBoth, down, 50, 1},
        TriggerCase{"Mono8FallingMustStartAbove65", pcm(mono8, 8000), {65, 64, 0}, 0, chBoth, down, 50, -1},
        TriggerCase{"Mono8LaterCrossing", pcm(mono8, 8000), {200, 100, 90, 150, 160, 0}, 0, chBoth, up, 0, 3},
        TriggerCase{"Mono16RisingHalfScaleReachesThreshold16350", pcm(mono16, 8000),
                    {16349, 16350, 0}, 0, chBoth, up, 50, 2},
        TriggerCase{"Mono16RisingMustStartBelow16350", pcm(mono16, 8000), {16350, 16351, 0}, 0, chBoth, up, 50, -1},
        TriggerCase{"Mono16FallingReachesMinus16350", pcm(mono16, 8000), {-16349, -16350, 0}, 0, chBoth, down, 50, 2},
        TriggerCase{"Mono16OddCountIgnoresTheHalfSample", pcm(mono16, 8000), {0, 20000, 0}, 1, chBoth, up, 50, 2},
        TriggerCase{"Mono16HalfSampleNeverCounts", pcm(mono16, 8000), {0, 0, 0}, 1, chBoth, up, 50, -1},
        TriggerCase{"Stereo8BothFindsRight", pcm(stereo8, 8000), {100, 100, 100, 200, 100, 200}, 0, chBoth, up, 0, 3},
        TriggerCase{"Stereo8BothPrefersLeft", pcm(stereo8, 8000), {100, 100, 200, 200, 0, 0}, 0, chBoth, up, 0, 2},
        TriggerCase{"Stereo8LeftOnly", pcm(stereo8, 8000), {100, 100, 100, 200, 100, 200}, 0, chLeft, up, 0, -1},
        TriggerCase{"Stereo8RightOnly", pcm(stereo8, 8000), {100, 100, 100, 200, 100, 200}, 0, chRight, up, 0, 3},
        TriggerCase{"Stereo8OtherSelectorFindsNothing", pcm(stereo8, 8000),
                    {100, 100, 200, 200, 0, 0}, 0, static_cast<MMChannel>(3), up, 0, -1},
        TriggerCase{"Stereo16RightAtSecondPair", pcm(stereo16, 8000),
                    {0, 0, 0, 0, 0, 20000, 0, 0}, 0, chBoth, up, 50, 10},
        TriggerCase{"Stereo16LeftAtSecondPair", pcm(stereo16, 8000),
                    {0, 0, 0, 0, 20000, 20000, 0, 0}, 0, chBoth, up, 50, 8},
        TriggerCase{"Stereo16FallingRight", pcm(stereo16, 8000),
                    {0, 0, 0, -20000, 0, 0}, 0, chRight, down, 50, 6},
        TriggerCase{"TwentyFourBitsAreReadAsSixteen", record(WAVE_FORMAT_PCM, 24, 1, 8000),
                    {0, 20000, 0}, 0, chBoth, up, 50, 2},
        TriggerCase{"ThreeChannelsAreReadAsMono", record(WAVE_FORMAT_PCM, 8, 3, 8000),
                    {100, 130, 140}, 0, chRight, up, 0, 1},
        TriggerCase{"TwoSamplesAreTooFew", pcm(mono8, 8000), {100, 200}, 0, chBoth, up, 0, -1},
        TriggerCase{"NoData", pcm(mono16, 8000), {}, 0, chBoth, up, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PcmFindTrigger, NeedsAFormatAndData) {
    // These samples contain a rising crossing at offset 1 when the arguments are good, so each -1
    // below comes from the argument that was spoiled.
    const uint8_t bytes[3] = {100, 130, 140};
    const WaveFormatEx format = pcm(mono8, 8000);
    EXPECT_EQ(pcmFindTrigger(nullptr, bytes, 3, chBoth, up, 0), -1);
    EXPECT_EQ(pcmFindTrigger(&format, nullptr, 3, chBoth, up, 0), -1);
    EXPECT_EQ(pcmFindTrigger(&format, bytes, -3, chBoth, up, 0), -1);
}

// ---------------------------------------------------------------- silence

TEST(PcmFillSilence, FillsWholeFramesOnly) {
    uint8_t bytes[8];
    // A value that is silence in neither width, so bytes the fill left alone can be told apart.
    std::memset(bytes, 0x11, sizeof bytes);
    const WaveFormatEx stereo8Format = pcm(stereo8, 8000);
    // The return value is the number of bytes filled: 5 bytes hold two 2-byte frames, so 4 are set
    // and the fifth stays. Silence is 128 for unsigned 8-bit PCM and 0 for 16 bits.
    EXPECT_EQ(pcmFillSilence(&stereo8Format, bytes, 5), 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{128, 128, 128, 128, 0x11, 0x11}));

    std::memset(bytes, 0x11, sizeof bytes);
    const WaveFormatEx stereo16Format = pcm(stereo16, 8000);
    EXPECT_EQ(pcmFillSilence(&stereo16Format, bytes, 7), 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{0, 0, 0, 0, 0x11}));
    EXPECT_EQ(pcmFillSilence(&stereo16Format, bytes, 3), 0);
    EXPECT_EQ(bytes[0], 0);
}

TEST(PcmFillSilence, UsesZeroOutsideEightBitPcmAndNeedsAFrameSize) {
    uint8_t bytes[4];
    std::memset(bytes, 0x11, sizeof bytes);
    // The width alone does not select 128; the tag has to be PCM as well, so this 8-bit record
    // gets zeros.
    const WaveFormatEx alaw = record(WAVE_FORMAT_ALAW, 8, 1, 8000);
    EXPECT_EQ(pcmFillSilence(&alaw, bytes, 2), 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 0x11);

    WaveFormatEx noAlignment = pcm(mono8, 8000);
    // The frame size is taken from nBlockAlign and not worked out from bits and channels, which
    // are valid here. With zero there is no whole frame to fill and the result is 0.
    noAlignment.nBlockAlign = 0;
    EXPECT_EQ(pcmFillSilence(&noAlignment, bytes, 4), 0);
    EXPECT_EQ(pcmFillSilence(nullptr, bytes, 4), 0);
    // The last byte still holds the pattern, which shows that the two calls returning 0 wrote
    // nothing there.
    EXPECT_EQ(bytes[3], 0x11);
}

} // namespace
} // namespace cantrevo

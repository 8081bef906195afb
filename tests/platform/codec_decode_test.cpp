// Decoding each compressed format through the codec manager: against the signal that was encoded,
// against libavcodec called directly, against samples known exactly, and fed in odd chunks.
#include "../named_cases.h"
#include "codec_fixture.h"
#include "platform/codec/codec_manager.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <ostream>
#include <string>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using testing::EncodedAudio;
using testing::EncoderSetup;
using testing::extensibleExtra;
using testing::msAdpcmExtra;

struct EncodedCase {
    const char* name;
    EncoderSetup setup;
    uint32_t framesPerBlock; // sample frames one block or MPEG frame decodes into
    double minCorrelation;   // with the encoded signal, at the best lag
    int maxLagFrames;        // codec delay allowed for
};

const EncodedCase kEncodedCases[] = {
    {"MuLawMono8000", {"pcm_mulaw", WAVE_FORMAT_MULAW, 1, 8000, 0, 64000}, 1, 0.9999, 0},
    {"MuLawStereo22050", {"pcm_mulaw", WAVE_FORMAT_MULAW, 2, 22050, 0, 352800}, 1, 0.9999, 0},
    {"ALawMono11025", {"pcm_alaw", WAVE_FORMAT_ALAW, 1, 11025, 0, 88200}, 1, 0.9999, 0},
    {"MsAdpcmMono11025", {"adpcm_ms", WAVE_FORMAT_ADPCM, 1, 11025, 256, 0}, 500, 0.99, 0},
    {"MsAdpcmStereo22050", {"adpcm_ms", WAVE_FORMAT_ADPCM, 2, 22050, 1024, 0}, 1012, 0.99, 0},
    {"ImaAdpcmMono22050", {"adpcm_ima_wav", WAVE_FORMAT_IMA_ADPCM, 1, 22050, 256, 0}, 505, 0.99, 0},
    {"ImaAdpcmStereo44100", {"adpcm_ima_wav", WAVE_FORMAT_IMA_ADPCM, 2, 44100, 2048, 0}, 2041, 0.99, 0},
    {"GsmMono8000", {"libgsm_ms", WAVE_FORMAT_GSM610, 1, 8000, 0, 13000}, 320, 0.9, 200},
    {"Mp3Stereo44100", {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000}, 1152, 0.98, 3000},
    {"Mp3Mono22050", {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 1, 22050, 0, 32000}, 576, 0.95, 3000},
    {"Mp3Mono8000", {"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 1, 8000, 0, 16000}, 576, 0.9, 3000},
};

// Half a second of each, made once per process.
const EncodedAudio& encoded(const EncodedCase& c) {
    static std::map<std::string, EncodedAudio> made;
    auto found = made.find(c.name);
    if (found == made.end())
        found = made.emplace(c.name, testing::encodeWithLibavcodec(c.setup, c.setup.samplesPerSec / 2)).first;
    return found->second;
}

uint32_t sourceBufferFor(const EncodedAudio& audio) {
    return std::max<uint32_t>(4096, 2u * audio.format->nBlockAlign);
}

class EncodedFormat : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedFormat, DecodesLikeTheEncodedSignalAndLikeLibavcodecItself) {
    const EncodedCase& c = GetParam();
    const EncodedAudio& audio = encoded(c);
    const testing::ManagerDecoding decoding = testing::decodeThroughManager(
        codecManager(), *audio.format.get(), audio.data, 4096, sourceBufferFor(audio));
    ASSERT_EQ(decoding.failure, CodecResult::Ok);
    EXPECT_FALSE(decoding.destOverrun);
    EXPECT_FALSE(decoding.boundExceeded);

    EXPECT_EQ(decoding.samples, testing::decodeDirect(audio));
    const std::size_t frames = c.framesPerBlock == 1 ? audio.data.size() / audio.format->nBlockAlign
                                                     : testing::splitPackets(audio).size() * c.framesPerBlock;
    EXPECT_EQ(decoding.samples.size(), frames * c.setup.channels);

    const testing::Likeness likeness =
        testing::compareSignals(audio.original, decoding.samples, c.setup.channels, c.maxLagFrames);
    EXPECT_GE(likeness.correlation, c.minCorrelation)
        << "lag " << likeness.lagFrames << ", " << likeness.snrDb << " dB";
    if (c.maxLagFrames == 0) {
        EXPECT_GE(likeness.snrDb, c.framesPerBlock == 1 ? 30.0 : 15.0);
    }
}

// A stage receives its input in pieces of any size; whatever it cannot convert yet it carries to the
// next conversion. The result must not depend on how the input was cut.
TEST_P(EncodedFormat, ChunksOfAnySizeDecodeAsInOnePiece) {
    const EncodedCase& c = GetParam();
    const EncodedAudio& audio = encoded(c);
    const uint32_t sourceBuffer = sourceBufferFor(audio);
    const auto whole = testing::decodeThroughManager(codecManager(), *audio.format.get(), audio.data,
                                                     static_cast<uint32_t>(audio.data.size()),
                                                     static_cast<uint32_t>(audio.data.size()));
    ASSERT_EQ(whole.failure, CodecResult::Ok);
    for (uint32_t chunk : {1u, 2u, 3u, 7u, 64u, 65u, 255u, 1000u, 1441u, 2047u, 4096u}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        const auto pieces = testing::decodeThroughManager(codecManager(), *audio.format.get(), audio.data,
                                                          chunk, sourceBuffer);
        ASSERT_EQ(pieces.failure, CodecResult::Ok);
        EXPECT_FALSE(pieces.destOverrun);
        EXPECT_FALSE(pieces.boundExceeded);
        EXPECT_EQ(pieces.samples, whole.samples);
    }
}

// A destination that holds only a little output is filled and the rest of the input left over.
TEST_P(EncodedFormat, ASmallDestinationIsNeverOverrun) {
    const EncodedCase& c = GetParam();
    const EncodedAudio& audio = encoded(c);
    const uint32_t blockOutputBytes = c.framesPerBlock * c.setup.channels * 2;
    const auto whole = testing::decodeThroughManager(codecManager(), *audio.format.get(), audio.data, 4096,
                                                     sourceBufferFor(audio));
    for (uint32_t destBytes : {blockOutputBytes, blockOutputBytes + 1, 3 * blockOutputBytes - 1}) {
        SCOPED_TRACE("destination " + std::to_string(destBytes));
        const auto small = testing::decodeThroughManager(codecManager(), *audio.format.get(), audio.data,
                                                         4096, sourceBufferFor(audio), destBytes);
        ASSERT_EQ(small.failure, CodecResult::Ok);
        EXPECT_FALSE(small.destOverrun);
        EXPECT_EQ(small.samples, whole.samples);
    }
}

// One stream of the program's manager from a format to its PCM, converting a whole run of bytes
// per call into a destination of the size the stream asks for.
class DecoderStream {
public:
    explicit DecoderStream(const WaveFormatEx& format) {
        WaveFormatEx pcm{};
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        EXPECT_EQ(codecManager().formatSuggest(&format, &pcm, sizeof pcm, CODEC_SUGGEST_FORMATTAG),
                  CodecResult::Ok);
        EXPECT_EQ(codecManager().streamOpen(&stream_, &format, &pcm, 0), CodecResult::Ok);
    }
    ~DecoderStream() { codecManager().streamClose(stream_, 0); }
    DecoderStream(const DecoderStream&) = delete;
    DecoderStream& operator=(const DecoderStream&) = delete;

    struct Converted {
        CodecResult result = CodecResult::Ok;
        uint32_t sourceBytesUsed = 0;
        std::vector<int16_t> samples;
    };

    // A frame cut short at the end needs room for one more frame than the stream's size promises.
    Converted convert(std::vector<uint8_t> source, uint32_t flags, uint32_t roomForMore = 2 * 1152 * 2) {
        Converted converted;
        uint32_t destBytes = 0;
        EXPECT_EQ(codecManager().streamSize(stream_, static_cast<uint32_t>(source.size()), &destBytes,
                                            CODEC_SIZE_SOURCE),
                  CodecResult::Ok);
        std::vector<uint8_t> dest(destBytes + roomForMore);
        CodecStreamHeader header;
        header.source = source.data();
        header.sourceBytes = static_cast<uint32_t>(source.size());
        header.dest = dest.data();
        header.destBytes = static_cast<uint32_t>(dest.size());
        EXPECT_EQ(codecManager().streamPrepareHeader(stream_, &header, 0), CodecResult::Ok);
        converted.result = codecManager().streamConvert(stream_, &header, flags);
        converted.sourceBytesUsed = header.sourceBytesUsed;
        const auto* out = reinterpret_cast<const int16_t*>(dest.data());
        converted.samples.assign(out, out + header.destBytesUsed / 2);
        EXPECT_EQ(codecManager().streamUnprepareHeader(stream_, &header, 0), CodecResult::Ok);
        return converted;
    }

    CodecResult reset() { return codecManager().streamReset(stream_, 0); }

private:
    CodecStreamHandle stream_{};
};

// After a reset nothing of the data converted before (a decoder's state) reaches what follows.
TEST_P(EncodedFormat, AfterAResetAStreamDecodesAsAFreshOneDoes) {
    const EncodedAudio& audio = encoded(GetParam());
    DecoderStream fresh(*audio.format.get());
    const DecoderStream::Converted expected = fresh.convert(audio.data, CODEC_CONVERT_BLOCKALIGN);
    ASSERT_EQ(expected.result, CodecResult::Ok);

    DecoderStream stream(*audio.format.get());
    const std::vector<uint8_t> firstPart(audio.data.begin(), audio.data.begin() + audio.data.size() * 3 / 5);
    ASSERT_EQ(stream.convert(firstPart, CODEC_CONVERT_BLOCKALIGN).result, CodecResult::Ok);
    ASSERT_EQ(stream.reset(), CodecResult::Ok);
    const DecoderStream::Converted again = stream.convert(audio.data, CODEC_CONVERT_BLOCKALIGN);
    ASSERT_EQ(again.result, CodecResult::Ok);
    EXPECT_EQ(again.samples, expected.samples);
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncodedFormat, ::testing::ValuesIn(kEncodedCases), named_cases::CaseName());

// --- The end of the data ---------------------------------------------------------------------------

struct CutMp3Case {
    const char* name;
    std::size_t cutBytes; // taken off the end of the data, inside its last frame of 418 bytes
};

class CutMp3 : public ::testing::TestWithParam<CutMp3Case> {};

// A frame cut short by the end of the data is decoded as far as it goes, as libavcodec decodes the
// last packet its parser gives; the stream then begins anew.
TEST_P(CutMp3, TheEndOfTheDataDecodesItsLastFrameAsFarAsItGoes) {
    const EncodedAudio& whole = encoded(kEncodedCases[8]);
    ASSERT_STREQ(kEncodedCases[8].name, "Mp3Stereo44100");
    EncodedAudio cut{WaveFormatBuffer(whole.format.get(), whole.format.size()), whole.data, whole.original};
    cut.data.resize(cut.data.size() - GetParam().cutBytes);
    const std::vector<int16_t> expected = testing::decodeDirect(cut);

    DecoderStream going(*cut.format.get());
    const DecoderStream::Converted held = going.convert(cut.data, CODEC_CONVERT_BLOCKALIGN);
    EXPECT_LT(held.samples.size(), expected.size()) << "without the end the last frame waits";
    DecoderStream stream(*cut.format.get());
    const DecoderStream::Converted ended =
        stream.convert(cut.data, CODEC_CONVERT_BLOCKALIGN | CODEC_CONVERT_END);
    ASSERT_EQ(ended.result, CodecResult::Ok);
    EXPECT_EQ(ended.sourceBytesUsed, cut.data.size());
    EXPECT_EQ(ended.samples.size(), expected.size());
    EXPECT_EQ(ended.samples, expected);
    EXPECT_EQ(stream.convert(cut.data, CODEC_CONVERT_BLOCKALIGN | CODEC_CONVERT_END).samples, expected);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutMp3,
                         ::testing::Values(CutMp3Case{"OneByte", 1}, CutMp3Case{"AHundredBytes", 100},
                                           CutMp3Case{"AllButTheHeaderAndSideInfo", 380},
                                           CutMp3Case{"AllButEightBytes", 410}),
                         named_cases::CaseName());

// A block cut short holds no whole sample: the end of the data uses it up and gives nothing of it.
TEST(DataEnd, ABlockCutShortIsDroppedAtTheEndOfTheData) {
    const EncodedCase& c = kEncodedCases[5];
    ASSERT_STREQ(c.name, "ImaAdpcmMono22050");
    const EncodedAudio& audio = encoded(c);
    std::vector<uint8_t> data = audio.data;
    data.insert(data.end(), audio.data.begin(), audio.data.begin() + 100);
    DecoderStream stream(*audio.format.get());
    const DecoderStream::Converted ended = stream.convert(data, CODEC_CONVERT_BLOCKALIGN | CODEC_CONVERT_END);
    ASSERT_EQ(ended.result, CodecResult::Ok);
    EXPECT_EQ(ended.sourceBytesUsed, data.size());
    EXPECT_EQ(ended.samples, testing::decodeDirect(audio));
}

// --- Samples known exactly ---------------------------------------------------------------------

WaveFormatBuffer record(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                        const std::vector<uint8_t>& extra = {}) {
    return testing::makeFormat(tag, channels, rate, blockAlign, bits, extra);
}

std::vector<int16_t> decodeAll(const WaveFormatBuffer& format, const std::vector<uint8_t>& data) {
    const auto decoding =
        testing::decodeThroughManager(codecManager(), *format.get(), data, static_cast<uint32_t>(data.size()),
                                      static_cast<uint32_t>(data.size()));
    EXPECT_EQ(decoding.failure, CodecResult::Ok);
    EXPECT_FALSE(decoding.destOverrun);
    EXPECT_FALSE(decoding.boundExceeded);
    return decoding.samples;
}

std::vector<uint8_t> allByteValues() {
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// G.711 expansion, written out from its definition.
int16_t expandMuLaw(uint8_t code) {
    const uint8_t u = static_cast<uint8_t>(~code);
    const int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7);
    return static_cast<int16_t>((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

int16_t expandALaw(uint8_t code) {
    const uint8_t a = code ^ 0x55;
    const int segment = (a >> 4) & 7;
    int magnitude = (a & 0x0F) << 4;
    magnitude += segment == 0 ? 8 : 0x108;
    if (segment > 1)
        magnitude <<= segment - 1;
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

TEST(CompandedCodes, EveryMuLawAndALawCodeExpandsExactly) {
    const std::vector<uint8_t> codes = allByteValues();
    const auto muLaw = decodeAll(record(WAVE_FORMAT_MULAW, 1, 8000, 1, 8), codes);
    const auto aLaw = decodeAll(record(WAVE_FORMAT_ALAW, 2, 8000, 2, 8), codes);
    ASSERT_EQ(muLaw.size(), 256u);
    ASSERT_EQ(aLaw.size(), 256u);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(muLaw[code], expandMuLaw(static_cast<uint8_t>(code))) << "mu-law code " << code;
        EXPECT_EQ(aLaw[code], expandALaw(static_cast<uint8_t>(code))) << "A-law code " << code;
    }
    EXPECT_EQ(expandMuLaw(0x00), -32124);
    EXPECT_EQ(expandMuLaw(0xFF), 0);
    EXPECT_EQ(expandALaw(0xD5), 8);
}

// Float samples: full scale 1.0 is 32768 steps, rounded to the nearest (ties to even), clamped;
// NaN is silence.
int16_t expectedFromFloat(double sample) {
    if (std::isnan(sample))
        return 0;
    const double scaled = std::nearbyint(sample * 32768.0);
    return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, scaled)));
}

const double kFloatSamples[] = {0.0,         0.5,         -0.5,
                                1.0,         -1.0,        1.5,
                                -2.0,        1.0 / 32768, 0.99999,
                                -0.99999,    0.25001,     1e-9,
                                1.0 / 65536, -3.5e-5,     1e30,
                                -1e30,       -0.0,        0.123456789,
                                -0.7654321,  0.3333333,   std::numeric_limits<double>::quiet_NaN()};

template <typename Sample>
std::vector<uint8_t> floatBytes(std::size_t copies) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < copies; ++i) {
        for (double value : kFloatSamples) {
            const Sample sample = static_cast<Sample>(value);
            const auto* raw = reinterpret_cast<const uint8_t*>(&sample);
            bytes.insert(bytes.end(), raw, raw + sizeof sample);
        }
    }
    return bytes;
}

template <typename Sample>
std::vector<int16_t> expectedFloats(std::size_t copies) {
    std::vector<int16_t> expected;
    for (std::size_t i = 0; i < copies; ++i) {
        for (double value : kFloatSamples)
            expected.push_back(expectedFromFloat(static_cast<Sample>(value)));
    }
    return expected;
}

TEST(FloatSamples, IeeeFloatOf32And64BitsConvertExactly) {
    // Stereo, so that the 21 values (an odd count) are taken twice to fill whole frames.
    EXPECT_EQ(decodeAll(record(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 8, 32), floatBytes<float>(2)),
              expectedFloats<float>(2));
    EXPECT_EQ(decodeAll(record(WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 8, 64), floatBytes<double>(1)),
              expectedFloats<double>(1));
}

TEST(FloatSamples, ExtensibleWithAFloatSubFormatConvertsExactly) {
    EXPECT_EQ(decodeAll(record(WAVE_FORMAT_EXTENSIBLE, 2, 96000, 8, 32,
                               extensibleExtra(32, WAVE_FORMAT_IEEE_FLOAT)),
                        floatBytes<float>(2)),
              expectedFloats<float>(2));
}

struct ExtensiblePcmCase {
    const char* name;
    uint16_t containerBits;
    uint16_t validBits;
};

class ExtensiblePcm : public ::testing::TestWithParam<ExtensiblePcmCase> {};

// Integer samples keep their 16 most significant bits (8-bit samples are unsigned around 128).
TEST_P(ExtensiblePcm, KeepsTheTopSixteenBits) {
    const ExtensiblePcmCase& c = GetParam();
    const uint16_t bytesPerSample = c.containerBits / 8;
    const int32_t values[] = {0,      1,          -1,          255,        -256,     32767,
                              -32768, 12345 << 8, -54321 << 8, 0x7FFFFFFF, INT32_MIN};
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;
    for (int32_t value : values) {
        // value as a 32-bit sample; the container holds its top bytes.
        const uint32_t raw = static_cast<uint32_t>(value);
        for (int b = 4 - bytesPerSample; b < 4; ++b)
            data.push_back(static_cast<uint8_t>((raw >> (8 * b)) ^ (c.containerBits == 8 ? 0x80 : 0)));
        expected.push_back(static_cast<int16_t>(value >> 16));
        if (c.containerBits == 8)
            expected.back() = static_cast<int16_t>((expected.back() >> 8) * 256);
    }
    data.resize(data.size() / (2 * bytesPerSample) * (2 * bytesPerSample));
    expected.resize(data.size() / bytesPerSample);
    const auto format = record(WAVE_FORMAT_EXTENSIBLE, 2, 44100, static_cast<uint16_t>(2 * bytesPerSample),
                               c.containerBits, extensibleExtra(c.validBits, WAVE_FORMAT_PCM));
    EXPECT_EQ(decodeAll(format, data), expected);
}

INSTANTIATE_TEST_SUITE_P(Containers, ExtensiblePcm,
                         ::testing::Values(ExtensiblePcmCase{"U8", 8, 8}, ExtensiblePcmCase{"S16", 16, 16},
                                           ExtensiblePcmCase{"S24", 24, 24},
                                           ExtensiblePcmCase{"S20In24", 24, 20},
                                           ExtensiblePcmCase{"S32", 32, 32},
                                           ExtensiblePcmCase{"ValidBits0", 16, 0}),
                         named_cases::CaseName());

// --- Hand-made blocks ------------------------------------------------------------------------------

// A 16-byte mono block: predictor 0 (the last sample), delta 16, samples 500 and 400, then 18 codes
// of +1: the output starts with the older sample and climbs by the delta, which stays at its floor.
std::vector<uint8_t> msAdpcmBlock(uint8_t predictor) {
    std::vector<uint8_t> block = {predictor, 16, 0, 0xF4, 0x01, 0x90, 0x01};
    block.resize(16, 0x11);
    return block;
}

TEST(HandMadeBlocks, MsAdpcmBlockDecodesToItsKnownSamples) {
    const auto format = record(WAVE_FORMAT_ADPCM, 1, 8000, 16, 4, msAdpcmExtra(20));
    std::vector<int16_t> expected = {400, 500};
    for (int k = 1; k <= 18; ++k)
        expected.push_back(static_cast<int16_t>(500 + 16 * k));
    EXPECT_EQ(decodeAll(format, msAdpcmBlock(0)), expected);
}

// A block the decoder refuses (a predictor beyond the seven) comes out as silence of its length, so
// that the blocks after it stay in step.
TEST(HandMadeBlocks, ADamagedBlockBecomesSilenceOfItsLength) {
    const auto format = record(WAVE_FORMAT_ADPCM, 1, 8000, 16, 4, msAdpcmExtra(20));
    std::vector<uint8_t> data = msAdpcmBlock(9);
    const std::vector<uint8_t> good = msAdpcmBlock(0);
    data.insert(data.end(), good.begin(), good.end());
    const auto samples = decodeAll(format, data);
    ASSERT_EQ(samples.size(), 40u);
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 20), std::vector<int16_t>(20, 0));
    EXPECT_EQ(samples[20], 400);
    EXPECT_EQ(samples[39], 500 + 16 * 18);
}

// A 12-byte mono block: sample 1000, step index 0, then 8 codes of +1 (low nibble first). The
// decoder expands a code c as ((2c + 1) x step) >> 3, 2 for the smallest step, and the index stays 0.
TEST(HandMadeBlocks, ImaAdpcmBlockDecodesToItsKnownSamples) {
    const auto format = record(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 12, 4, {17, 0});
    std::vector<uint8_t> block = {0xE8, 0x03, 0, 0};
    block.resize(12, 0x11);
    std::vector<int16_t> expected;
    for (int k = 0; k < 17; ++k)
        expected.push_back(static_cast<int16_t>(1000 + 2 * k));
    EXPECT_EQ(decodeAll(format, block), expected);
}

// Bytes that begin no MPEG frame (a tag, garbage between frames) are skipped; the frames around them
// decode as without them.
TEST(HandMadeBlocks, JunkAroundMp3FramesIsSkipped) {
    const EncodedCase& c = kEncodedCases[8];
    ASSERT_STREQ(c.name, "Mp3Stereo44100");
    const EncodedAudio& audio = encoded(c);
    const auto frames = testing::splitPackets(audio);
    ASSERT_GT(frames.size(), 4u);
    std::vector<uint8_t> clean;
    std::vector<uint8_t> junky = {'I', 'D', '3', 0xFF, 0xFF, 0x00, 0xFF};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        clean.insert(clean.end(), frames[i].begin(), frames[i].end());
        junky.insert(junky.end(), frames[i].begin(), frames[i].end());
        if (i == 2)
            junky.insert(junky.end(), {0x12, 0xFF, 0xE0, 0x00, 0x34});
    }
    const auto expected = decodeAll(audio.format, clean);
    EXPECT_EQ(expected.size(), frames.size() * 1152 * 2);
    EXPECT_EQ(decodeAll(audio.format, junky), expected);
}

TEST(HandMadeBlocks, AnIncompleteLastFrameIsLeftUnconsumed) {
    const EncodedAudio& audio = encoded(kEncodedCases[8]);
    const auto frames = testing::splitPackets(audio);
    CodecStreamHandle stream{};
    WaveFormatEx pcm{};
    ASSERT_EQ(codecManager().formatSuggest(audio.format.get(), &pcm, sizeof pcm, 0), CodecResult::Ok);
    ASSERT_EQ(codecManager().streamOpen(&stream, audio.format.get(), &pcm, 0), CodecResult::Ok);
    std::vector<uint8_t> source = frames[0];
    source.insert(source.end(), frames[1].begin(), frames[1].end() - 1);
    std::vector<uint8_t> dest(16 * 1152);
    CodecStreamHeader header;
    header.source = source.data();
    header.sourceBytes = static_cast<uint32_t>(source.size());
    header.dest = dest.data();
    header.destBytes = static_cast<uint32_t>(dest.size());
    ASSERT_EQ(codecManager().streamPrepareHeader(stream, &header, 0), CodecResult::Ok);
    ASSERT_EQ(codecManager().streamConvert(stream, &header, CODEC_CONVERT_BLOCKALIGN), CodecResult::Ok);
    EXPECT_EQ(header.sourceBytesUsed, frames[0].size());
    EXPECT_EQ(header.destBytesUsed, 1152u * 4);
    EXPECT_EQ(codecManager().streamUnprepareHeader(stream, &header, 0), CodecResult::Ok);
    EXPECT_EQ(codecManager().streamClose(stream, 0), CodecResult::Ok);
}

} // namespace
} // namespace cantrevo

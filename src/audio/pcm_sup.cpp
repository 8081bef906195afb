/*
 * Converts PCM between kinds and rates, and sizes, searches and silences PCM buffers. shapeOf
 * reduces a format record to a kind and a rate; pcmConvert uses the two kinds to pick one of 16
 * instantiations of convertFrames, so the inner loops never test the format. pcmConvertedSize does
 * not run that loop but computes its frame count in convertedFrames, so the pacing in both must
 * change together. pcmFindTrigger turns a percentage into a sample value and leaves the scan to
 * findCrossing.
 */
#include "audio/pcm_sup.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace cantrevo {
namespace {

// The values index the converters table, so their order must match the order of the entries in
// convertersFrom and converters.
enum class PcmKind { mono8, stereo8, mono16, stereo16 };

constexpr bool isWide(PcmKind kind) {
    return kind == PcmKind::mono16 || kind == PcmKind::stereo16;
}
constexpr bool isStereo(PcmKind kind) {
    return kind == PcmKind::stereo8 || kind == PcmKind::stereo16;
}
constexpr int64_t sampleBytes(PcmKind kind) {
    return isWide(kind) ? 2 : 1;
}
constexpr int64_t frameBytes(PcmKind kind) {
    return sampleBytes(kind) * (isStereo(kind) ? 2 : 1);
}

struct PcmShape {
    PcmKind kind;
    int64_t rate;
};

// Only tag, channels, bits and rate count: block alignment and bytes per second are not trusted.
std::optional<PcmShape> shapeOf(const WaveFormatEx* format) {
    if (format == nullptr || format->wFormatTag != WAVE_FORMAT_PCM || format->nSamplesPerSec == 0)
        return std::nullopt;
    if (format->nChannels != 1 && format->nChannels != 2)
        return std::nullopt;
    const bool stereo = format->nChannels == 2;
    if (format->wBitsPerSample == 8)
        return PcmShape{stereo ? PcmKind::stereo8 : PcmKind::mono8, format->nSamplesPerSec};
    if (format->wBitsPerSample == 16)
        return PcmShape{stereo ? PcmKind::stereo16 : PcmKind::mono16, format->nSamplesPerSec};
    return std::nullopt;
}

// Samples travel as int in their stored encoding: 0..255 for 8 bits, -32768..32767 for 16 bits.
template <bool Wide>
int loadSample(const uint8_t* p) {
    // Joins the bytes low first, whatever the host's byte order or the pointer's alignment. The
    // cast to int16_t restores the sign: bytes 0x00 0x80 give 0x8000, which becomes -32768.
    if constexpr (Wide)
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
    else
        return p[0];
}

template <bool Wide>
void storeSample(uint8_t* p, int sample) {
    // The cast keeps the low 8 bits, also of a negative sample: -2 is stored as 0xFE, then 0xFF.
    p[0] = static_cast<uint8_t>(sample);
    if constexpr (Wide)
        p[1] = static_cast<uint8_t>(sample >> 8);
}

// 16 to 8 bits keeps the high byte only, without rounding or dither.
template <bool FromWide, bool ToWide>
int changeWidth(int sample) {
    if constexpr (FromWide == ToWide)
        return sample;
    else if constexpr (FromWide)
        return (sample >> 8) + 128;
    else
        return (sample - 128) * 256;
}

struct Frame {
    int left;
    int right;
};

// One source frame in the target's kind. Stereo is mixed down at the source's width, rounding towards
// minus infinity, before the width changes; a mono source feeds both target channels.
template <PcmKind From, PcmKind To>
Frame readFrame(const uint8_t* p) {
    constexpr bool fromWide = isWide(From);
    constexpr bool toWide = isWide(To);
    int left = loadSample<fromWide>(p);
    int right = left;
    if constexpr (isStereo(From)) {
        right = loadSample<fromWide>(p + sampleBytes(From));
        // For a mono target the mix goes into left, the only field writeFrame then stores; right
        // is ignored.
        if constexpr (!isStereo(To))
            left = (left + right) >> 1;
    }
    return {changeWidth<fromWide, toWide>(left), changeWidth<fromWide, toWide>(right)};
}

template <PcmKind To>
uint8_t* writeFrame(uint8_t* p, Frame frame) {
    storeSample<isWide(To)>(p, frame.left);
    if constexpr (isStereo(To))
        storeSample<isWide(To)>(p + sampleBytes(To), frame.right);
    return p + frameBytes(To);
}

// Rate change by dropping or repeating whole frames, paced by an accumulator that stays within
// 0..max(sourceRate, targetRate) - 1 between frames. Returns the frames written.
template <PcmKind From, PcmKind To>
int64_t convertFrames(const uint8_t* source, int64_t frames, uint8_t* target, int64_t sourceRate,
                      int64_t targetRate) {
    uint8_t* out = target;
    if (sourceRate > targetRate) {
        // A frame is kept when the pace drops below zero. From 44100 to 22050 Hz it starts at
        // 22050: the first frame brings it to 0 and is dropped, the second to -22050 and is kept,
        // and adding 44100 restores 22050. Every second frame survives.
        int64_t pace = sourceRate / 2;
        for (int64_t i = 0; i < frames; ++i) {
            pace -= targetRate;
            if (pace < 0) {
                out = writeFrame<To>(out, readFrame<From, To>(source + i * frameBytes(From)));
                pace += sourceRate;
            }
        }
    } else {
        // Each frame is written at least once, then again while the pace is not negative. From
        // 22050 to 44100 Hz it goes 22050, 0, -22050, so each frame is written twice. Equal rates
        // also come here and write each frame once.
        int64_t pace = targetRate / 2;
        for (int64_t i = 0; i < frames; ++i) {
            const Frame frame = readFrame<From, To>(source + i * frameBytes(From));
            do {
                out = writeFrame<To>(out, frame);
                pace -= sourceRate;
            } while (pace >= 0);
            pace += targetRate;
        }
    }
    return (out - target) / frameBytes(To);
}

using ConvertFrames = int64_t (*)(const uint8_t*, int64_t, uint8_t*, int64_t, int64_t);

template <PcmKind From>
constexpr std::array<ConvertFrames, 4> convertersFrom = {
    convertFrames<From, PcmKind::mono8>, convertFrames<From, PcmKind::stereo8>,
    convertFrames<From, PcmKind::mono16>, convertFrames<From, PcmKind::stereo16>};

// Indexed [source kind][target kind].
constexpr std::array<std::array<ConvertFrames, 4>, 4> converters = {
    convertersFrom<PcmKind::mono8>, convertersFrom<PcmKind::stereo8>, convertersFrom<PcmKind::mono16>,
    convertersFrom<PcmKind::stereo16>};

// The frames convertFrames writes for the given source frames, in closed form. The products need more
// than 64 bits for absurd rates and counts, and such results are clamped.
int64_t convertedFrames(int64_t frames, int64_t sourceRate, int64_t targetRate) {
    if (frames <= 0)
        return 0;
    __int128 written;
    if (sourceRate > targetRate) {
        // Frame i (from 1) is kept when i * targetRate - sourceRate / 2 passes a multiple of sourceRate.
        const __int128 progress = static_cast<__int128>(frames) * targetRate - sourceRate / 2;
        // Rounds up. 5 frames from 44100 to 22050 Hz give a progress of 5 * 22050 - 22050 = 88200,
        // hence 2 frames, the second and fourth, just as the loop keeps them.
        written = progress <= 0 ? 0 : (progress + sourceRate - 1) / sourceRate;
    } else {
        // The frames written once the last source frame is done. 3 frames from 8000 to 12000 Hz
        // give (24000 + 6000 + 8000) / 8000 = 4; the loop writes them as 1, 2 and 1.
        written = (static_cast<__int128>(frames - 1) * targetRate + targetRate / 2 + sourceRate) / sourceRate;
    }
    // A quarter of the range, because the caller multiplies by a frame size of up to 4 bytes.
    constexpr int64_t largest = std::numeric_limits<int64_t>::max() / 4;
    return written > largest ? largest : static_cast<int64_t>(written);
}

// One instantiation per sample width, chosen once per search. With direction -1 a falling crossing is
// found as a rising one of the negated samples and threshold.
template <bool Wide>
int64_t findCrossing(const uint8_t* data, int64_t count, int64_t stride, const int64_t* channelOffsets,
                     int channelCount, int64_t direction, int64_t threshold) {
    const int64_t signedThreshold = direction * threshold;
    // Stops one pair short of the end, so fewer than 3 frames never yield a crossing.
    for (int64_t k = 0; k + 2 < count; ++k) {
        const uint8_t* earlier = data + k * stride;
        for (int channel = 0; channel < channelCount; ++channel) {
            const int64_t a = direction * loadSample<Wide>(earlier + channelOffsets[channel]);
            const int64_t b = direction * loadSample<Wide>(earlier + stride + channelOffsets[channel]);
            // The earlier sample must lie strictly before the threshold while the later one may
            // equal it, so a signal resting on the threshold does not trigger.
            if (a < signedThreshold && b >= signedThreshold)
                return (k + 1) * stride + channelOffsets[channel];
        }
    }
    return -1;
}

} // namespace

bool pcmIsValidFormat(const WaveFormatEx* format) {
    return format != nullptr && format->wFormatTag == WAVE_FORMAT_PCM &&
           (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
           (format->nChannels == 1 || format->nChannels == 2) && format->nSamplesPerSec >= 4000 &&
           format->nSamplesPerSec <= 100000;
}

void pcmBuildWaveHeader(WaveFormatEx& format, uint16_t bits, uint16_t channels, uint32_t rate) {
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // Multiplied in 32 bits before the division, so that the product is not cut to 16 bits. The
    // next line relies on this field being set.
    format.nBlockAlign = static_cast<uint16_t>(static_cast<uint32_t>(bits) * channels / 8);
    format.nAvgBytesPerSec = static_cast<uint32_t>(format.nBlockAlign) * rate;
    format.cbSize = 0;
}

int64_t pcmConvertedSize(const WaveFormatEx* source, const WaveFormatEx* target, int64_t sourceBytes) {
    const auto to = shapeOf(target);
    const auto from = shapeOf(source);
    if (!to || !from)
        return -1;
    const int64_t frames = sourceBytes > 0 ? sourceBytes / frameBytes(from->kind) : 0;
    return convertedFrames(frames, from->rate, to->rate) * frameBytes(to->kind);
}

int64_t pcmConvert(const WaveFormatEx* source, const void* sourceData, int64_t sourceBytes,
                   const WaveFormatEx* target, void* targetData) {
    // Tested before the records, so an empty input returns 0 even with a record that would be
    // refused.
    if (sourceBytes <= 0)
        return sourceBytes;
    const auto to = shapeOf(target);
    const auto from = shapeOf(source);
    if (!to || !from || sourceData == nullptr || targetData == nullptr)
        return -1;
    const ConvertFrames convert = converters[static_cast<int>(from->kind)][static_cast<int>(to->kind)];
    const int64_t written =
        convert(static_cast<const uint8_t*>(sourceData), sourceBytes / frameBytes(from->kind),
                static_cast<uint8_t*>(targetData), from->rate, to->rate);
    return written * frameBytes(to->kind);
}

int64_t pcmFindTrigger(const WaveFormatEx* format, const void* data, int64_t bytes, MMChannel channel,
                       MMTriggerMode mode, int levelPercent) {
    if (format == nullptr || data == nullptr || bytes <= 0)
        return -1;
    if (mode != tmUpFlank && mode != tmDownFlank)
        return -1;
    const bool falling = mode == tmDownFlank;
    // A down flank looks for the level on the negative side of the wave. At 50 percent the
    // threshold is 16350 upwards and -16350 downwards for 16 bits, and 63 + 128 = 191 or -63 + 128
    // = 65 for 8 bits.
    const int64_t level = falling ? -static_cast<int64_t>(levelPercent) : levelPercent;
    const bool wide = format->wBitsPerSample != 8;
    const int64_t threshold = wide ? level * 327 : level * 127 / 100 + 128;

    const int64_t sampleSize = wide ? 2 : 1;
    const bool stereo = format->nChannels == 2;
    const int64_t stride = stereo ? 2 * sampleSize : sampleSize;
    // Byte offsets of the tested samples within a frame. Left comes first and is the default;
    // chBoth uses both entries, and chRight moves the first entry to the right sample. Mono keeps
    // the single offset 0.
    std::array<int64_t, 2> offsets = {0, sampleSize};
    int channelCount = 1;
    if (stereo) {
        if (channel == chBoth)
            channelCount = 2;
        else if (channel == chRight)
            offsets[0] = sampleSize;
        else if (channel != chLeft)
            return -1;
    }
    const int64_t direction = falling ? -1 : 1;
    const auto* samples = static_cast<const uint8_t*>(data);
    const int64_t count = bytes / stride;
    return wide ? findCrossing<true>(samples, count, stride, offsets.data(), channelCount, direction,
                                     threshold)
                : findCrossing<false>(samples, count, stride, offsets.data(), channelCount, direction,
                                      threshold);
}

int64_t pcmFillSilence(const WaveFormatEx* format, void* data, int64_t bytes) {
    if (format == nullptr || data == nullptr || format->nBlockAlign == 0 || bytes <= 0)
        return 0;
    // Rounds down to whole blocks: 10 bytes with a block alignment of 4 fill 8, and the last 2
    // stay untouched.
    const int64_t filled = bytes - bytes % format->nBlockAlign;
    const bool unsigned8 = format->wFormatTag == WAVE_FORMAT_PCM && format->wBitsPerSample == 8;
    std::memset(data, unsigned8 ? 128 : 0, static_cast<size_t>(filled));
    return filled;
}

} // namespace cantrevo

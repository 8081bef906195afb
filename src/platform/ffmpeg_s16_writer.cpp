/*
 * Picks, for one FFmpeg sample format, a function that turns decoded audio into interleaved signed
 * 16-bit samples. s16WriterFor pairs a memory layout (interleaved, or one plane per channel) with
 * a sample converter as template instances, so the format is decided once and not again for each
 * sample. Each writer takes the plane pointers and the frame and channel counts, and fills a
 * destination that must have room for frames * channels samples.
 */
#include "platform/ffmpeg_s16_writer.h"

#include <cmath>
#include <cstring>

namespace cantrevo {

namespace {

int16_t fromU8(uint8_t sample) {
    // Silence in unsigned 8-bit audio is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    return static_cast<int16_t>((sample - 128) * 256);
}

int16_t fromS16(int16_t sample) {
    return sample;
}

// The 16 most significant bits; the rest is dropped as in every reduction of the program.
int16_t fromS32(int32_t sample) {
    return static_cast<int16_t>(sample >> 16);
}

// Full scale 1.0 is 32768 steps; rounded to the nearest step and clamped; NaN becomes silence.
int16_t floatToS16(double sample) {
    const double scaled = sample * 32768.0;
    if (std::isnan(scaled))
        return 0;
    // Clamped before the conversion, since 1.0 scales to 32768, one step more than int16_t can
    // hold.
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return static_cast<int16_t>(std::lrint(scaled));
}

int16_t fromFloat(float sample) {
    return floatToS16(sample);
}

int16_t fromDouble(double sample) {
    return floatToS16(sample);
}

template <typename Sample, int16_t (*convert)(Sample)>
void writeInterleaved(const uint8_t* const* planes, uint32_t frames, uint32_t channels, int16_t* dest) {
    // In an interleaved format all channels share planes[0].
    const auto* samples = reinterpret_cast<const Sample*>(planes[0]);
    const uint32_t count = frames * channels;
    for (uint32_t i = 0; i < count; ++i)
        dest[i] = convert(samples[i]);
}

void copyS16(const uint8_t* const* planes, uint32_t frames, uint32_t channels, int16_t* dest) {
    std::memcpy(dest, planes[0], sizeof(int16_t) * frames * channels);
}

template <typename Sample, int16_t (*convert)(Sample)>
void writePlanar(const uint8_t* const* planes, uint32_t frames, uint32_t channels, int16_t* dest) {
    for (uint32_t channel = 0; channel < channels; ++channel) {
        const auto* samples = reinterpret_cast<const Sample*>(planes[channel]);
        // Each channel starts in its own slot and steps over the others: with two channels,
        // channel 1 fills dest[1], dest[3] and dest[5].
        int16_t* out = dest + channel;
        for (uint32_t frame = 0; frame < frames; ++frame, out += channels)
            *out = convert(samples[frame]);
    }
}

} // namespace

S16Writer s16WriterFor(AVSampleFormat sampleFormat) {
    switch (sampleFormat) {
    case AV_SAMPLE_FMT_U8:
        return writeInterleaved<uint8_t, fromU8>;
    case AV_SAMPLE_FMT_S16:
        return copyS16;
    case AV_SAMPLE_FMT_S32:
        return writeInterleaved<int32_t, fromS32>;
    case AV_SAMPLE_FMT_FLT:
        return writeInterleaved<float, fromFloat>;
    case AV_SAMPLE_FMT_DBL:
        return writeInterleaved<double, fromDouble>;
    case AV_SAMPLE_FMT_U8P:
        return writePlanar<uint8_t, fromU8>;
    case AV_SAMPLE_FMT_S16P:
        return writePlanar<int16_t, fromS16>;
    case AV_SAMPLE_FMT_S32P:
        return writePlanar<int32_t, fromS32>;
    case AV_SAMPLE_FMT_FLTP:
        return writePlanar<float, fromFloat>;
    case AV_SAMPLE_FMT_DBLP:
        return writePlanar<double, fromDouble>;
    default:
        // A format without a case has no writer, so the caller must test for null before calling
        // the result.
        return nullptr;
    }
}

} // namespace cantrevo

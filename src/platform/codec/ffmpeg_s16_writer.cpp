#include "platform/codec/ffmpeg_s16_writer_p.h"

#include <cstring>

namespace cantrevo {

namespace {

int16_t fromU8(uint8_t sample) {
    return static_cast<int16_t>((sample - 128) * 256);
}

int16_t fromS16(int16_t sample) {
    return sample;
}

// The 16 most significant bits; the rest is dropped as in every reduction of the program.
int16_t fromS32(int32_t sample) {
    return static_cast<int16_t>(sample >> 16);
}

// Full scale 1.0 is 32768 steps, rounded to the nearest step (ties to even) and clamped; NaN is
// silence. Written without branches so that the loops over a frame vectorise.
template <typename Float>
int16_t fromFloat(Float sample) {
    Float scaled = sample * Float(32768);
    scaled = scaled == scaled ? scaled : Float(0);
    scaled = scaled > Float(32767) ? Float(32767) : scaled;
    scaled = scaled < Float(-32768) ? Float(-32768) : scaled;
    // Adding and taking away 1.5 x 2^23 (2^52 for doubles) leaves the nearest integer, ties to even.
    constexpr Float kRounder = sizeof(Float) == 4 ? Float(12582912.0) : Float(6755399441055744.0);
    return static_cast<int16_t>(static_cast<int32_t>((scaled + kRounder) - kRounder));
}

template <typename Sample, int16_t (*convert)(Sample)>
void writeInterleaved(const uint8_t* const* planes, uint32_t frames, uint32_t channels, int16_t* dest) {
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
        return writeInterleaved<float, fromFloat<float>>;
    case AV_SAMPLE_FMT_DBL:
        return writeInterleaved<double, fromFloat<double>>;
    case AV_SAMPLE_FMT_U8P:
        return writePlanar<uint8_t, fromU8>;
    case AV_SAMPLE_FMT_S16P:
        return writePlanar<int16_t, fromS16>;
    case AV_SAMPLE_FMT_S32P:
        return writePlanar<int32_t, fromS32>;
    case AV_SAMPLE_FMT_FLTP:
        return writePlanar<float, fromFloat<float>>;
    case AV_SAMPLE_FMT_DBLP:
        return writePlanar<double, fromFloat<double>>;
    default:
        return nullptr;
    }
}

} // namespace cantrevo

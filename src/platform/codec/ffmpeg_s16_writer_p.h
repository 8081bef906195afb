#pragma once
// Turns the samples of a decoded frame, in whatever sample format the decoder gives, into interleaved
// 16-bit samples. Private to the FFmpeg decoder driver.

#include <cstdint>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace cantrevo {

// Writes the first frames sample frames of planes (one plane, or one per channel) to dest.
using S16Writer = void (*)(const uint8_t* const* planes, uint32_t frames, uint32_t channels, int16_t* dest);

// The writer for a sample format; nullptr for one the driver does not take.
S16Writer s16WriterFor(AVSampleFormat sampleFormat);

} // namespace cantrevo

#pragma once
// Helpers of the level meter tests: sample data, formats, and a rendered meter read back along its
// middle.

#include "audio/pcm_sup.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <QImage>

namespace cantrevo::test {

inline std::vector<uint8_t> bytes16(std::initializer_list<int> samples) {
    std::vector<uint8_t> bytes;
    for (int sample : samples) {
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    return bytes;
}

// Frames of 16-bit stereo with the same sample left and right.
inline std::vector<uint8_t> stereoFrames(int frames, int sample) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 2 * frames; ++i) {
        const std::vector<uint8_t> one = bytes16({sample});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

inline WaveFormatEx pcmFormat(uint16_t bits, uint16_t channels, uint32_t rate) {
    WaveFormatEx format{};
    pcmBuildWaveHeader(format, bits, channels, rate);
    return format;
}

// The sample magnitude that lights the share 'share' of a bar of rangeDb dB.
inline int magnitudeFor(double share, int rangeDb) {
    return static_cast<int>(std::lround(32767 * std::pow(10.0, (share - 1) * rangeDb / 20.0)));
}

// The pixels along the middle of a meter, from its low end.
inline std::vector<QRgb> middleLine(const QImage& image, bool horizontal) {
    const int along = horizontal ? image.width() : image.height();
    const int across = horizontal ? image.height() : image.width();
    std::vector<QRgb> line;
    for (int a = 0; a < along; ++a)
        line.push_back(horizontal ? image.pixel(a, across / 2)
                                  : image.pixel(across / 2, image.height() - 1 - a));
    return line;
}

} // namespace cantrevo::test

#pragma once
// Helpers of the playback tests: formats, sample data that tells every byte's offset apart, waits
// that run the event loop, and a reader for the WAVE files the file device writes.

#include "platform/message_loop.h"
#include "platform/wave_format.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace cantrevo::test {

using Clock = std::chrono::steady_clock;

inline WaveFormatEx pcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    WaveFormatEx format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Bytes whose values follow their offsets, so that a shift, a gap or a repeat shows.
inline std::vector<uint8_t> patternBytes(std::size_t count, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8) * 3);
    return bytes;
}

// Runs the event loop until done() holds or limitMs have passed; true when done() holds.
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() >= limit)
            return false;
        waitProcessingEvents(2);
    }
    return true;
}

inline void pumpFor(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until)
        waitProcessingEvents(2);
}

inline long msSince(Clock::time_point from) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The sample bytes of a plain 44-byte-header WAVE file as the file device writes it.
inline std::vector<uint8_t> dataOfWrittenWave(const std::string& path) {
    const std::vector<uint8_t> file = readFile(path);
    if (file.size() < 44)
        return {};
    const uint32_t dataBytes =
        file[40] | (file[41] << 8) | (file[42] << 16) | (static_cast<uint32_t>(file[43]) << 24);
    if (file.size() < 44 + static_cast<std::size_t>(dataBytes))
        return {};
    return std::vector<uint8_t>(file.begin() + 44, file.begin() + 44 + dataBytes);
}

} // namespace cantrevo::test

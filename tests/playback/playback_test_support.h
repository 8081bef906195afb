#pragma once
// Helpers of the playback tests: sample data that tells every byte's offset apart, waits that run the
// event loop, a writer and a reader of WAVE files, and the rows of the playback tables. Formats and
// the clock come from the sound device tests.

#include "../platform/sound_test_support.h"
#include "platform/events/message_loop.h"
#include "platform/wave_format.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace cantrevo::test {

// One playback through the whole device path: the format, the data and how it is played.
struct PlayCase {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    std::size_t dataBytes;
    int32_t bufferBytes;
    uint16_t loopCount; // 0: no looping
};

inline void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.rate << " Hz " << c.channels << "x" << c.bits << " bits, " << c.dataBytes << " bytes in "
        << c.bufferBytes << ", loops " << c.loopCount;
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
    return waitUntil(done, limitMs);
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

inline uint32_t getLe32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The bytes of the 'data' chunk of a WAVE file; empty when there is none.
inline std::vector<uint8_t> dataOfWrittenWave(const std::string& path) {
    const std::vector<uint8_t> file = readFile(path);
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = getLe32(file, at + 4);
        if (file[at] == 'd' && file[at + 1] == 'a' && file[at + 2] == 't' && file[at + 3] == 'a') {
            if (at + 8 + size > file.size())
                return {};
            return std::vector<uint8_t>(file.begin() + static_cast<long>(at + 8),
                                        file.begin() + static_cast<long>(at + 8 + size));
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

inline void putLe(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Writes a plain WAVE file: RIFF, a 16-byte 'fmt ' chunk and the 'data' chunk.
inline bool writeWave(const std::string& path, const WaveFormatEx& format, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file;
    const auto dataBytes = static_cast<uint32_t>(data.size());
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    putLe(file, 36 + dataBytes + (dataBytes & 1), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(file, 16, 4);
    putLe(file, format.wFormatTag, 2);
    putLe(file, format.nChannels, 2);
    putLe(file, format.nSamplesPerSec, 4);
    putLe(file, format.nAvgBytesPerSec, 4);
    putLe(file, format.nBlockAlign, 2);
    putLe(file, format.wBitsPerSample, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    putLe(file, dataBytes, 4);
    file.insert(file.end(), data.begin(), data.end());
    if (dataBytes & 1)
        file.push_back(0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace cantrevo::test

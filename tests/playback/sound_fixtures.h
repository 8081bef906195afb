/*
 * Builds sound in memory and on disk so that decoding and playback can be checked against input
 * whose exact content is known. A test can take samples from makeTone, turn them into bytes with
 * bytesOf or an encoder, and hand those with a matching format record to writeWaveFile. The IMA
 * record and the IMA encoder must be given the same block size, since both derive the frames per
 * block from it. No state is kept between calls.
 */
#pragma once
// Sound data the playback tests make for themselves: compressed format records, a test tone,
// µ-law and IMA ADPCM encoders with the exact µ-law decoding, and a plain WAVE file writer.

#include "platform/wave_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include <QFile>
#include <QString>

namespace cantrevo::test {

// One byte per sample makes a frame as many bytes long as there are channels: 8000 Hz stereo gives
// a block of 2 and 16000 bytes per second.
inline WaveFormatBuffer muLawFormat(uint16_t channels, uint32_t rate) {
    WaveFormatBuffer format(sizeof(WaveFormatEx));
    format->wFormatTag = WAVE_FORMAT_MULAW;
    format->nChannels = channels;
    format->nSamplesPerSec = rate;
    format->wBitsPerSample = 8;
    format->nBlockAlign = channels;
    format->nAvgBytesPerSec = channels * rate;
    return format;
}

// Mono IMA ADPCM blocks of blockBytes: a 4-byte header, then two samples per byte.
inline uint32_t imaFramesPerBlock(uint16_t blockBytes) {
    // blockBytes must be at least 4, or the unsigned product wraps. 256 bytes give 1 + 252 * 2 =
    // 505 frames, the first of them held in the header.
    return 1 + (blockBytes - 4) * 2u;
}

inline WaveFormatBuffer imaAdpcmFormat(uint32_t rate, uint16_t blockBytes) {
    WaveFormatBuffer format(sizeof(WaveFormatEx) + 2);
    format->wFormatTag = WAVE_FORMAT_IMA_ADPCM;
    format->nChannels = 1;
    format->nSamplesPerSec = rate;
    format->wBitsPerSample = 4;
    format->nBlockAlign = blockBytes;
    // The product comes before the division to keep the precision: 8000 Hz in 256-byte blocks
    // gives 2048000 / 505 = 4055, rounded down.
    format->nAvgBytesPerSec = rate * blockBytes / imaFramesPerBlock(blockBytes);
    format->cbSize = 2;
    const auto framesPerBlock = static_cast<uint16_t>(imaFramesPerBlock(blockBytes));
    // The frames per block are the extra data that cbSize announces. They lie right behind the
    // fixed record, which is why the buffer was made two bytes longer.
    std::memcpy(format.data() + sizeof(WaveFormatEx), &framesPerBlock, 2);
    return format;
}

// A sine of periodFrames at about -6 dBFS, the right channel at half the left's amplitude.
inline std::vector<int16_t> makeTone(uint16_t channels, uint32_t frames, uint32_t periodFrames = 40) {
    std::vector<int16_t> samples;
    samples.reserve(std::size_t{frames} * channels);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // With the default period frame 10 is the peak, 16000 on the left and 8000 on the right,
        // so swapped channels can be told apart.
        const double value = 16000 * std::sin(2 * std::numbers::pi * frame / periodFrames);
        for (uint16_t channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<int16_t>(std::lround(channel == 0 ? value : value / 2)));
    }
    return samples;
}

inline std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// count is in bytes, not samples, and an odd last byte is dropped: 5 bytes give 2 samples. Copying
// means that bytes needs no alignment.
inline std::vector<int16_t> samplesOf(const uint8_t* bytes, std::size_t count) {
    std::vector<int16_t> samples(count / 2);
    std::memcpy(samples.data(), bytes, samples.size() * 2);
    return samples;
}

// G.711 µ-law.
inline uint8_t muLawEncode(int16_t linear) {
    constexpr int bias = 0x84;
    // clip + bias is 32767, so no magnitude reaches past bit 14, where the search for the exponent
    // begins.
    constexpr int clip = 32635;
    const int sign = linear < 0 ? 0x80 : 0;
    // Negating as an int lets -32768 become 32768, which is then clipped; as an int16_t it would
    // not fit.
    int magnitude = std::min(sign != 0 ? -static_cast<int>(linear) : static_cast<int>(linear), clip) + bias;
    int exponent = 7;
    // The bias sets bit 7 or a higher one, so exponent 0 is reached only when bit 7 is the top
    // bit. 1000 becomes 1132, whose top bit 1024 gives exponent 3 and mantissa 1, hence the code
    // 0xCE.
    for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | exponent << 4 | mantissa));
}

inline int16_t muLawDecode(uint8_t code) {
    constexpr int bias = 0x84;
    const int inverted = static_cast<uint8_t>(~code);
    // Undoes the encoder's steps: 0xCE inverts to 0x31, and (8 + 132) << 3 less the bias is 988,
    // the value that stands for 1000.
    const int magnitude = ((((inverted & 0x0F) << 3) + bias) << ((inverted >> 4) & 7)) - bias;
    return static_cast<int16_t>((inverted & 0x80) != 0 ? -magnitude : magnitude);
}

inline std::vector<uint8_t> muLawEncode(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> codes;
    codes.reserve(samples.size());
    for (int16_t sample : samples)
        codes.push_back(muLawEncode(sample));
    return codes;
}

// Mono IMA ADPCM in blocks of blockBytes; a last partial block is padded with the last sample.
inline std::vector<uint8_t> imaAdpcmEncode(const std::vector<int16_t>& samples, uint16_t blockBytes) {
    static constexpr std::array<int, 89> steps = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static constexpr std::array<int, 8> indexSteps = {-1, -1, -1, -1, 2, 4, 6, 8};
    const uint32_t framesPerBlock = imaFramesPerBlock(blockBytes);
    std::vector<uint8_t> data;
    int predicted = 0;
    int index = 0;
    for (std::size_t start = 0; start < samples.size(); start += framesPerBlock) {
        // Reading past the end repeats the last sample. With no samples the outer loop does not
        // run, so size() - 1 cannot wrap here.
        const auto sampleAt = [&](std::size_t i) { return samples[std::min(start + i, samples.size() - 1)]; };
        // Each block restarts from an exact sample, while the step index carries over from the
        // block before and is stored in the header.
        predicted = sampleAt(0);
        data.push_back(static_cast<uint8_t>(predicted & 0xFF));
        data.push_back(static_cast<uint8_t>((predicted >> 8) & 0xFF));
        data.push_back(static_cast<uint8_t>(index));
        data.push_back(0);
        for (uint32_t i = 1; i < framesPerBlock; i += 2) {
            uint8_t packed = 0;
            for (uint32_t half = 0; half < 2; ++half) {
                int diff = sampleAt(i + half) - predicted;
                int code = diff < 0 ? 8 : 0;
                diff = std::abs(diff);
                int step = steps[index];
                int change = step >> 3;
                // Adds up the same truncated parts of the step as a decoder does. With step 7 and
                // a difference of 10, bits 4 and 2 are taken: the code is 6, change is 10 and the
                // index rises by 6.
                for (int bit = 4; bit > 0; bit >>= 1, step >>= 1) {
                    if (diff >= step) {
                        code |= bit;
                        diff -= step;
                        change += step;
                    }
                }
                // Follows the decoder's value rather than the true sample, so that rounding errors
                // do not pile up.
                predicted = std::clamp(predicted + ((code & 8) != 0 ? -change : change), -32768, 32767);
                index = std::clamp(index + indexSteps[code & 7], 0, 88);
                // The earlier sample goes into the low four bits.
                packed |= static_cast<uint8_t>(code << (4 * half));
            }
            data.push_back(packed);
        }
    }
    return data;
}

inline void putLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A RIFF WAVE file of the record (with its extra bytes unless it is PCM), a 'fact' chunk with the
// sample count when one is given (as writers of compressed files put it before the data), and the data.
inline bool writeWaveFile(const QString& path, const WaveFormatEx& format, const std::vector<uint8_t>& data,
                          std::optional<uint32_t> factSamples = std::nullopt) {
    // For anything but PCM, format must be the head of a buffer that really holds cbSize more
    // bytes, because they are read from behind the record.
    const std::size_t formatBytes =
        format.wFormatTag == WAVE_FORMAT_PCM ? 16 : sizeof(WaveFormatEx) + format.cbSize;
    const std::size_t factBytes = factSamples ? 12 : 0;
    std::vector<uint8_t> file;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&format);
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: 1000 bytes of PCM without a 'fact' chunk give 4 + 8 + 16 + 8
    // + 1000 = 1036.
    putLe32(file,
            static_cast<uint32_t>(4 + 8 + formatBytes + (formatBytes & 1) + factBytes + 8 + data.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe32(file, static_cast<uint32_t>(formatBytes));
    file.insert(file.end(), record, record + formatBytes);
    if ((formatBytes & 1) != 0)
        file.push_back(0);
    if (factSamples) {
        file.insert(file.end(), {'f', 'a', 'c', 't', 4, 0, 0, 0});
        putLe32(file, *factSamples);
    }
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    putLe32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    QFile out(path);
    // A short write counts as a failure, just like a file that cannot be opened.
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size())) ==
               static_cast<qint64>(file.size());
}

} // namespace cantrevo::test

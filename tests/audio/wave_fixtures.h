#pragma once
// Byte images of RIFF WAVE files for the tests, sound and damaged: chunks are put together from
// their parts, so a test shows exactly which size field lies.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantrevo::fixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes le16(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

inline Bytes le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

inline Bytes text(std::string_view characters) {
    return Bytes(characters.begin(), characters.end());
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes repeat(uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

// id, size (the payload's unless given), payload, and a pad byte after an odd payload unless told not.
inline Bytes chunk(std::string_view id, const Bytes& payload,
                   std::optional<uint32_t> sizeField = std::nullopt, bool pad = true) {
    Bytes all = cat({text(id), le32(sizeField.value_or(static_cast<uint32_t>(payload.size()))), payload});
    if (pad && payload.size() % 2 != 0)
        all.push_back(0);
    return all;
}

inline Bytes riff(const Bytes& body, std::optional<uint32_t> sizeField = std::nullopt,
                  std::string_view formType = "WAVE") {
    return cat({text("RIFF"), le32(sizeField.value_or(static_cast<uint32_t>(body.size() + 4))),
                text(formType), body});
}

// The 16 bytes of a 'fmt ' chunk (no cbSize) with the given fields.
inline Bytes format16(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytes, uint16_t blockAlign,
                      uint16_t bits) {
    return cat({le16(tag), le16(channels), le32(rate), le32(avgBytes), le16(blockAlign), le16(bits)});
}

inline Bytes pcmFormat16(uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    return format16(1, channels, rate, blockAlign * rate, blockAlign, bits);
}

// A plain PCM file with the common 44-byte head.
inline Bytes pcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
    return riff(cat({chunk("fmt ", pcmFormat16(channels, rate, bits)), chunk("data", samples)}));
}

inline Bytes ramp(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// A LIST INFO chunk holding one title.
inline Bytes titleList(std::string_view title = "abc") {
    return chunk("LIST", cat({text("INFO"), chunk("INAM", cat({text(title), Bytes{0}}))}));
}

// One second of 8-bit mono at 11 025 Hz whose odd 'data' chunk is followed, behind its pad byte,
// by a LIST INFO chunk.
inline Bytes oddSecondBeforeAList() {
    return riff(cat({chunk("fmt ", pcmFormat16(1, 11'025, 8)), chunk("data", ramp(11'025)), titleList()}));
}

inline void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t readLE32At(const Bytes& bytes, std::size_t offset) {
    return static_cast<uint32_t>(bytes.at(offset)) | static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

} // namespace cantrevo::fixtures

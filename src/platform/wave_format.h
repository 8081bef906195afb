#pragma once
// The wave format record: the 18-byte, little-endian description of a wave's sample format that
// heads every 'fmt ' chunk, the sound device and the codec manager. Formats other than PCM may carry
// cbSize extra bytes directly behind the 18; WaveFormatBuffer owns a record together with them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cantrevo {

#pragma pack(push, 1)
struct WaveFormatEx {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18, "the wave format record is 18 packed bytes");

// Format tags of the formats the program names or decodes.
constexpr uint16_t WAVE_FORMAT_UNKNOWN = 0x0000;
constexpr uint16_t WAVE_FORMAT_PCM = 0x0001;
constexpr uint16_t WAVE_FORMAT_ADPCM = 0x0002;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr uint16_t WAVE_FORMAT_ALAW = 0x0006;
constexpr uint16_t WAVE_FORMAT_MULAW = 0x0007;
constexpr uint16_t WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr uint16_t WAVE_FORMAT_GSM610 = 0x0031;
constexpr uint16_t WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// A zero-filled, owned copy of a format record and its extra bytes; never shared between owners.
class WaveFormatBuffer {
public:
    WaveFormatBuffer() = default;
    // A zero-filled record of the given size (at least the 18 bytes of the record itself).
    explicit WaveFormatBuffer(std::size_t size)
        : bytes_(size < sizeof(WaveFormatEx) ? sizeof(WaveFormatEx) : size) {}
    // A copy of the first size bytes at source (size at least 18).
    WaveFormatBuffer(const void* source, std::size_t size) : WaveFormatBuffer(size) {
        std::memcpy(bytes_.data(), source, size);
    }

    bool empty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    WaveFormatEx* get() { return empty() ? nullptr : reinterpret_cast<WaveFormatEx*>(bytes_.data()); }
    const WaveFormatEx* get() const {
        return empty() ? nullptr : reinterpret_cast<const WaveFormatEx*>(bytes_.data());
    }
    WaveFormatEx* operator->() { return get(); }
    const WaveFormatEx* operator->() const { return get(); }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    void reset() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace cantrevo

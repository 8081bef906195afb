/*
 * Reads the fields of a packed DIB from raw bytes and derives sizes and addresses from them.
 * Fields pass through field32 or field16 and addresses through addressAt, which hold the bounds
 * checks. The header size at offset 0 selects the layout for width, height and bit count: 40 means
 * the information header, and other values are read as a core header.
 */
#include "audio/dib.h"

namespace cantrevo {

namespace {

constexpr uint32_t biCompressionBitFields = 3;

uint32_t field32(DibBytes dib, std::size_t offset) {
    if (dib.size() < offset + 4)
        return 0;
    // Putting the number together from single bytes, lowest first, works at unaligned offsets and
    // on any host byte order.
    return static_cast<uint32_t>(dib[offset]) | static_cast<uint32_t>(dib[offset + 1]) << 8 |
           static_cast<uint32_t>(dib[offset + 2]) << 16 | static_cast<uint32_t>(dib[offset + 3]) << 24;
}

uint16_t field16(DibBytes dib, std::size_t offset) {
    if (dib.size() < offset + 2)
        return 0;
    return static_cast<uint16_t>(dib[offset] | dib[offset + 1] << 8);
}

uint32_t headerSize(DibBytes dib) {
    return field32(dib, 0);
}
uint32_t sizeImage(DibBytes dib) {
    return field32(dib, 20);
}
uint32_t colorsUsed(DibBytes dib) {
    return field32(dib, 32);
}

const uint8_t* addressAt(DibBytes dib, uint64_t offset) {
    // An offset equal to the size gives the one-past-the-end pointer, not nullptr, so a result
    // does not promise readable bytes.
    return offset <= dib.size() ? dib.data() + offset : nullptr;
}

} // namespace

bool DIBIsInfoHeader(DibBytes dib) {
    return headerSize(dib) == dibInfoHeaderBytes;
}

uint32_t DIBWidthBytes(uint32_t bits) {
    // Five pixels of 24 bits are 120 bits, rounded up to 128, or 16 bytes. The 64-bit sum cannot
    // wrap.
    return static_cast<uint32_t>(((uint64_t{bits} + 31) & ~uint64_t{31}) / 8);
}

int32_t DIBWidth(DibBytes dib) {
    if (!DIBIsInfoHeader(dib))
        return field16(dib, 4);
    return static_cast<int32_t>(field32(dib, 4));
}

int32_t DIBHeight(DibBytes dib) {
    if (!DIBIsInfoHeader(dib))
        return field16(dib, 6);
    // The signed result lets a top-down bitmap report its negative height.
    return static_cast<int32_t>(field32(dib, 8));
}

uint16_t DIBBitCount(DibBytes dib) {
    return DIBIsInfoHeader(dib) ? field16(dib, 14) : field16(dib, 10);
}

uint32_t DIBNumColors(DibBytes dib) {
    if (DIBIsInfoHeader(dib) && colorsUsed(dib) != 0)
        return colorsUsed(dib);
    const uint16_t bits = DIBBitCount(dib);
    // 4 bits give 16 colours and 8 bits give 256.
    return bits <= 8 ? 1u << bits : 0;
}

uint64_t DIBPackedSize(DibBytes dib) {
    return uint64_t{headerSize(dib)} + sizeImage(dib) + 4 * uint64_t{colorsUsed(dib)};
}

const uint8_t* DIBColorTable(DibBytes dib) {
    return addressAt(dib, headerSize(dib));
}

const uint8_t* DIBBits(DibBytes dib) {
    const uint64_t tableOffset = headerSize(dib);
    // Three masks of 4 bytes take up 12, so behind a 40-byte header the pixels start at 52.
    if (field32(dib, 16) == biCompressionBitFields)
        return addressAt(dib, tableOffset + 12);
    return addressAt(dib, tableOffset + 4 * uint64_t{colorsUsed(dib)});
}

} // namespace cantrevo

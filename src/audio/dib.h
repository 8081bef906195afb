#pragma once
// Facts of a packed DIB (a 40-byte information header or a 12-byte core header, the colour table,
// then the pixels). Every reader is bounded by the bytes given: a field that lies outside them reads
// as 0 and an address outside them is nullptr. Pure functions, safe from any thread.

#include <cstdint>
#include <span>

namespace cantrevo {

using DibBytes = std::span<const uint8_t>;

constexpr uint32_t dibInfoHeaderBytes = 40;
constexpr uint32_t dibCoreHeaderBytes = 12;

bool DIBIsInfoHeader(DibBytes dib);
// Bytes of one scan line of that many bits, a multiple of 4.
uint32_t DIBWidthBytes(uint32_t bits);
int32_t DIBWidth(DibBytes dib);
int32_t DIBHeight(DibBytes dib);
uint16_t DIBBitCount(DibBytes dib);
// biClrUsed when set; otherwise a full table for up to 8 bits per pixel; otherwise 0.
uint32_t DIBNumColors(DibBytes dib);
// biSize + biSizeImage + 4 * biClrUsed, as the header claims it (it may claim more than dib holds).
uint64_t DIBPackedSize(DibBytes dib);
const uint8_t* DIBColorTable(DibBytes dib);
// Behind the three masks of a bit-fields DIB, otherwise behind biClrUsed colours.
const uint8_t* DIBBits(DibBytes dib);

} // namespace cantrevo

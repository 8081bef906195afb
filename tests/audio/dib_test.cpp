/*
 * Builds bitmap headers byte by byte and checks what the DIB helpers read from them: dimensions,
 * colour counts, sizes, and pointers into the same buffer. Both header kinds are covered, as are
 * headers cut short or claiming more data than is there.
 */
#include "audio/dib.h"
#include "wave_fixtures.h"

#include <gtest/gtest.h>

namespace cantrevo {
namespace {

using namespace fixtures;

// A 40-byte information header with the fields the helpers read.
Bytes infoHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t sizeImage,
                 uint32_t colorsUsed) {
    // Values are little-endian; the casts keep the bit pattern of a negative width or height.
    return cat({le32(40), le32(static_cast<uint32_t>(width)), le32(static_cast<uint32_t>(height)), le16(1),
                le16(bits), le32(compression), le32(sizeImage), le32(0), le32(0), le32(colorsUsed), le32(0)});
}

TEST(Dib, InformationHeaderFields) {
    // Five colours of 4 bytes make a 20-byte table, so the pixels start at 40 + 20 = 60. The
    // stated image size of 24 is what enters the packed size.
    const Bytes dib = cat({infoHeader(3, -2, 8, 0, 24, 5), repeat(0, 20 + 24)});
    const DibBytes bytes(dib);
    EXPECT_TRUE(DIBIsInfoHeader(bytes));
    EXPECT_EQ(DIBWidth(bytes), 3);
    EXPECT_EQ(DIBHeight(bytes), -2);
    EXPECT_EQ(DIBBitCount(bytes), 8);
    EXPECT_EQ(DIBNumColors(bytes), 5u);
    EXPECT_EQ(DIBPackedSize(bytes), 40u + 24 + 20);
    EXPECT_EQ(DIBColorTable(bytes), dib.data() + 40);
    EXPECT_EQ(DIBBits(bytes), dib.data() + 60);
}

TEST(Dib, FullColourTableAndBitFields) {
    const Bytes eightBit = infoHeader(1, 1, 8, 0, 0, 0);
    // A colour count of 0 with 8 bits per pixel means the full table of 256.
    EXPECT_EQ(DIBNumColors(DibBytes(eightBit)), 256u);
    const Bytes trueColour = infoHeader(1, 1, 24, 0, 0, 0);
    EXPECT_EQ(DIBNumColors(DibBytes(trueColour)), 0u);
    const Bytes bitFields = cat({infoHeader(1, 1, 16, 3, 4, 0), repeat(0, 16)});
    // Compression 3 places three 4-byte colour masks after the header: 40 + 12 = 52.
    EXPECT_EQ(DIBBits(DibBytes(bitFields)), bitFields.data() + 52);
}

TEST(Dib, CoreHeaderFields) {
    const Bytes core = cat({le32(12), le16(7), le16(9), le16(1), le16(4)});
    EXPECT_FALSE(DIBIsInfoHeader(DibBytes(core)));
    EXPECT_EQ(DIBWidth(DibBytes(core)), 7);
    EXPECT_EQ(DIBHeight(DibBytes(core)), 9);
    EXPECT_EQ(DIBBitCount(DibBytes(core)), 4);
    EXPECT_EQ(DIBNumColors(DibBytes(core)), 16u);
}

TEST(Dib, ScanLinesAreWholeWords) {
    EXPECT_EQ(DIBWidthBytes(0), 0u);
    EXPECT_EQ(DIBWidthBytes(1), 4u);
    EXPECT_EQ(DIBWidthBytes(32), 4u);
    EXPECT_EQ(DIBWidthBytes(33), 8u);
    EXPECT_EQ(DIBWidthBytes(24 * 3), 12u);
    // Rounding up in 32 bits would wrap here; the result is 2^27 words of 4 bytes.
    EXPECT_EQ(DIBWidthBytes(0xFFFF'FFFFu), 0x2000'0000u);
}

TEST(Dib, ShortOrLyingHeadersAreReadWithinTheirBytes) {
    const Bytes tooShort = {40, 0, 0};
    EXPECT_FALSE(DIBIsInfoHeader(DibBytes(tooShort)));
    EXPECT_EQ(DIBPackedSize(DibBytes(tooShort)), 0u);
    const Bytes headerOnly = {40, 0, 0, 0};
    EXPECT_EQ(DIBColorTable(DibBytes(headerOnly)), nullptr);
    const Bytes lying = infoHeader(1, 1, 8, 0, 0xFFFF'FFFFu, 0xFFFF'FFFFu);
    // The sum needs 64 bits.
    EXPECT_EQ(DIBPackedSize(DibBytes(lying)), 40u + 0xFFFF'FFFFull + 4ull * 0xFFFF'FFFFull);
    // The claimed colour table ends far past the buffer, so there is no pixel address to give.
    EXPECT_EQ(DIBBits(DibBytes(lying)), nullptr);
    EXPECT_EQ(DIBNumColors(DibBytes()), 1u);
}

} // namespace
} // namespace cantrevo

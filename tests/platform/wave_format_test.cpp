/*
 * Checks that a format buffer copies a record with its trailing extra bytes, grows a too small
 * size to a whole zeroed record, and holds nothing by default.
 */
#include "platform/wave_format.h"

#include <gtest/gtest.h>

namespace cantrevo {
namespace {

TEST(WaveFormatBuffer, CopiesRecordAndExtraBytesIntoZeroFilledStorage) {
    uint8_t source[20] = {};
    auto* record = reinterpret_cast<WaveFormatEx*>(source);
    record->wFormatTag = WAVE_FORMAT_ADPCM;
    record->cbSize = 2;
    // The record takes 18 bytes, so its two extra bytes start here.
    source[18] = 0xAB;
    source[19] = 0xCD;

    WaveFormatBuffer copy(source, sizeof source);
    ASSERT_EQ(copy.size(), 20u);
    EXPECT_EQ(copy->wFormatTag, WAVE_FORMAT_ADPCM);
    EXPECT_EQ(copy.data()[19], 0xCD);

    WaveFormatBuffer small(4);
    EXPECT_EQ(small.size(), sizeof(WaveFormatEx));
    EXPECT_EQ(small->nSamplesPerSec, 0u);
    EXPECT_EQ(WaveFormatBuffer().get(), nullptr);
}

} // namespace
} // namespace cantrevo

/*
 * Checks scaling of the form a * b / c in a rounding and a truncating signed version and a
 * rounding unsigned one. A zero divisor or a quotient outside the result type must raise instead
 * of returning a value.
 */
#include "../named_cases.h"
#include "audio/mul_div.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

struct ScalingCase {
    const char* name;
    int32_t a, b, c;
    int32_t rounded, truncated;
};

class SignedScaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(SignedScaling, RoundsToNearestAndTruncates) {
    const auto& row = GetParam();
    // Both functions get the same operands, so each row shows where rounding and truncation part:
    // 5 * 1 / 2 gives 3 and 2.
    EXPECT_EQ(MulDivRound(row.a, row.b, row.c), row.rounded);
    EXPECT_EQ(MulDiv32(row.a, row.b, row.c), row.truncated);
}

// Halves round away from zero, so -2.5 becomes -3, while truncation goes toward zero and gives -2.
// The sign of the divisor counts the same way as that of the numerator.
INSTANTIATE_TEST_SUITE_P(
    Rows, SignedScaling,
    ::testing::Values(
        ScalingCase{"HalfRoundsUp", 5, 1, 2, 3, 2}, ScalingCase{"NegativeHalfRoundsAway", -5, 1, 2, -3, -2},
        ScalingCase{"ThirdRoundsDown", 4, 1, 3, 1, 1}, ScalingCase{"TwoThirdsRoundUp", 5, 1, 3, 2, 1},
        ScalingCase{"NegativeDivisor", 5, 1, -2, -3, -2}, ScalingCase{"ZeroNumerator", 0, 7, 3, 0, 0},
        // The product needs the 64-bit intermediate.
        ScalingCase{"ProductNeeds64Bits", 2'000'000'000, 1000, 44'100, 45'351'474, 45'351'473},
        ScalingCase{"Identity", 11'025, 1000, 11'025, 1000, 1000},
        ScalingCase{"SmallestNumber", std::numeric_limits<int32_t>::min(), 1, 1,
                    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()}),
    named_cases::CaseName());

TEST(UnsignedScaling, RoundsHalvesUp) {
    EXPECT_EQ(MulDivRoundU(5, 1, 2), 3u);
    EXPECT_EQ(MulDivRoundU(4, 1, 3), 1u);
    // The product nearly fills 64 bits, yet the quotient fits exactly.
    EXPECT_EQ(MulDivRoundU(0xFFFF'FFFFu, 0xFFFF'FFFFu, 0xFFFF'FFFFu), 0xFFFF'FFFFu);
}

TEST(Scaling, ZeroDivisorRaises) {
    EXPECT_THROW(MulDivRound(1, 1, 0), MulDivError);
    EXPECT_THROW(MulDiv32(1, 1, 0), MulDivError);
    EXPECT_THROW(MulDivRoundU(1, 1, 0), MulDivError);
}

TEST(Scaling, QuotientOutOfRangeRaises) {
    EXPECT_THROW(MulDivRound(2'000'000'000, 2, 1), MulDivError);
    // Negating the smallest number gives 2147483648, one above the maximum.
    EXPECT_THROW(MulDiv32(std::numeric_limits<int32_t>::min(), -1, 1), MulDivError);
    EXPECT_THROW(MulDivRound(std::numeric_limits<int32_t>::min(), 1, -1), MulDivError);
    EXPECT_THROW(MulDivRoundU(0xFFFF'FFFFu, 2, 1), MulDivError);
}

} // namespace
} // namespace cantrevo

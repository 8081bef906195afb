/*
 * Checks a thin progress bar from its stored value through to the pixels it paints. Values go in
 * through the setter and are read back as a number, or as an image compared pixel by pixel with a
 * bar length worked out here. The last test counts paint events instead, so that a new value leads
 * to painting when the rounded bar length changes and to none when it stays the same.
 */
#include "../named_cases.h"
#include "paint_probe.h"
#include "widgets/progress_gauge.h"

#include <cmath>
#include <gtest/gtest.h>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// Both colours carry full alpha, as qRgb sets it, so they compare directly with what QImage::pixel
// returns for an opaque image.
const QRgb maroon = qRgb(128, 0, 0);
const QRgb silver = qRgb(192, 192, 192);

TEST(ProgressGaugeTest, StartsEmptyAndIsFivePixelsHigh) {
    MMGauge gauge;
    EXPECT_EQ(gauge.progress(), 0);
    EXPECT_EQ(gauge.sizeHint().height(), 5);
    EXPECT_EQ(gauge.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

struct ClampCase {
    const char* name;
    int given;
    int kept;
};

class ProgressGaugeClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ProgressGaugeClampTest, KeepsProgressWithinZeroToHundred) {
    MMGauge gauge;
    // Starting from 50 makes the rows that expect 0 show a real change and not the gauge's initial
    // value.
    gauge.setProgress(50);
    gauge.setProgress(GetParam().given);
    EXPECT_EQ(gauge.progress(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Values, ProgressGaugeClampTest,
                         ::testing::Values(ClampCase{"BelowZeroIsZero", -5, 0}, ClampCase{"Zero", 0, 0},
                                           ClampCase{"Inside", 42, 42}, ClampCase{"Hundred", 100, 100},
                                           ClampCase{"AboveHundredIsHundred", 150, 100}),
                         named_cases::CaseName());

struct BarCase {
    const char* name;
    int width;
    int progress;
    double dpr;
};

class ProgressGaugeBarTest : public ::testing::TestWithParam<BarCase> {};

// Every row is the same: maroon from the left for the share played, silver after it, and no
// blended pixel between them.
TEST_P(ProgressGaugeBarTest, DrawsTheShareInWholeDevicePixels) {
    const BarCase& c = GetParam();
    MMGauge gauge;
    gauge.resize(c.width, 5);
    gauge.setProgress(c.progress);
    const QImage image = c.dpr == 1 ? gauge.grab().toImage() : renderAt(gauge, c.dpr);
    ASSERT_EQ(image.height(), std::lround(5 * c.dpr));
    const int trackPx = image.width();
    // Rounding is done in device pixels, not widget units: 201 wide at ratio 2 gives 402 pixels,
    // and 33 percent of that is 132.66, so 133 are maroon. Halves round up: 97 wide at 50 percent
    // is 48.5, so 49.
    const long expectedBar = std::lround(c.progress / 100.0 * trackPx);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < trackPx; ++x) {
            ASSERT_EQ(image.pixel(x, y), x < expectedBar ? maroon : silver) << "column " << x << " row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bars, ProgressGaugeBarTest,
    ::testing::Values(BarCase{"EmptyAtOne", 200, 0, 1}, BarCase{"ThirdAtOne", 200, 33, 1},
                      BarCase{"FullAtOne", 200, 100, 1}, BarCase{"OddWidthAtOne", 97, 50, 1},
                      BarCase{"HalfAtTwo", 200, 50, 2}, BarCase{"ThirdAtTwo", 201, 33, 2},
                      BarCase{"FullAtTwo", 150, 100, 2}, BarCase{"QuarterAtOneAndAQuarter", 203, 25, 1.25},
                      BarCase{"ThirdAtOneAndAHalf", 200, 33, 1.5}),
    named_cases::CaseName());

TEST(ProgressGaugeTest, RepaintsOnlyWhenTheDrawnBarChanges) {
    MMGauge gauge;
    gauge.resize(30, 5);
    PaintCounter painted(gauge);
    ASSERT_TRUE(showPainted(gauge, painted));
    // The pixel counts below hold at ratio 1. At 2 the bar would grow from 6 to 7 of 60 pixels
    // between 10 and 11 percent, and that step would repaint.
    ASSERT_EQ(gauge.devicePixelRatioF(), 1.0);

    EXPECT_TRUE(repaintsOn(painted, [&] { gauge.setProgress(10); })); // 3 pixels of 30
    EXPECT_FALSE(repaintsOn(painted, [&] { gauge.setProgress(10); }));
    EXPECT_FALSE(repaintsOn(painted, [&] { gauge.setProgress(11); })); // 3.3 pixels: still 3
    EXPECT_EQ(gauge.progress(), 11);
    EXPECT_TRUE(repaintsOn(painted, [&] { gauge.setProgress(12); })); // 3.6 pixels: 4
}

} // namespace
} // namespace cantrevo

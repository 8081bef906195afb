#include "../named_cases.h"
#include "paint_probe.h"
#include "widgets/clip_light.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QSignalSpy>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

class ClipLightTest : public ::testing::Test {
protected:
    ClipLightTest() : painted(led) {}

    MMLED led;
    PaintCounter painted;
};

TEST_F(ClipLightTest, IsOutAtStartAndCaptionedClip) {
    EXPECT_FALSE(led.active());
    EXPECT_EQ(led.caption(), QStringLiteral("Clip"));
}

TEST_F(ClipLightTest, RepaintsOnlyWhenItGoesOnOrOut) {
    ASSERT_TRUE(showPainted(led, painted));

    int before = painted.count();
    led.setActive(true);
    EXPECT_TRUE(led.active());
    EXPECT_TRUE(paintsAfter(painted, before));

    settle();
    before = painted.count();
    led.setActive(true);
    settle();
    EXPECT_EQ(painted.count(), before);

    led.setActive(false);
    EXPECT_FALSE(led.active());
    EXPECT_TRUE(paintsAfter(painted, before));
}

TEST_F(ClipLightTest, ClickPutsTheLightOutAndReportsOnce) {
    led.show();
    led.setActive(true);
    QSignalSpy clicks(&led, &MMLED::clicked);
    QTest::mouseClick(&led, Qt::LeftButton);
    EXPECT_FALSE(led.active());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ClipLightTest, ClickOnALightThatIsOutStillReports) {
    led.show();
    QSignalSpy clicks(&led, &MMLED::clicked);
    QTest::mouseClick(&led, Qt::LeftButton);
    EXPECT_FALSE(led.active());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ClipLightTest, RightClickLeavesTheLightLit) {
    led.show();
    led.setActive(true);
    QSignalSpy clicks(&led, &MMLED::clicked);
    QTest::mouseClick(&led, Qt::RightButton);
    EXPECT_TRUE(led.active());
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ClipLightTest, PressReleasedOffTheLightIsNoClick) {
    led.show();
    led.setActive(true);
    QSignalSpy clicks(&led, &MMLED::clicked);
    QTest::mousePress(&led, Qt::LeftButton, {}, led.rect().center());
    QTest::mouseRelease(&led, Qt::LeftButton, {}, QPoint(led.width() + 5, led.height() / 2));
    EXPECT_TRUE(led.active());
    EXPECT_EQ(clicks.count(), 0);
}

// The lens lies at the left, vertically centred; its middle and the glow beside its ring.
QColor lensMiddle(const QImage& image, double dpr) {
    return image.pixelColor(static_cast<int>(std::lround(9.5 * dpr)), image.height() / 2);
}

QColor besideTheRing(const QImage& image, double dpr) {
    return image.pixelColor(static_cast<int>(std::lround(1.5 * dpr)), image.height() / 2);
}

struct RatioCase {
    const char* name;
    double dpr;
};

class ClipLightRenderTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ClipLightRenderTest, LitLensIsBrightRedWithAGlowAndUnlitLensIsDark) {
    const double dpr = GetParam().dpr;
    MMLED led;
    led.resize(led.sizeHint());

    const QImage out = renderAt(led, dpr);
    const QColor dark = lensMiddle(out, dpr);
    EXPECT_LT(dark.red(), 130);
    EXPECT_LT(dark.green(), 60);
    EXPECT_EQ(besideTheRing(out, dpr), led.palette().color(QPalette::Window))
        << "no glow around a light that is out";

    led.setActive(true);
    const QImage lit = renderAt(led, dpr);
    const QColor red = lensMiddle(lit, dpr);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 140);
    EXPECT_LT(red.blue(), 140);
    const QColor glow = besideTheRing(lit, dpr);
    EXPECT_GT(glow.red(), glow.green() + 20) << "a lit light glows beyond its ring";
}

TEST_P(ClipLightRenderTest, CaptionIsWrittenRightOfTheLens) {
    const double dpr = GetParam().dpr;
    MMLED led;
    led.resize(led.sizeHint());
    const QImage image = renderAt(led, dpr);
    const int captionStart = static_cast<int>(std::lround(21 * dpr));
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = captionStart; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(ink, 10 * dpr * dpr);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ClipLightRenderTest,
                         ::testing::Values(RatioCase{"AtOne", 1}, RatioCase{"AtOneAndAQuarter", 1.25},
                                           RatioCase{"AtOneAndAHalf", 1.5}, RatioCase{"AtTwo", 2}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo

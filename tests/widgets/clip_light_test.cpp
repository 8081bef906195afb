/*
 * Checks the behaviour and the drawing of the clip light. One group of tests drives the widget
 * through setActive and simulated mouse presses, watching its state, its clicked signal and
 * whether it repaints. The other renders it to an image at each screen ratio and samples pixels at
 * fixed places, scaled from logical units to the image's device pixels. Each test builds its own
 * light, so no state passes between them.
 */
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

    // Must stay declared before painted: members are built in declaration order, and the
    // constructor hands led to painted.
    MMLED led;
    PaintCounter painted;
};

TEST_F(ClipLightTest, IsOutAtStartAndCaptionedClip) {
    EXPECT_FALSE(led.active());
    EXPECT_EQ(led.caption(), QStringLiteral("Clip"));
}

TEST_F(ClipLightTest, RepaintsOnlyWhenItGoesOnOrOut) {
    ASSERT_TRUE(showPainted(led, painted));

    EXPECT_TRUE(repaintsOn(painted, [&] { led.setActive(true); }));
    EXPECT_TRUE(led.active());
    EXPECT_FALSE(repaintsOn(painted, [&] { led.setActive(true); }));
    EXPECT_TRUE(repaintsOn(painted, [&] { led.setActive(false); }));
    EXPECT_FALSE(led.active());
}

// One press and release on the light, with its state before and what must follow. A light that is
// already out still reports its click.
struct ClickCase {
    const char* name;
    bool litBefore;
    Qt::MouseButton button;
    bool releasedOnTheLight;
    bool litAfter;
    int clicks; // reported
};

class ClipLightClickTest : public ClipLightTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClipLightClickTest, OnlyALeftClickOnItPutsItOutAndIsReported) {
    const ClickCase& c = GetParam();
    led.show();
    led.setActive(c.litBefore);
    QSignalSpy clicks(&led, &MMLED::clicked);
    // The release off the light keeps to the vertical middle but lies past the right edge, whose
    // last column is width() - 1.
    const QPoint release =
        c.releasedOnTheLight ? led.rect().center() : QPoint(led.width() + 5, led.height() / 2);
    QTest::mousePress(&led, c.button, {}, led.rect().center());
    QTest::mouseRelease(&led, c.button, {}, release);
    EXPECT_EQ(led.active(), c.litAfter);
    EXPECT_EQ(clicks.count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ClipLightClickTest,
    ::testing::Values(ClickCase{"OnALitLight", true, Qt::LeftButton, true, false, 1},
                      ClickCase{"OnALightThatIsOut", false, Qt::LeftButton, true, false, 1},
                      ClickCase{"RightButtonIsNoClick", true, Qt::RightButton, true, true, 0},
                      ClickCase{"ReleasedOffTheLightIsNoClick", true, Qt::LeftButton, false, true, 0}),
    named_cases::CaseName());

// The lens lies at the left, vertically centred; its middle and the glow beside its ring.
QColor lensMiddle(const QImage& image, double dpr) {
    // At ratio 1 this samples column 10, as lround rounds 9.5 away from zero; at ratio 2 it
    // samples column 19.
    return image.pixelColor(static_cast<int>(std::lround(9.5 * dpr)), image.height() / 2);
}

QColor besideTheRing(const QImage& image, double dpr) {
    return image.pixelColor(static_cast<int>(std::lround(1.5 * dpr)), image.height() / 2);
}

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
    // Red must lead green by more than 20, which a neutral grey, with its equal channels, can't
    // do.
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
    // The number of dark pixels grows with the square of the ratio, so the threshold does too: 10
    // at ratio 1, 40 at ratio 2.
    EXPECT_GT(ink, 10 * dpr * dpr);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ClipLightRenderTest, everyScreenRatio(), named_cases::CaseName());

} // namespace
} // namespace cantrevo

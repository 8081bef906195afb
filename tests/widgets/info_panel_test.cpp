#include "../named_cases.h"
#include "../qstring_printer.h"
#include "paint_probe.h"
#include "widgets/info_panel.h"

#include <cmath>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

TEST(InfoPanelTest, StartsEmptyAndKeepsTheTextGiven) {
    MMPanel panel;
    EXPECT_EQ(panel.text(), QString());
    panel.setText(QStringLiteral("44100 Khz"));
    EXPECT_EQ(panel.text(), QStringLiteral("44100 Khz"));
}

struct ElideCase {
    const char* name;
    int width;
    QString text;
    bool whole; // shown as it is, else cut with an ellipsis
};

class InfoPanelElideTest : public ::testing::TestWithParam<ElideCase> {};

// Characters of the display are pale green; the face, its glass edge and the bevel are not.
bool isInk(QRgb pixel) {
    return qGreen(pixel) > 90 && qRed(pixel) < qGreen(pixel) - 30;
}

TEST_P(InfoPanelElideTest, ShowsWhatFitsAndCutsTheRestWithAnEllipsis) {
    const ElideCase& c = GetParam();
    MMPanel panel;
    panel.resize(c.width, 18);
    panel.setText(c.text);

    const QString shown = panel.shownText();
    if (c.whole) {
        EXPECT_EQ(shown, c.text);
    } else {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(c.text.startsWith(shown.left(shown.size() - 1))) << shown.toStdString();
    }
    EXPECT_EQ(panel.text(), c.text) << "the whole text is kept";

    // Text is drawn, and it stops short of the right edge of the face.
    for (double dpr : {1.0, 2.0}) {
        const QImage image = renderAt(panel, dpr);
        int inkLeft = 0;
        int inkAtRightEdge = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width() / 2; ++x)
                inkLeft += isInk(image.pixel(x, y));
            for (int x = image.width() - static_cast<int>(4 * dpr); x < image.width(); ++x)
                inkAtRightEdge += isInk(image.pixel(x, y));
        }
        EXPECT_GT(inkLeft, 0) << "at " << dpr;
        EXPECT_EQ(inkAtRightEdge, 0) << "at " << dpr;
    }
}

// A text cut short can still be read whole: hovering the panel shows it.
TEST_P(InfoPanelElideTest, ShowsTheWholeTextAsATooltipOnlyWhenItIsCut) {
    const ElideCase& c = GetParam();
    MMPanel panel;
    panel.resize(c.width, 18);
    panel.setText(c.text);
    panel.show();
    QToolTip::hideText();
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), panel.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&panel, &hover);
    EXPECT_EQ(QToolTip::isVisible() && QToolTip::text() == c.text, !c.whole);
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, InfoPanelElideTest,
    ::testing::Values(ElideCase{"ShortTextFitsWhole", 120, QStringLiteral("Stereo"), true},
                      ElideCase{"LongFileNameIsCut", 90,
                                QStringLiteral("the longest name of a take ever recorded.wav"), false},
                      ElideCase{"LengthInBytesIsCutInANarrowPanel", 40, QStringLiteral("123456789 Bytes"),
                                false}),
    named_cases::CaseName());

TEST(InfoPanelTest, RepaintsOnlyWhenTheTextChanges) {
    MMPanel panel;
    panel.resize(120, 18);
    PaintCounter painted(panel);
    ASSERT_TRUE(showPainted(panel, painted));

    EXPECT_TRUE(repaintsOn(painted, [&] { panel.setText(QStringLiteral("16 Bits")); }));
    EXPECT_FALSE(repaintsOn(painted, [&] { panel.setText(QStringLiteral("16 Bits")); }));
    EXPECT_TRUE(repaintsOn(painted, [&] { panel.setText(QStringLiteral("8 Bits")); }));
}

class InfoPanelRenderTest : public ::testing::TestWithParam<RatioCase> {};

// The bevel and the glass edge are solid bands of whole device pixels: across the middle row the
// face is reached through pixels of exactly the shadow colour, then exactly black.
TEST_P(InfoPanelRenderTest, FrameIsDrawnInWholeDevicePixels) {
    const double dpr = GetParam().dpr;
    MMPanel panel;
    panel.resize(100, 18);
    const QImage image = renderAt(panel, dpr);
    const QRgb shadow = panel.palette().color(QPalette::Dark).rgb();
    const QRgb black = qRgb(0, 0, 0);
    const int y = image.height() / 2;
    int x = 0;
    while (x < image.width() && image.pixel(x, y) == shadow)
        ++x;
    const int shadowPx = x;
    while (x < image.width() && image.pixel(x, y) == black)
        ++x;
    const int blackPx = x - shadowPx;
    const int expected = static_cast<int>(std::lround(dpr));
    EXPECT_EQ(shadowPx, expected);
    EXPECT_EQ(blackPx, expected);
    const QColor face = image.pixelColor(x, y);
    EXPECT_LT(face.lightness(), 40) << "a dark face follows at once";
}

INSTANTIATE_TEST_SUITE_P(Ratios, InfoPanelRenderTest, everyScreenRatio(), named_cases::CaseName());

} // namespace
} // namespace cantrevo

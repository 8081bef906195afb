/*
 * Checks the window's geometry and drawing: where the pane splitters stop, how the bottom row
 * shares a narrow window, and how the meters, their scale and the quick copy image fill the pixels
 * of a screen. The tests that resize the window wait for its layout, since a new size reaches the
 * inner widgets through later events. Positions are compared as numbers, and drawings as images
 * rendered at a device pixel ratio of 1 or 2.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "../widgets/paint_probe.h"
#include "../widgets/splitter_drag.h"
#include "app/wave_details.h"
#include "widgets/info_panel.h"
#include "widgets/level.h"
#include "widgets/pane_splitter.h"
#include "widgets/toolbar_icons.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QSplitter>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using test::dragTo;

class WindowLayout : public test::WindowTest {
protected:
    // Shows the window at the size, with its panes laid out for it.
    MainWindow& showAt(int width, int height) {
        MainWindow& window = showWindow();
        window.resize(width, height);
        // The panes get their width from the layout after the window has its own; a drag before
        // that would be measured against the old width.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panes().width() == window.width(); }, 2000));
        return window;
    }

    PaneSplitter& panes() { return *window_->findChild<PaneSplitter*>(QStringLiteral("Panel1")); }
    PaneSplitterHandle& splitter(const char* name) {
        return *window_->findChild<PaneSplitterHandle*>(QLatin1String(name));
    }
};

TEST_F(WindowLayout, StopsTheFirstSplitter100PixelsFromTheLeftAnd300FromTheRight) {
    showAt(1000, 600);
    PaneSplitterHandle& splitter1 = splitter("Splitter1");
    EXPECT_EQ(dragTo(splitter1, 20), 100);
    EXPECT_EQ(panes().sizes()[0], 100);
    // dragTo() gives the place of the handle's left edge, so both the 300 pixels kept on the right
    // and the handle's own width come off the 1000.
    EXPECT_EQ(dragTo(splitter1, 990), 1000 - 300 - panes().handleWidth());
}

TEST_F(WindowLayout, StopsTheSecondSplitter100PixelsFromTheRight) {
    showAt(1000, 600);
    EXPECT_EQ(dragTo(splitter("Splitter2"), 990), 1000 - 100 - panes().handleWidth());
    EXPECT_EQ(panes().sizes()[2], 100);
}

TEST_F(WindowLayout, KeepsTheSecondSplitterFivePixelsRightOfWhereTheFirstWasDragged) {
    showAt(1000, 600);
    ASSERT_EQ(dragTo(splitter("Splitter1"), 300), 300);
    // The first splitter stands at 300 and a drag to 0 asks for far less, so the second stops at
    // 300 + 5.
    EXPECT_EQ(dragTo(splitter("Splitter2"), 0), 305);
}

TEST_F(WindowLayout, KeepsTheFirstSplitterFivePixelsLeftOfWhereTheSecondWasDragged) {
    showAt(1000, 600);
    ASSERT_EQ(dragTo(splitter("Splitter2"), 600), 600);
    // The limit of 600 - 5 = 595 is reached before the one 300 pixels from the right edge, which
    // lies at 700 less the handle's width.
    EXPECT_EQ(dragTo(splitter("Splitter1"), 990), 595);
}

// The window at a width (0 for its minimum width) on a screen of a pixel ratio.
struct NarrowCase {
    const char* name;
    int width;
    double dpr;
};

class NarrowWindow : public test::WindowTest, public ::testing::WithParamInterface<NarrowCase> {
protected:
    MainWindow& showAtWidth(int width) {
        MainWindow& window = showWindow();
        // Width 0 asks for the narrowest window: Qt raises a resize to 1 to the minimum width, and
        // the wait below then expects max(0, minimumWidth()).
        window.resize(width == 0 ? 1 : width, 480);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window.width() == std::max(width, window.minimumWidth()) && layoutSettled(); },
            2000));
        return window;
    }
    // The bottom panel has taken the size the meters were given for it.
    bool layoutSettled() const {
        settle();
        return window_->findChild<QWidget*>(QStringLiteral("bottompanel"))->width() == window_->width();
    }
    MMPanel& panel(const char* name) const { return *window_->findChild<MMPanel*>(QLatin1String(name)); }
};

TEST_P(NarrowWindow, GivesTheFileNameAndLengthsTheirRoomBeforeTheMeters) {
    MainWindow& window = showAtWidth(GetParam().width);
    WaveDetails details;
    details.format = QStringLiteral("PCM");
    details.sampleRate = QStringLiteral("44100 Khz");
    details.bits = QStringLiteral("16 Bits");
    details.mode = QStringLiteral("Stereo");
    details.fileName = QStringLiteral("5.wav");
    details.lengthTime = QStringLiteral("123.456 Seconds");
    details.lengthSamples = QStringLiteral("5444440 Samples");
    details.lengthBytes = QStringLiteral("21777760 Bytes");
    window.showDetails(details);
    // Equal texts mean that a panel shows its value in full, not shortened to fit.
    for (const char* name : {"mmpFilename", "mmpLenTime", "mmpLenSamples", "mmpLenBytes"})
        EXPECT_EQ(panel(name).shownText(), panel(name).text()) << name;
    // Nothing in the bottom row lies over the next.
    const QWidget& image = *window.findChild<QWidget*>(QStringLiteral("Image1"));
    EXPECT_LE(panel("mmpFilename").geometry().right(), image.geometry().left());
    EXPECT_LE(window.levelL().geometry().right(), window.findChild<QWidget*>("ledclipl")->geometry().left());
    // The meters may give up width to the texts, but not below 110 pixels; in the cases 720 pixels
    // wide they must measure exactly 191.
    EXPECT_GE(window.levelL().width(), 110);
    if (GetParam().width >= 720) {
        EXPECT_EQ(window.levelL().width(), 191);
    }
}

// At full scale the bar lights up to the margin at its end, and the scale's 0 dB tick stands there.
TEST_P(NarrowWindow, LightsTheMetersToTheirEndWithTheScalesZeroThere) {
    MainWindow& window = showAtWidth(GetParam().width);
    const double dpr = GetParam().dpr;
    // The margin is one logical pixel, which is 1 image column at ratio 1 and 2 columns at ratio
    // 2.
    const int onePx = static_cast<int>(std::lround(dpr));
    const WaveFormatEx format = test::pcmFormat(44100, 2, 16);
    for (MMLevel* meter : {&window.levelL(), &window.levelR()}) {
        meter->setPCMFormat(&format);
        // Frames of 16-bit stereo at full scale, 0x7FFF left and right.
        std::vector<uint8_t> full(static_cast<std::size_t>(meter->samples()) * 4);
        // A sample takes two bytes, low byte first, so 0xFF then 0x7F makes 0x7FFF, and a stereo
        // frame takes four bytes.
        for (std::size_t i = 0; i < full.size(); i += 2) {
            full[i] = 0xFF;
            full[i + 1] = 0x7F;
        }
        meter->showData(full.data());
        meter->showsDone();
        // Checked before the pixels: below full level, the last lit column would say nothing about
        // the margin.
        ASSERT_EQ(meter->barLevel(), 1.0);
        const QImage bar = renderAt(*meter, dpr);
        // The middle row is scanned to its end, and the last column that is not black counts. In
        // an image 382 columns wide at ratio 2 that must be 382 - 1 - 2 = 379.
        int lastLitColumn = -1;
        for (int x = 0; x < bar.width(); ++x)
            if (bar.pixel(x, bar.height() / 2) != qRgb(0, 0, 0))
                lastLitColumn = x;
        // Only the margin lies beyond the last lit pixel, and that pixel is of the top zone.
        EXPECT_EQ(lastLitColumn, bar.width() - 1 - onePx) << meter->width();
        EXPECT_EQ(bar.pixel(lastLitColumn, bar.height() / 2), meter->bar3Color().rgb());
    }

    auto& scale = *window.findChild<QWidget*>(QStringLiteral("LevelScale"));
    // The scale is a widget of its own, so its zero can stand at the meter's end only if both are
    // equally wide.
    EXPECT_EQ(scale.width(), window.levelL().width());
    const QImage marks = renderAt(scale, dpr);
    const QRgb ink = scale.palette().color(QPalette::WindowText).rgb();
    int lastInkedColumn = -1;
    for (int x = 0; x < marks.width(); ++x)
        for (int y = 0; y < marks.height(); ++y)
            if (marks.pixel(x, y) == ink)
                lastInkedColumn = x;
    EXPECT_EQ(lastInkedColumn, marks.width() - 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowWindow,
                         ::testing::Values(NarrowCase{"At720AtOne", 720, 1}, NarrowCase{"At720AtTwo", 720, 2},
                                           NarrowCase{"At640AtOne", 640, 1}, NarrowCase{"At640AtTwo", 640, 2},
                                           NarrowCase{"AtTheMinimumAtOne", 0, 1},
                                           NarrowCase{"AtTheMinimumAtTwo", 0, 2}),
                         CaseName());

class QuickCopyImage : public test::WindowTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(QuickCopyImage, Is33PixelsSquareWithItsGlyphDrawnForTheScreensPixels) {
    MainWindow& window = showWindow();
    auto& image = *window.findChild<QLabel*>(QStringLiteral("Image1"));
    EXPECT_EQ(image.size(), QSize(33, 33));

    const double dpr = GetParam().dpr;
    const QImage shown = renderAt(image, dpr).convertToFormat(QImage::Format_ARGB32);
    const QImage glyph =
        quickCopyPicture(QSize(33, 33), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), glyph.size());
    // Every opaque pixel of the glyph is on the screen as drawn, and the glyph spans the image.
    int lowestInkedRow = -1;
    int differing = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            // Partly transparent pixels blend with the background behind the label, so their
            // colour on the screen need not be the glyph's own.
            if (glyph.pixelColor(x, y).alpha() != 255)
                continue;
            lowestInkedRow = y;
            differing += shown.pixel(x, y) != glyph.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // An empty or tiny glyph would pass the comparison above. At ratio 1 the ink must reach at
    // least row 33 * 3 / 4 = 24.
    EXPECT_GE(lowestInkedRow, glyph.height() * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Screens, QuickCopyImage,
                         ::testing::Values(RatioCase{"AtOne", 1}, RatioCase{"AtTwo", 2}), CaseName());

} // namespace
} // namespace cantrevo

// How a level meter lays out and paints its spots: one width for every spot at any pixel ratio, and
// a repaint only of what a run of shows changed, once the run is done.
#include "level_test_support.h"
#include "paint_probe.h"
#include "widgets/level.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include <QPaintEvent>

namespace cantrevo {
namespace {

using test::middleLine;
using test::stereoFrames;

void showSample(MMLevel& meter, int sample) {
    const std::vector<uint8_t> data = stereoFrames(meter.samples(), sample);
    meter.showData(data.data());
}

// A run of equal pixels along a meter: a spot, or the black between and around them.
struct PixelRun {
    int start;
    int length;
    bool black;
};

std::vector<PixelRun> runsOf(const std::vector<QRgb>& line) {
    std::vector<PixelRun> runs;
    for (int a = 0; a < static_cast<int>(line.size()); ++a) {
        const bool black = line[static_cast<std::size_t>(a)] == qRgb(0, 0, 0);
        if (runs.empty() || runs.back().black != black)
            runs.push_back({a, 0, black});
        ++runs.back().length;
    }
    return runs;
}

struct WidthCase {
    std::string name;
    int width;
    int height;
    double dpr;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelSpotWidthTest : public ::testing::TestWithParam<WidthCase> {};

// Lit from end to end, the middle line of the meter is: the margin and a seam, then spots of one
// width parted by seams of one width, then fewer pixels left over than there are spots, and the
// margin. Every spot pixel is a bar colour as it is, never a blend.
TEST_P(LevelSpotWidthTest, EverySpotHasTheSameWidthAndTheLeftoverLiesBeyondTheTop) {
    const WidthCase& c = GetParam();
    MMLevel meter;
    meter.resize(c.width, c.height);
    meter.setSensitivy(-27);
    meter.setSpotSpace(0);
    meter.setDecayMode(dmNone);
    meter.show();
    showSample(meter, 32767);

    const QImage image = renderAt(meter, c.dpr);
    const bool horizontal = c.width >= c.height;
    const std::vector<QRgb> line = middleLine(image, horizontal);
    const std::vector<PixelRun> runs = runsOf(line);
    const int onePx = static_cast<int>(std::lround(c.dpr));
    ASSERT_GE(runs.size(), 3u);
    ASSERT_TRUE(runs.front().black);
    ASSERT_TRUE(runs.back().black);
    EXPECT_EQ(runs.front().length, 2 * onePx) << "margin and seam before the first spot";

    const int spotPx = runs[1].length;
    int spots = 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        if (runs[i].black) {
            EXPECT_EQ(runs[i].length, onePx) << "seam at " << runs[i].start;
        } else {
            EXPECT_EQ(runs[i].length, spotPx) << "spot at " << runs[i].start;
            ++spots;
        }
    }
    const int leftoverPx = runs.back().length - onePx;
    EXPECT_GE(leftoverPx, 0);
    EXPECT_LT(leftoverPx, spots);

    const QRgb bars[] = {meter.bar1Color().rgb(), meter.bar2Color().rgb(), meter.bar3Color().rgb()};
    for (QRgb pixel : line)
        ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == bars[0] || pixel == bars[1] || pixel == bars[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LevelSpotWidthTest,
    ::testing::Values(WidthCase{"Horizontal1x", 240, 12, 1}, WidthCase{"ManyLeftOver1x", 269, 12, 1},
                      WidthCase{"Vertical1x", 14, 180, 1}, WidthCase{"Wide1x", 601, 20, 1},
                      WidthCase{"Horizontal2x", 240, 12, 2}, WidthCase{"Fractional1_25x", 601, 20, 1.25},
                      WidthCase{"Fractional1_5x", 333, 12, 1.5}),
    [](const auto& info) { return info.param.name; });

// A meter that notes the part of it every paint covers.
class PaintRecordingLevel : public MMLevel {
public:
    std::vector<QRect> painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted.push_back(event->rect());
        MMLevel::paintEvent(event);
    }
};

class LevelRepaintTest : public ::testing::Test {
protected:
    LevelRepaintTest() {
        meter.resize(300, 12);
        meter.setSensitivy(-27);
        meter.setDecayMode(dmNone);
        meter.setNumPeaks(0);
    }

    // Delivers every event the meter has queued, repaints included, and tells what they painted.
    std::vector<QRect> paintsNow() {
        meter.painted.clear();
        settle();
        return meter.painted;
    }

    PaintRecordingLevel meter;
    PaintCounter counter{meter};
};

TEST_F(LevelRepaintTest, ShowsRepaintOnceTheyAreDoneAndOnlyWhatMoved) {
    ASSERT_TRUE(showPainted(meter, counter));

    for (int i = 0; i < 5; ++i)
        showSample(meter, test::magnitudeFor(0.5, 27));
    EXPECT_TRUE(paintsNow().empty()) << "shows alone";

    meter.showsDone();
    const std::vector<QRect> lifted = paintsNow();
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_LT(lifted[0].width(), meter.width() * 3 / 5) << "the spots lit, not the whole meter";

    showSample(meter, test::magnitudeFor(0.5, 27));
    meter.showsDone();
    EXPECT_TRUE(paintsNow().empty()) << "nothing moved";

    showSample(meter, test::magnitudeFor(0.53, 27));
    meter.showsDone();
    const std::vector<QRect> stepped = paintsNow();
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_LT(stepped[0].width(), meter.width() / 10) << "the spots that came on";
    EXPECT_GT(stepped[0].left(), lifted[0].left());

    meter.resetDisplay();
    const std::vector<QRect> emptied = paintsNow();
    ASSERT_EQ(emptied.size(), 1u);
    EXPECT_EQ(emptied[0], meter.rect());
}

TEST_F(LevelRepaintTest, AHiddenMeterAsksForNoRepaint) {
    ASSERT_TRUE(showPainted(meter, counter));
    showSample(meter, 32767);
    meter.hide();
    meter.showsDone();
    EXPECT_TRUE(paintsNow().empty());
}

TEST(LevelLayoutTest, TheSpotsFollowTheMetersLengthAndSensitivity) {
    MMLevel meter;
    meter.setSensitivy(-27);
    meter.resize(150, 12);
    EXPECT_EQ(meter.spotCount(), 27); // whole dB: 148 pixels hold no more spots of 4
    meter.resize(300, 12);
    EXPECT_EQ(meter.spotCount(), 54); // half dB
    meter.resize(12, 600);
    EXPECT_EQ(meter.spotCount(), 108); // quarter dB, upright
    meter.setSensitivy(-40);
    EXPECT_EQ(meter.spotCount(), 80);
    meter.setSpotSpace(3);
    EXPECT_EQ(meter.spotCount(), 80);

    meter.setDecayMode(dmNone);
    meter.show();
    showSample(meter, test::magnitudeFor(0.5, 40));
    EXPECT_EQ(meter.litSpots(), 40);
    meter.resize(12, 300);
    EXPECT_EQ(meter.litSpots(), 20);
}

} // namespace
} // namespace cantrevo

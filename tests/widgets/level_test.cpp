/*
 * Checks a level meter from the bytes it is fed to the pixels it paints, and the scale drawn
 * beside it. A chunk goes in through showData, which finds the peak of the chosen channel, reports
 * overflow and then moves the bar and the peak marker according to the decay settings. Time is
 * counted in shown samples and not by a clock, so the decay tests advance it by feeding silent
 * chunks. Most tests share the LevelTest fixture, whose meter is already visible because a hidden
 * one ignores data. The render tests compare colours along the meter's middle line.
 */
#include "level_test_support.h"
#include "paint_probe.h"
#include "widgets/level.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>

namespace cantrevo {
namespace {

using test::bytes16;
using test::magnitudeFor;
using test::middleLine;
using test::pcmFormat;
using test::stereoFrames;

// Holds a visible meter 200 by 12 pixels in size, which derived fixtures combine with their own
// parameter type.
class LevelTest : public ::testing::Test {
protected:
    LevelTest() {
        meter.resize(200, 12);
        meter.show();
    }

    // Shows one chunk of 16-bit stereo frames that all hold sample.
    void show(int sample) {
        // showData gets a bare pointer with no length, so the buffer must cover bytesPerShow().
        // Taking the frame count from samples() at each call keeps it large enough after a test
        // calls setSamples.
        const std::vector<uint8_t> data = stereoFrames(meter.samples(), sample);
        meter.showData(data.data());
    }

    MMLevel meter;
};

struct FormatCase {
    std::string name;
    uint16_t formatTag;
    uint16_t bits;
    uint16_t channels;
    uint32_t rate;
    bool valid;
    MMBits bitLength; // expected afterwards; an invalid record keeps 8-bit mono
    MMMode mode;
    int bytesPerShow;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// message in place of the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// LevelTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class LevelFormatTest : public LevelTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LevelFormatTest, TakesValidPcmAndRefusesTheRest) {
    const FormatCase& c = GetParam();
    // Starting from 8-bit mono, which no refused row asks for in full, makes a partly applied
    // format visible: a refused record must leave 50 samples of 1 byte, 50 bytes in all.
    meter.setBitLength(b8Bit);
    meter.setMode(mMono);
    WaveFormatEx format = pcmFormat(c.bits, c.channels, c.rate);
    format.wFormatTag = c.formatTag;

    if (c.valid) {
        meter.setPCMFormat(&format);
    } else {
        try {
            meter.setPCMFormat(&format);
            // Reached only if nothing was thrown; FAIL() also leaves the test function at once.
            // The explicit try block is there so that the message can be compared as well as the
            // type.
            FAIL() << "no error";
        } catch (const EMMLevelError& error) {
            EXPECT_STREQ(error.what(), "Invalid WaveFormat");
        }
    }
    EXPECT_EQ(meter.bitLength(), c.bitLength);
    EXPECT_EQ(meter.mode(), c.mode);
    EXPECT_EQ(meter.bytesPerShow(), c.bytesPerShow);
}

// The rates 4000 and 100000 are the accepted ends of the range, with 3999 and 100001 just outside.
// Bytes per show are samples times bytes per sample times channels, so 16-bit stereo gives 50 * 2
// * 2 = 200. The rows with a float or ADPCM tag have otherwise valid fields, so the tag alone must
// cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Formats, LevelFormatTest,
    ::testing::Values(FormatCase{"Pcm8Mono8000", WAVE_FORMAT_PCM, 8, 1, 8000, true, b8Bit, mMono, 50},
                      FormatCase{"Pcm8Stereo11025", WAVE_FORMAT_PCM, 8, 2, 11025, true, b8Bit, mStereo, 100},
                      FormatCase{"Pcm16Mono22050", WAVE_FORMAT_PCM, 16, 1, 22050, true, b16Bit, mMono, 100},
                      FormatCase{"Pcm16Stereo44100", WAVE_FORMAT_PCM, 16, 2, 44100, true, b16Bit, mStereo,
                                 200},
                      FormatCase{"LowestRate", WAVE_FORMAT_PCM, 16, 2, 4000, true, b16Bit, mStereo, 200},
                      FormatCase{"HighestRate", WAVE_FORMAT_PCM, 8, 1, 100000, true, b8Bit, mMono, 50},
                      FormatCase{"RateTooLow", WAVE_FORMAT_PCM, 16, 2, 3999, false, b8Bit, mMono, 50},
                      FormatCase{"RateTooHigh", WAVE_FORMAT_PCM, 16, 2, 100001, false, b8Bit, mMono, 50},
                      FormatCase{"Bits24", WAVE_FORMAT_PCM, 24, 2, 44100, false, b8Bit, mMono, 50},
                      FormatCase{"Bits12", WAVE_FORMAT_PCM, 12, 1, 44100, false, b8Bit, mMono, 50},
                      FormatCase{"NoChannels", WAVE_FORMAT_PCM, 16, 0, 44100, false, b8Bit, mMono, 50},
                      FormatCase{"ThreeChannels", WAVE_FORMAT_PCM, 16, 3, 44100, false, b8Bit, mMono, 50},
                      FormatCase{"Float", WAVE_FORMAT_IEEE_FLOAT, 16, 2, 44100, false, b8Bit, mMono, 50},
                      FormatCase{"Adpcm", WAVE_FORMAT_ADPCM, 16, 2, 44100, false, b8Bit, mMono, 50}),
    [](const auto& info) { return info.param.name; });

TEST_F(LevelTest, RefusesNoFormatAtAll) {
    EXPECT_THROW(meter.setPCMFormat(nullptr), EMMLevelError);
}

TEST_F(LevelTest, SamplesBelowOneAreStoredAsOneAndBytesPerShowFollows) {
    meter.setBitLength(b16Bit);
    meter.setMode(mStereo);
    EXPECT_EQ(meter.samples(), 50);
    EXPECT_EQ(meter.bytesPerShow(), 200);
    meter.setSamples(0);
    EXPECT_EQ(meter.samples(), 1);
    EXPECT_EQ(meter.bytesPerShow(), 4);
    meter.setSamples(-7);
    EXPECT_EQ(meter.samples(), 1);
    meter.setSamples(INT32_MAX);
    // The sample count is cut so that the byte count still fits an int in whole 4-byte frames:
    // INT32_MAX / 4 is 536870911, and times 4 that is 2147483644.
    EXPECT_EQ(meter.bytesPerShow(), INT32_MAX / 4 * 4);
    meter.setSamples(33);
    // The 33 samples stay as they are while the frame shrinks: 33 * 2 = 66 bytes in 16-bit mono,
    // then 33 in 8-bit mono.
    meter.setMode(mMono);
    EXPECT_EQ(meter.bytesPerShow(), 66);
    meter.setBitLength(b8Bit);
    EXPECT_EQ(meter.bytesPerShow(), 33);
}

struct PeakCase {
    std::string name;
    MMBits bitLength;
    MMMode mode;
    MMChannel channel;
    int frames;                // Samples of the meter
    std::vector<uint8_t> data; // may hold more than frames
    int peak;
};

void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelPeakTest : public LevelTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(LevelPeakTest, FindsThePeakOfItsChannel) {
    const PeakCase& c = GetParam();
    meter.setBitLength(c.bitLength);
    meter.setMode(c.mode);
    meter.setChannel(c.channel);
    // All settings come before showData, since they decide how many bytes are read and how they
    // are split into samples.
    meter.setSamples(c.frames);
    meter.showData(c.data.data());
    EXPECT_EQ(meter.lastPeak(), c.peak);
}

// Peaks are on the 16-bit scale. An 8-bit sample is centred on 128 and multiplied by 256: 200
// gives 72 * 256 = 18432, and 0 gives 32768, which is why a peak can exceed the largest positive
// 16-bit sample. For both channels the mean is taken before the magnitude, so 20000 and -20000
// cancel to 0, and -3 with 0 gives -1 and a peak of 1. In Stereo8Both, 0 and 255 become -32768 and
// 32512, whose mean is -128.
INSTANTIATE_TEST_SUITE_P(
    Peaks, LevelPeakTest,
    ::testing::Values(
        PeakCase{"Mono16", b16Bit, mMono, chBoth, 3, bytes16({100, -2000, 300}), 2000},
        PeakCase{"Mono16IgnoresChannel", b16Bit, mMono, chRight, 3, bytes16({100, -2000, 300}), 2000},
        PeakCase{"Mono16MostNegative", b16Bit, mMono, chLeft, 2, bytes16({5, -32768}), 32768},
        PeakCase{"Mono16OnlyItsFrames", b16Bit, mMono, chBoth, 2, bytes16({10, -20, 30000}), 20},
        PeakCase{"Stereo16Left", b16Bit, mStereo, chLeft, 2, bytes16({100, 9000, -500, 0}), 500},
        PeakCase{"Stereo16Right", b16Bit, mStereo, chRight, 2, bytes16({100, 9000, -500, 0}), 9000},
        PeakCase{"Stereo16BothIsTheMean", b16Bit, mStereo, chBoth, 2, bytes16({1000, 3000, -3001, 0}), 2000},
        PeakCase{"Stereo16BothTruncatesTowardZero", b16Bit, mStereo, chBoth, 1, bytes16({-3, 0}), 1},
        PeakCase{"Stereo16BothCancels", b16Bit, mStereo, chBoth, 1, bytes16({20000, -20000}), 0},
        PeakCase{"Mono8", b8Bit, mMono, chBoth, 3, {128, 100, 200}, 18432},
        PeakCase{"Mono8Silence", b8Bit, mMono, chBoth, 2, {128, 128}, 0},
        PeakCase{"Mono8Lowest", b8Bit, mMono, chBoth, 1, {0}, 32768},
        PeakCase{"Mono8Highest", b8Bit, mMono, chBoth, 1, {255}, 32512},
        PeakCase{"Stereo8Left", b8Bit, mStereo, chLeft, 2, {128, 250, 60, 128}, 17408},
        PeakCase{"Stereo8Right", b8Bit, mStereo, chRight, 2, {128, 250, 60, 128}, 31232},
        PeakCase{"Stereo8Both", b8Bit, mStereo, chBoth, 1, {0, 255}, 128}),
    [](const auto& info) { return info.param.name; });

TEST_F(LevelTest, OverflowFiresOncePerOverflowingShowBeforeTheDisplayMoves) {
    int calls = 0;
    meter.OnPcmOverflow = [&](MMLevel& sender) {
        ++calls;
        EXPECT_EQ(&sender, &meter);
        // The handler must run before the new peak is applied, so it still sees the empty bar.
        // This holds for the second overflow only because the display is reset before it.
        EXPECT_EQ(sender.barLevel(), 0.0);
        EXPECT_EQ(sender.peakLevel(), 0.0);
    };
    show(32767); // every frame at full scale, one call
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(meter.barLevel(), 1.0);

    meter.resetDisplay();
    show(-32768);
    EXPECT_EQ(calls, 2);

    meter.resetDisplay();
    // 32766 and -32767 + 1, which is -32766, lie just inside full scale on either side, so neither
    // may raise the call count.
    show(32766);
    show(-32767 + 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(LevelTest, OverflowLooksAtTheMetersOwnChannelAndBits) {
    int calls = 0;
    meter.OnPcmOverflow = [&](MMLevel&) { ++calls; };
    meter.setChannel(chLeft);
    meter.setSamples(1);
    // One stereo frame with a silent left and a full-scale right sample: a meter set to the left
    // channel must not report it.
    const std::vector<uint8_t> rightOnly = bytes16({0, 32767});
    meter.showData(rightOnly.data());
    EXPECT_EQ(calls, 0);

    meter.setBitLength(b8Bit);
    meter.setMode(mMono);
    // One sample of 8-bit mono is one byte, so a pointer to a single variable is a complete chunk.
    // 255 scales to 32512, short of full scale, while 0 scales to -32768 and overflows.
    const uint8_t highest = 255;
    const uint8_t lowest = 0;
    meter.showData(&highest);
    EXPECT_EQ(calls, 0);
    meter.showData(&lowest);
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelTest, OverflowWithoutHandlerStillShows) {
    show(32767);
    EXPECT_EQ(meter.barLevel(), 1.0);
}

TEST_F(LevelTest, HiddenOrDisabledMeterIgnoresData) {
    int calls = 0;
    meter.OnPcmOverflow = [&](MMLevel&) { ++calls; };

    meter.hide();
    show(32767);
    meter.show();
    meter.setEnabled(false);
    show(32767);

    // The child is never hidden itself; it is invisible because its parent was never shown, and
    // that must count as hidden too.
    QWidget hiddenParent;
    MMLevel child(&hiddenParent);
    child.OnPcmOverflow = meter.OnPcmOverflow;
    const std::vector<uint8_t> data = stereoFrames(child.samples(), 32767);
    child.showData(data.data());

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(meter.lastPeak(), 0);
    EXPECT_EQ(meter.barLevel(), 0.0);
    EXPECT_EQ(child.barLevel(), 0.0);

    // Once enabled again the meter takes data as usual, which shows that the checks above did not
    // pass because it had stopped working.
    meter.setEnabled(true);
    show(1000);
    EXPECT_EQ(meter.lastPeak(), 1000);
}

TEST_F(LevelTest, ResetDisplayClearsLevelAndPeak) {
    // Step-up decay leaves the bar part of the way up after one silent show, so the reset happens
    // during a fall and has some level to clear.
    meter.setDecayMode(dmStepUp);
    show(20000);
    show(0);
    ASSERT_GT(meter.barLevel(), 0.0);
    ASSERT_GT(meter.peakLevel(), 0.0);
    meter.resetDisplay();
    EXPECT_EQ(meter.lastPeak(), 0);
    EXPECT_EQ(meter.barLevel(), 0.0);
    EXPECT_EQ(meter.peakLevel(), 0.0);
    // What falls back after a reset starts from nothing: silence keeps it empty.
    show(0);
    EXPECT_EQ(meter.barLevel(), 0.0);
    EXPECT_EQ(meter.peakLevel(), 0.0);
}

struct StepUpCase {
    std::string name;
    uint32_t rate;
    int samples;
    int decay; // percent of the bar per tenth of a second
};

void PrintTo(const StepUpCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelStepUpTest : public LevelTest, public ::testing::WithParamInterface<StepUpCase> {};

TEST_P(LevelStepUpTest, FallsBackStepByStepOverSilentShows) {
    const StepUpCase& c = GetParam();
    const WaveFormatEx format = pcmFormat(16, 2, c.rate);
    meter.setPCMFormat(&format);
    meter.setSamples(c.samples);
    meter.setDecayMode(dmStepUp);
    meter.setDecay(c.decay);
    show(32767);
    ASSERT_EQ(meter.barLevel(), 1.0);

    // The whole bar falls in 100 / decay tenths of a second of shown sound.
    const double showSeconds = static_cast<double>(c.samples) / c.rate;
    // For the Cd case one show lasts 50 / 44100 s and the whole bar takes 100 / 7 tenths, about
    // 1.43 s, which makes 1260 shows. LongShows has 0.02 s per show and 1 s for the bar, so 50
    // shows.
    const int expectedShows = static_cast<int>(std::ceil(0.1 * 100 / c.decay / showSeconds));
    double before = meter.barLevel();
    double firstStep = 0;
    int shows = 0;
    // The upper bound on shows ends the loop if the bar should ever stop falling.
    while (meter.barLevel() > 0 && shows < 100000) {
        show(0);
        ++shows;
        const double step = before - meter.barLevel();
        if (shows == 1) {
            firstStep = step;
        } else if (meter.barLevel() > 0) {
            // Steps are compared only while the bar is above zero, because the last one may be cut
            // short at the bottom.
            ASSERT_NEAR(step, firstStep, 1e-9) << "show " << shows;
        }
        ASSERT_GT(step, 0.0) << "show " << shows;
        before = meter.barLevel();
    }
    // One show of slack covers rounding, both in the ceil above and in the sum of many small
    // steps.
    EXPECT_NEAR(shows, expectedShows, 1);
}

INSTANTIATE_TEST_SUITE_P(StepUp, LevelStepUpTest,
                         ::testing::Values(StepUpCase{"Cd", 44100, 50, 7}, StepUpCase{"Phone", 8000, 50, 7},
                                           StepUpCase{"FastFall", 44100, 50, 40},
                                           StepUpCase{"LongShows", 22050, 441, 10}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LevelTest, LouderShowLiftsTheBarAtOnceInStepUp) {
    meter.setDecayMode(dmStepUp);
    show(1000);
    const double low = meter.barLevel();
    show(20000);
    EXPECT_GT(meter.barLevel(), low);
    // The bar jumps to the new peak with no rise time, so it meets the peak marker exactly.
    EXPECT_EQ(meter.barLevel(), meter.peakLevel());
}

// Without decay the bar keeps nothing from the show before, which is why other tests use this mode
// to set an exact level with a single show.
TEST_F(LevelTest, NoDecayFollowsEveryShow) {
    meter.setDecayMode(dmNone);
    show(32767);
    show(0);
    EXPECT_EQ(meter.barLevel(), 0.0);
}

struct QuarterDbCase {
    std::string name;
    int sensitivityDb;
};

void PrintTo(const QuarterDbCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelQuarterDbTest : public LevelTest, public ::testing::WithParamInterface<QuarterDbCase> {};

// Every magnitude against its level worked out with a logarithm: the bar is lit to the quarter dB at
// or below the peak's level, nothing below the bar's low end, all of it from full scale on.
TEST_P(LevelQuarterDbTest, APeakLightsTheBarToTheQuarterDbBelowItsLevel) {
    const int rangeDb = -GetParam().sensitivityDb;
    meter.setSensitivy(GetParam().sensitivityDb);
    meter.setDecayMode(dmNone);
    meter.setMode(mMono);
    meter.setSamples(1);
    // The bar is divided into quarter dB, so a sensitivity of -27 gives 108 steps. A peak of 16384
    // lies 6.02 dB below full scale, at 83.9 quarters, and so lights 83 of the 108.
    const int steps = 4 * rangeDb;
    for (int peak = 0; peak <= 32768; ++peak) {
        // A 16-bit sample reaches the magnitude 32768 only as -32768, so that last peak is fed as
        // a negative number.
        const std::vector<uint8_t> frame = bytes16({peak == 32768 ? -32768 : peak});
        meter.showData(frame.data());
        // Zero is handled apart because its logarithm is minus infinity, which could not be
        // converted to an int below.
        const double quarters = peak == 0 ? 0 : 4 * (20 * std::log10(peak / 32767.0) + rangeDb);
        if (std::abs(quarters - std::round(quarters)) < 1e-6)
            continue; // on a step's threshold, where rounding decides
        // Peaks under the bar's low end give negative quarters and are raised to 0; 32768 lies a
        // little above full scale and is held to the top step.
        const int lit = std::clamp(static_cast<int>(std::floor(quarters)), 0, steps);
        ASSERT_EQ(meter.barLevel(), static_cast<double>(lit) / steps) << "peak " << peak;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, LevelQuarterDbTest,
                         ::testing::Values(QuarterDbCase{"OneDb", -1}, QuarterDbCase{"MainWindow", -27},
                                           QuarterDbCase{"Default", -40}, QuarterDbCase{"Widest", -120}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LevelTest, ExponentialDecayLosesAShareEveryTenth) {
    meter.setDecayMode(dmExponential);
    // Ten shows of a hundredth of a second make one tenth, over which the bar loses 10 percent of
    // what is left: 1.0 falls to 0.9, then to 0.81 and not to 0.8 as it would with equal steps.
    meter.setDecay(10);
    meter.setSamples(441); // a hundredth of a second at 44100 Hz
    show(32767);
    for (int i = 0; i < 10; ++i)
        show(0);
    EXPECT_NEAR(meter.barLevel(), 0.9, 1e-9);
    for (int i = 0; i < 10; ++i)
        show(0);
    EXPECT_NEAR(meter.barLevel(), 0.81, 1e-9);
}

TEST_F(LevelTest, UniformDecayAlsoRisesAtItsSpeed) {
    meter.setDecayMode(dmUniform);
    // Ten percent per tenth of a second is 0.01 of the bar per show, both up and down: 0.01 after
    // the first loud show, full after 100, and 0.99 after one silent show. The peak marker is not
    // slowed and reaches the top at once.
    meter.setDecay(10);
    meter.setSamples(441);
    show(32767);
    EXPECT_NEAR(meter.barLevel(), 0.01, 1e-9);
    EXPECT_EQ(meter.peakLevel(), 1.0);
    for (int i = 0; i < 99; ++i)
        show(32767);
    EXPECT_NEAR(meter.barLevel(), 1.0, 1e-9);
    show(0);
    EXPECT_NEAR(meter.barLevel(), 0.99, 1e-9);
}

TEST_F(LevelTest, PeakHoldsForPeakDelayThenFallsAtPeakSpeed) {
    meter.setDecayMode(dmNone);
    meter.setSamples(441);
    meter.setPeakDelay(3);  // 0.3 s
    meter.setPeakSpeed(25); // a quarter of the bar per tenth
    show(32767);
    // The hold of 0.3 s is 30 shows of 0.01 s, and the marker may not move during any of them.
    for (int i = 0; i < 30; ++i) {
        show(0);
        ASSERT_EQ(meter.peakLevel(), 1.0) << "show " << i;
    }
    for (int i = 0; i < 10; ++i)
        show(0);
    // A quarter of the bar per tenth is 0.025 per show, so ten shows bring the marker to 0.75; the
    // tolerance is less than half of one show's fall.
    EXPECT_NEAR(meter.peakLevel(), 0.75, 0.011);
    // The remaining 0.75 needs 30 shows, so 40 are enough to reach the bottom, where the marker
    // must stop at exactly zero.
    for (int i = 0; i < 40; ++i)
        show(0);
    EXPECT_EQ(meter.peakLevel(), 0.0);
}

TEST_F(LevelTest, ALouderPeakRestartsTheHold) {
    meter.setDecayMode(dmNone);
    meter.setSamples(441);
    meter.setPeakDelay(2);
    show(3000);
    // The hold is 20 shows, and 15 of them pass before the louder peak. The 19 that follow stay
    // inside a new hold but run well past the end of the first, so the marker would have fallen if
    // the hold had not restarted.
    for (int i = 0; i < 15; ++i)
        show(0);
    show(6000);
    const double peak = meter.peakLevel();
    for (int i = 0; i < 19; ++i)
        show(0);
    EXPECT_EQ(meter.peakLevel(), peak);
}

// Pixels of a colour along the middle of a meter, between two shares of its bar (from the first spot
// to the last, lit or not) counted from its low end.
int countColour(const QImage& image, bool horizontal, double fromShare, double toShare, QRgb colour) {
    const std::vector<QRgb> line = middleLine(image, horizontal);
    const QRgb black = qRgb(0, 0, 0);
    const auto first = std::find_if(line.begin(), line.end(), [&](QRgb pixel) { return pixel != black; });
    const auto last = std::find_if(line.rbegin(), line.rend(), [&](QRgb pixel) { return pixel != black; });
    // A line that is black throughout has no bar to measure, so it holds none of the colour.
    if (first == line.end())
        return 0;
    const auto barStart = static_cast<int>(first - line.begin());
    // line.rend() - last is the index just past the last pixel that is not black. With such pixels
    // from index 2 to 7, that is 8, and the bar length is 8 - 2 = 6.
    const int barLength = static_cast<int>(line.rend() - last) - barStart;
    int count = 0;
    for (int a = barStart + static_cast<int>(fromShare * barLength);
         a < barStart + static_cast<int>(toShare * barLength); ++a)
        count += line[static_cast<std::size_t>(a)] == colour;
    return count;
}

struct RenderCase {
    std::string name;
    int width;
    int height;
    double dpr;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelRenderTest : public LevelTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(LevelRenderTest, LightsTheSpotsUpToTheLevel) {
    const RenderCase& c = GetParam();
    const bool horizontal = c.width >= c.height;
    meter.resize(c.width, c.height);
    meter.setSensitivy(-27);
    meter.setDecayMode(dmNone);
    // One blue for all three inactive colours lets a single count find unlit spots wherever they
    // lie along the bar.
    meter.setInactive1Color(Qt::blue);
    meter.setInactive2Color(Qt::blue);
    meter.setInactive3Color(Qt::blue);
    const QRgb lit = meter.bar1Color().rgb();
    const QRgb unlit = QColor(Qt::blue).rgb();

    show(magnitudeFor(0.5, 27));
    QImage image = renderAt(meter, c.dpr);
    // The level is half the bar, and both ranges stay 0.05 away from it and from the ends, so the
    // spot at the threshold cannot upset the counts.
    EXPECT_GT(countColour(image, horizontal, 0.05, 0.45, lit), 0);
    EXPECT_EQ(countColour(image, horizontal, 0.05, 0.45, unlit), 0);
    EXPECT_EQ(countColour(image, horizontal, 0.55, 0.95, lit), 0);
    EXPECT_GT(countColour(image, horizontal, 0.55, 0.95, unlit), 0);

    meter.resetDisplay();
    image = renderAt(meter, c.dpr);
    EXPECT_EQ(countColour(image, horizontal, 0.0, 1.0, lit), 0);
    EXPECT_GT(countColour(image, horizontal, 0.0, 1.0, unlit), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LevelRenderTest,
                         ::testing::Values(RenderCase{"Horizontal1x", 240, 12, 1},
                                           RenderCase{"Horizontal2x", 240, 12, 2},
                                           RenderCase{"Vertical1x", 14, 180, 1},
                                           RenderCase{"Vertical2x", 14, 180, 2},
                                           RenderCase{"WideFractional", 601, 20, 1.25}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LevelTest, PeakMarkerStaysLitAboveTheFallingBar) {
    meter.resize(300, 12);
    meter.setSensitivy(-27);
    meter.setNumPeaks(2);
    // The hold of 3 s far outlasts the half second of silence below, so the marker stays near 0.98
    // while the bar drops by 50 percent, to about 0.48.
    meter.setPeakDelay(30);
    meter.setDecayMode(dmStepUp);
    meter.setDecay(10);
    meter.setSamples(441);
    show(magnitudeFor(0.98, 27));
    for (int i = 0; i < 50; ++i) // half a second: the bar falls to about half
        show(0);
    const QImage image = renderAt(meter, 1);
    const QRgb red = meter.bar3Color().rgb();
    const QRgb yellow = meter.bar2Color().rgb();
    EXPECT_GT(countColour(image, true, 0.92, 1.0, red), 0);
    // The bar has left this stretch and the marker lies above it, so a lit colour here would mean
    // that the gap between them was filled in.
    EXPECT_EQ(countColour(image, true, 0.6, 0.9, yellow), 0);
    EXPECT_GT(countColour(image, true, 0.0, 0.4, meter.bar1Color().rgb()), 0);
}

struct AlignCase {
    std::string name;
    int width;
    double dpr;
    int spotSpace;
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelScaleAlignTest : public ::testing::TestWithParam<AlignCase> {};

// A scale beside a meter of the same length and sensitivity puts every tick into a seam between two
// spots (or into the margin at the ends), never across a spot.
TEST_P(LevelScaleAlignTest, TicksFallOnSpotBoundaries) {
    const AlignCase& c = GetParam();
    MMLevel meter;
    meter.resize(c.width, 12);
    meter.setSensitivy(-27);
    meter.setSpotSpace(c.spotSpace);
    meter.setDecayMode(dmNone);
    meter.show();
    const std::vector<uint8_t> full = stereoFrames(meter.samples(), 32767);
    // At full scale every spot is lit, so black in the meter's image can only be a seam or a
    // margin.
    meter.showData(full.data());

    MMLevelScale scale;
    scale.resize(c.width, 24);
    scale.setSensitivy(-27);
    scale.scale().setTickCount(7);
    scale.scale().setEnlargeEvery(5);
    scale.scale().setOrigin(soOuter);

    const QImage bar = renderAt(meter, c.dpr);
    const QImage marks = renderAt(scale, c.dpr);
    // Both images are read at the same column below, which makes sense, and stays within bounds,
    // only if their widths agree.
    ASSERT_EQ(bar.width(), marks.width());
    int ticks = 0;
    for (int x = 0; x < marks.width(); ++x) {
        if (qGray(marks.pixel(x, 0)) >= 128)
            continue;
        // This counts pixel columns and not marks: at a ratio of 1.5, lround gives 2, so the 28
        // marks must cover 56 columns.
        ++ticks;
        EXPECT_EQ(bar.pixel(x, bar.height() / 2), qRgb(0, 0, 0)) << "tick column " << x;
    }
    // 28 marks, 0 dB to -27 dB, each one device pixel per logical pixel wide.
    EXPECT_EQ(ticks, 28 * static_cast<int>(std::lround(c.dpr)));
}

INSTANTIATE_TEST_SUITE_P(Widths, LevelScaleAlignTest,
                         ::testing::Values(AlignCase{"Narrow", 150, 1, 0}, AlignCase{"Main", 300, 1, 0},
                                           AlignCase{"Odd", 333, 1, 0}, AlignCase{"Main2x", 300, 2, 0},
                                           AlignCase{"Odd2x", 333, 2, 1}, AlignCase{"Wide", 1000, 1, 2},
                                           AlignCase{"Fractional", 333, 1.5, 0}),
                         [](const auto& info) { return info.param.name; });

struct ScaleCase {
    std::string name;
    int width;
    int height;
    double dpr;
    MMScaleOrigin origin;
    bool connect;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelScaleRenderTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(LevelScaleRenderTest, DrawsTicksAndLabels) {
    const ScaleCase& c = GetParam();
    MMLevelScale scale;
    scale.resize(c.width, c.height);
    scale.scale().setOrigin(c.origin);
    scale.scale().setConnect(c.connect);
    const QImage image = renderAt(scale, c.dpr);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    // This asks only that something dark was drawn; where the ticks lie is checked by the
    // alignment test above.
    EXPECT_GT(ink, 0);
}

// The Tiny case, 3 by 3 pixels, makes the scale paint with almost no room, where it must still
// leave some ink.
INSTANTIATE_TEST_SUITE_P(Shapes, LevelScaleRenderTest,
                         ::testing::Values(ScaleCase{"Horizontal", 300, 22, 1, soOuter, false},
                                           ScaleCase{"HorizontalInner2x", 300, 22, 2, soInner, true},
                                           ScaleCase{"Vertical", 28, 200, 1, soOuter, true},
                                           ScaleCase{"Vertical2x", 28, 200, 2, soInner, false},
                                           ScaleCase{"Tiny", 3, 3, 1, soOuter, true}),
                         [](const auto& info) { return info.param.name; });

// Values out of range are moved to the nearest allowed one and not refused: at least 2 ticks, at
// least 1 for the enlarging interval and the size, and a sensitivity of at most -1, so that the
// range in dB is never empty.
TEST(LevelScaleTest, SettingsAreClamped) {
    MMLevelScale scale;
    scale.scale().setTickCount(1);
    EXPECT_EQ(scale.scale().tickCount(), 2);
    scale.scale().setEnlargeEvery(0);
    EXPECT_EQ(scale.scale().enlargeEvery(), 1);
    scale.scale().setSize(0);
    EXPECT_EQ(scale.scale().size(), 1);
    scale.setSensitivy(5);
    EXPECT_EQ(scale.sensitivy(), -1);
}

} // namespace
} // namespace cantrevo

#pragma once
// The level meter MMLevel, a segmented peak meter fed one chunk of PCM samples per showData call,
// and its dB scale MMLevelScale. Main thread only, like every widget; showData is made while the
// connector holds its lock, so the overflow handler must not wait for that connector.

#include "audio/audio_types.h"
#include "audio/utils.h"
#include "platform/wave_format.h"
#include "playback/connector_display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QColor>
#include <QImage>
#include <QWidget>

namespace cantrevo {

class EMMLevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A horizontal meter (wider than tall) runs from left to right, a vertical one from bottom to top.
// The bar covers Sensitivy dB .. 0 dB of full scale in equal dB steps, drawn as spots of one width
// whose boundaries fall on whole or half dB values where the length allows it; the pixels left over
// lie beyond the top spot. A peak's level is taken to the quarter dB below it.
//
// Enabled is the widget's own enabled state (setEnabled). The bar moves with the sound shown, not
// with a clock of its own: every show stands for Samples frames at the rate of the last format.
// The shows of one pass are painted together, when the caller says they are done.
class MMLevel : public QWidget, public MMConnectorDisplay {
    Q_OBJECT
public:
    using Handler = std::function<void(MMLevel& sender)>;

    explicit MMLevel(QWidget* parent = nullptr);
    ~MMLevel() override;

    // Unless the record is valid PCM (8 or 16 bits, 1 or 2 channels, 4000..100000 Hz) raises
    // EMMLevelError "Invalid WaveFormat" and keeps the format it had.
    void setPCMFormat(const WaveFormatEx* format) override;
    // Clears level, peak and fall-back and repaints the meter empty.
    void resetDisplay() override;
    // Shows the peak of the Samples frames at data (bytesPerShow bytes), while enabled and visible.
    void showData(const void* data) override;
    int bytesPerShow() const override { return bytesPerShow_; }
    // Repaints what the shows since the last call changed, if anything; a caller that shows several
    // chunks in one go calls it after them. Shows alone do not repaint the meter.
    void showsDone() override;

    MMChannel channel() const { return channel_; }
    void setChannel(MMChannel channel);
    MMBits bitLength() const { return bitLength_; }
    void setBitLength(MMBits bitLength);
    MMMode mode() const { return mode_; }
    void setMode(MMMode mode);
    // Frames one show takes in; values below 1 are stored as 1, above INT32_MAX / 4 as that.
    int samples() const { return samples_; }
    void setSamples(int samples);

    // Lit spots of the three zones: up to Point1, up to Point2, and above.
    QColor bar1Color() const { return barColors_[0]; }
    void setBar1Color(const QColor& color) { repaintWith(barColors_[0], color); }
    QColor bar2Color() const { return barColors_[1]; }
    void setBar2Color(const QColor& color) { repaintWith(barColors_[1], color); }
    QColor bar3Color() const { return barColors_[2]; }
    void setBar3Color(const QColor& color) { repaintWith(barColors_[2], color); }
    // Spots that are not lit, zone by zone.
    QColor inactive1Color() const { return inactiveColors_[0]; }
    void setInactive1Color(const QColor& color) { repaintWith(inactiveColors_[0], color); }
    QColor inactive2Color() const { return inactiveColors_[1]; }
    void setInactive2Color(const QColor& color) { repaintWith(inactiveColors_[1], color); }
    QColor inactive3Color() const { return inactiveColors_[2]; }
    void setInactive3Color(const QColor& color) { repaintWith(inactiveColors_[2], color); }
    // Pixels between two spots beyond the thin seam that always parts them (0..16).
    int spotSpace() const { return spotSpace_; }
    void setSpotSpace(int spotSpacePx) { relayWith(spotSpace_, IntClamp(spotSpacePx, 0, 16)); }
    // Where zone 1 and zone 2 end, in percent of the bar's length (0..100).
    int point1() const { return point1_; }
    void setPoint1(int percent) { repaintWith(point1_, IntClamp(percent, 0, 100)); }
    int point2() const { return point2_; }
    void setPoint2(int percent) { repaintWith(point2_, IntClamp(percent, 0, 100)); }
    // The level at the low end of the bar in dB (-120..-1; the top is 0 dB).
    int sensitivy() const { return sensitivityDb_; }
    void setSensitivy(int db);
    // Spots of the peak-hold marker (0..8; 0 shows no peak).
    int numPeaks() const { return numPeaks_; }
    void setNumPeaks(int spots) { repaintWith(numPeaks_, IntClamp(spots, 0, 8)); }
    // How long the peak holds, in tenths of a second (0..600).
    int peakDelay() const { return peakDelay_; }
    void setPeakDelay(int tenthsOfSecond);
    // How fast the peak falls after its hold, in percent of the bar's length per tenth of a second
    // (1..100).
    int peakSpeed() const { return peakSpeed_; }
    void setPeakSpeed(int percentPerTenth);
    MMDecayMode decayMode() const { return decayMode_; }
    void setDecayMode(MMDecayMode mode);
    // Fall-back speed in percent of the bar's length per tenth of a second (1..100); for
    // dmExponential the share of the level lost per tenth of a second, for dmUniform also the speed
    // at which the bar rises.
    int decay() const { return decay_; }
    void setDecay(int percentPerTenth);

    // A show whose peak reaches full scale (32767 or more) calls it before the display moves.
    Handler OnPcmOverflow;

    // The peak magnitude of the last show (0..32768) and the bar and peak-marker heights as shares
    // of the bar's length (0..1).
    int lastPeak() const { return lastPeak_; }
    double barLevel() const { return barLevel_; }
    double peakLevel() const { return peakLevel_; }
    // On the meter as it is laid out on its screen: the spots, the spots the bar lights, and the
    // spots up to the top of the peak marker.
    int spotCount() const;
    int litSpots() const;
    int peakSpots() const;

    // The longest length along the bar, up to maxLength logical pixels, at which the spots fill the
    // track to its end on the meter's screen, so that a full bar lights its last pixel; maxLength
    // itself where no length a little shorter does. A scale of the same length and Sensitivy lays
    // its 0 dB mark at that end.
    int fittingLength(int maxLength) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using PeakReader = int (*)(const uint8_t* data, int frames);
    struct Layout;
    // What the meter lights, in spots: [0, bar) and [markerStart, peak).
    struct Look {
        int bar = 0;
        int markerStart = 0;
        int peak = 0;
        bool operator==(const Look&) const = default;
    };

    void formatChanged();
    void timingChanged();
    void advance(double target);
    Look lookOn(int spots) const;
    // The spots as laid out on the meter's own screen, worked out again only after a resize, a
    // change of screen or of the settings that place them.
    const Layout& screenLayout() const;
    QImage strip(const Layout& layout, bool lit) const;
    Look paintFrom(QPainter& painter, const Layout& layout, const QImage& lit, const QImage& unlit) const;
    template <typename T>
    void repaintWith(T& field, const T& value) {
        field = value;
        stripsValid_ = false;
        update();
    }
    template <typename T>
    void relayWith(T& field, const T& value) {
        field = value;
        layoutValid_ = false;
        stripsValid_ = false;
        update();
    }

    MMChannel channel_ = chBoth;
    MMBits bitLength_ = b16Bit;
    MMMode mode_ = mStereo;
    int samples_ = 50;
    int samplesPerSec_ = 44100;
    int bytesPerShow_ = 0;
    PeakReader readPeak_ = nullptr;

    QColor barColors_[3];
    QColor inactiveColors_[3];
    int spotSpace_ = 1;
    int point1_ = 75;
    int point2_ = 90;
    int sensitivityDb_ = -40;
    int numPeaks_ = 1;
    int peakDelay_ = 15;
    int peakSpeed_ = 20;
    MMDecayMode decayMode_ = dmStepUp;
    int decay_ = 5;

    // Per show, derived from Samples and the rate: the time it stands for and what the bar and the
    // peak may fall in that time.
    int64_t showUs_ = 0;
    double barFallPerShow_ = 0;
    double barFactorPerShow_ = 0;
    double peakFallPerShow_ = 0;

    // The peak at which each quarter dB step of the bar begins, from its low end.
    std::vector<int> stepPeaks_;
    int lastPeak_ = 0;
    double barLevel_ = 0;
    double peakLevel_ = 0;
    int64_t peakHoldLeftUs_ = 0;

    // Cached for the screen: the layout, the meter drawn all lit and all unlit, and the look last
    // painted there.
    mutable std::unique_ptr<Layout> layout_;
    mutable bool layoutValid_ = false;
    QImage litStrip_;
    QImage unlitStrip_;
    mutable bool stripsValid_ = false;
    Look paintedLook_;
};

enum MMScaleOrigin : uint8_t { soInner, soOuter };

// The tick settings of a scale; every change repaints the scale that owns them.
class MMScale {
public:
    explicit MMScale(std::function<void()> changed) : changed_(std::move(changed)) {}

    // Labelled marks the scale aims at from end to end (2..50); the dB step between them is the
    // round value nearest to that.
    int tickCount() const { return tickCount_; }
    void setTickCount(int count);
    // Every n-th tick is a long, labelled one; the ticks between divide the step evenly (1..20).
    int enlargeEvery() const { return enlargeEvery_; }
    void setEnlargeEvery(int n);
    // Length of the long ticks in pixels; the others are half as long (1..64).
    int size() const { return sizePx_; }
    void setSize(int sizePx);
    // soOuter: ticks stand on the two long edges, facing meters on either side, and point to the
    // labels between them; soInner: they stand beside the labels and point out to the edges.
    MMScaleOrigin origin() const { return origin_; }
    void setOrigin(MMScaleOrigin origin);
    // Joins the feet of the ticks with a line.
    bool connect() const { return connect_; }
    void setConnect(bool connect);

private:
    void set(int& field, int value);

    std::function<void()> changed_;
    int tickCount_ = 9;
    int enlargeEvery_ = 5;
    int sizePx_ = 6;
    MMScaleOrigin origin_ = soOuter;
    bool connect_ = false;
};

// The dB marks for a pair of meters of the same Sensitivy and length: laid beside them, its
// ticks fall on the meters' spot boundaries. Horizontal when wider than tall, like the meters.
class MMLevelScale : public QWidget {
    Q_OBJECT
public:
    explicit MMLevelScale(QWidget* parent = nullptr);

    MMScale& scale() { return scale_; }
    const MMScale& scale() const { return scale_; }
    int sensitivy() const { return sensitivityDb_; }
    void setSensitivy(int db);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MMScale scale_;
    int sensitivityDb_ = -40;
};

} // namespace cantrevo

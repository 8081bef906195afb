#pragma once
// The level meter MMLevel, a segmented peak meter fed one chunk of PCM samples per ShowData call,
// and its dB scale MMLevelScale. Main thread only, like every widget; ShowData is made while the
// connector holds its lock, so the overflow handler must not wait for that connector.

#include "audio/audio_types.h"
#include "audio/utils.h"
#include "platform/wave_format.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

#include <QColor>
#include <QWidget>

namespace cantrevo {

class EMMLevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A horizontal meter (wider than tall) runs from left to right, a vertical one from bottom to top.
// The bar covers Sensitivy dB .. 0 dB of full scale in equal dB steps, drawn as spots whose
// boundaries fall on whole or half dB values where the length allows it.
//
// Enabled is the widget's own enabled state (setEnabled). The bar moves with the sound shown, not
// with a clock of its own: every show stands for Samples frames at the rate of the last format.
class MMLevel : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(MMLevel& sender)>;

    explicit MMLevel(QWidget* parent = nullptr);

    // Unless the record is valid PCM (8 or 16 bits, 1 or 2 channels, 4000..100000 Hz) raises
    // EMMLevelError "Invalid WaveFormat" and keeps the format it had.
    void SetPCMFormat(const WaveFormatEx* format);
    // Clears level, peak and fall-back and repaints the meter empty.
    void ResetDisplay();
    // Shows the peak of the Samples frames at data (BytesPerShow bytes), while enabled and visible.
    void ShowData(const void* data);
    int BytesPerShow() const { return bytesPerShow_; }

    MMChannel Channel() const { return channel_; }
    void SetChannel(MMChannel channel);
    MMBits BitLength() const { return bitLength_; }
    void SetBitLength(MMBits bitLength);
    MMMode Mode() const { return mode_; }
    void SetMode(MMMode mode);
    // Frames one show takes in; values below 1 are stored as 1, above INT32_MAX / 4 as that.
    int Samples() const { return samples_; }
    void SetSamples(int samples);

    // Lit spots of the three zones: up to Point1, up to Point2, and above.
    QColor Bar1Color() const { return barColors_[0]; }
    void SetBar1Color(const QColor& color) { repaintWith(barColors_[0], color); }
    QColor Bar2Color() const { return barColors_[1]; }
    void SetBar2Color(const QColor& color) { repaintWith(barColors_[1], color); }
    QColor Bar3Color() const { return barColors_[2]; }
    void SetBar3Color(const QColor& color) { repaintWith(barColors_[2], color); }
    // Spots that are not lit, zone by zone.
    QColor Inactive1Color() const { return inactiveColors_[0]; }
    void SetInactive1Color(const QColor& color) { repaintWith(inactiveColors_[0], color); }
    QColor Inactive2Color() const { return inactiveColors_[1]; }
    void SetInactive2Color(const QColor& color) { repaintWith(inactiveColors_[1], color); }
    QColor Inactive3Color() const { return inactiveColors_[2]; }
    void SetInactive3Color(const QColor& color) { repaintWith(inactiveColors_[2], color); }
    // Pixels between two spots beyond the thin seam that always parts them (0..16).
    int SpotSpace() const { return spotSpace_; }
    void SetSpotSpace(int spotSpacePx) { repaintWith(spotSpace_, IntClamp(spotSpacePx, 0, 16)); }
    // Where zone 1 and zone 2 end, in percent of the bar's length (0..100).
    int Point1() const { return point1_; }
    void SetPoint1(int percent) { repaintWith(point1_, IntClamp(percent, 0, 100)); }
    int Point2() const { return point2_; }
    void SetPoint2(int percent) { repaintWith(point2_, IntClamp(percent, 0, 100)); }
    // The level at the low end of the bar in dB (-120..-1; the top is 0 dB).
    int Sensitivy() const { return sensitivityDb_; }
    void SetSensitivy(int db) { repaintWith(sensitivityDb_, IntClamp(db, -120, -1)); }
    // Spots of the peak-hold marker (0..8; 0 shows no peak).
    int NumPeaks() const { return numPeaks_; }
    void SetNumPeaks(int spots) { repaintWith(numPeaks_, IntClamp(spots, 0, 8)); }
    // How long the peak holds, in tenths of a second (0..600).
    int PeakDelay() const { return peakDelay_; }
    void SetPeakDelay(int tenthsOfSecond);
    // How fast the peak falls after its hold, in percent of the bar's length per tenth of a second
    // (1..100).
    int PeakSpeed() const { return peakSpeed_; }
    void SetPeakSpeed(int percentPerTenth);
    MMDecayMode DecayMode() const { return decayMode_; }
    void SetDecayMode(MMDecayMode mode);
    // Fall-back speed in percent of the bar's length per tenth of a second (1..100); for
    // dmExponential the share of the level lost per tenth of a second, for dmUniform also the speed
    // at which the bar rises.
    int Decay() const { return decay_; }
    void SetDecay(int percentPerTenth);

    // A show whose peak reaches full scale (32767 or more) calls it before the display moves.
    Handler OnPcmOverflow;

    // The peak magnitude of the last show (0..32768) and the bar and peak-marker heights as shares
    // of the bar's length (0..1).
    int lastPeak() const { return lastPeak_; }
    double barLevel() const { return barLevel_; }
    double peakLevel() const { return peakLevel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using PeakReader = int (*)(const uint8_t* data, int frames);

    void formatChanged();
    void timingChanged();
    // Repaints when the spots that the bar or the peak light differ from those last painted.
    void updateIfMoved();
    void advance(double target);
    template <typename T>
    void repaintWith(T& field, const T& value) {
        field = value;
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

    int lastPeak_ = 0;
    double barLevel_ = 0;
    double peakLevel_ = 0;
    int64_t peakHoldLeftUs_ = 0;
    int paintedBarSpots_ = 0;
    int paintedPeakSpots_ = 0;
};

enum MMScaleOrigin : uint8_t { soInner, soOuter };

// The tick settings of a scale; every change repaints the scale that owns them.
class MMScale {
public:
    explicit MMScale(std::function<void()> changed) : changed_(std::move(changed)) {}

    // Labelled marks the scale aims at from end to end (2..50); the dB step between them is the
    // round value nearest to that.
    int TickCount() const { return tickCount_; }
    void SetTickCount(int count);
    // Every n-th tick is a long, labelled one; the ticks between divide the step evenly (1..20).
    int EnlargeEvery() const { return enlargeEvery_; }
    void SetEnlargeEvery(int n);
    // Length of the long ticks in pixels; the others are half as long (1..64).
    int Size() const { return sizePx_; }
    void SetSize(int sizePx);
    // soOuter: ticks stand on the two long edges, facing meters on either side, and point to the
    // labels between them; soInner: they stand beside the labels and point out to the edges.
    MMScaleOrigin Origin() const { return origin_; }
    void SetOrigin(MMScaleOrigin origin);
    // Joins the feet of the ticks with a line.
    bool Connect() const { return connect_; }
    void SetConnect(bool connect);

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

    MMScale& Scale() { return scale_; }
    const MMScale& Scale() const { return scale_; }
    int Sensitivy() const { return sensitivityDb_; }
    void SetSensitivy(int db);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MMScale scale_;
    int sensitivityDb_ = -40;
};

} // namespace cantrevo

#include "widgets/level.h"

#include "audio/object.h"
#include "audio/pcm_sup.h"
#include "audio/utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>

namespace cantrevo {
namespace {

constexpr int fullScale = 32767;
constexpr double usPerTenth = 100000.0;

int sample8(const uint8_t* frame, std::size_t index) {
    return (frame[index] - 128) * 256;
}

int sample16(const uint8_t* frame, std::size_t index) {
    return static_cast<int16_t>(frame[2 * index] | frame[2 * index + 1] << 8);
}

// Which sample of a frame a meter reads: the first, the second, or the mean of both.
enum Pick { pickFirst, pickSecond, pickMean };

template <int (*Sample)(const uint8_t*, std::size_t), int BytesPerFrame, Pick Which>
int readPeak(const uint8_t* data, int frames) {
    int peak = 0;
    for (int frame = 0; frame < frames; ++frame, data += BytesPerFrame) {
        int value;
        if constexpr (Which == pickMean)
            value = (Sample(data, 0) + Sample(data, 1)) / 2;
        else
            value = Sample(data, Which == pickSecond ? 1 : 0);
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

// The share of the bar (0..1) that a peak magnitude lights on a bar of rangeDb dB.
double levelShare(int peak, int rangeDb) {
    if (peak <= 0)
        return 0;
    const double db = 20.0 * std::log10(peak / static_cast<double>(fullScale));
    return std::clamp(1.0 + db / rangeDb, 0.0, 1.0);
}

int devicePx(double dip, double dpr) {
    return std::max(1, static_cast<int>(std::lround(dip * dpr)));
}

// Where meters and scale lay their marks, in device pixels: along the bar from its low end, and
// across it. The track leaves a margin at each end; a share num/den up the bar lies at
// margin + alongPx (num, den) from the low end, rounded the same way by the meter and the scale so
// that equal shares meet on the same pixel.
struct Track {
    double dpr;
    bool horizontal;
    int alongPx;  // whole length of the widget along the bar
    int acrossPx; // whole thickness of the widget
    int marginPx;
    int lengthPx; // of the track between the margins

    Track(QSize size, double dpr)
        : dpr(dpr), horizontal(size.width() >= size.height()),
          alongPx(static_cast<int>(std::lround((horizontal ? size.width() : size.height()) * dpr))),
          acrossPx(static_cast<int>(std::lround((horizontal ? size.height() : size.width()) * dpr))),
          marginPx(devicePx(1, dpr)), lengthPx(std::max(0, alongPx - 2 * marginPx)) {}

    int at(int64_t num, int64_t den) const {
        return marginPx + static_cast<int>((2 * num * lengthPx + den) / (2 * den));
    }

    // The device-pixel block [alongStart, alongEnd) x [acrossStart, acrossEnd) in logical units.
    QRectF rect(int alongStart, int alongEnd, int acrossStart, int acrossEnd) const {
        if (horizontal)
            return QRectF(alongStart / dpr, acrossStart / dpr, (alongEnd - alongStart) / dpr,
                          (acrossEnd - acrossStart) / dpr);
        return QRectF(acrossStart / dpr, (alongPx - alongEnd) / dpr, (acrossEnd - acrossStart) / dpr,
                      (alongEnd - alongStart) / dpr);
    }
};

// Spots on a bar of rangeDb dB: quarter, half or whole dB each, or whole divisors of the range, the
// finest that leaves every spot at least minPitchPx long.
int spotCount(int rangeDb, const Track& track) {
    const double minPitchPx = 4 * track.dpr;
    auto fits = [&](int count) { return track.lengthPx >= count * minPitchPx; };
    for (int spotsPerDb : {4, 2, 1})
        if (fits(rangeDb * spotsPerDb))
            return rangeDb * spotsPerDb;
    for (int dbPerSpot = 2; dbPerSpot < rangeDb; ++dbPerSpot)
        if (rangeDb % dbPerSpot == 0 && fits(rangeDb / dbPerSpot))
            return rangeDb / dbPerSpot;
    return 1;
}

int litSpots(double share, int spots) {
    return std::clamp(static_cast<int>(std::floor(share * spots + 1e-9)), 0, spots);
}

// Device pixels per logical pixel of what the painter draws on: a widget's screen, or the image or
// printer it is rendered into.
double devicePixelRatioOf(const QPainter& painter) {
    const double scale = painter.deviceTransform().m11();
    return scale > 0 ? scale : 1.0;
}

} // namespace

MMLevel::MMLevel(QWidget* parent) : QWidget(parent) {
    barColors_[0] = QColor(0, 255, 0);
    barColors_[1] = QColor(255, 255, 0);
    barColors_[2] = QColor(255, 0, 0);
    inactiveColors_[0] = QColor(0, 80, 0);
    inactiveColors_[1] = QColor(80, 80, 0);
    inactiveColors_[2] = QColor(80, 0, 0);
    setAttribute(Qt::WA_OpaquePaintEvent);
    formatChanged();
}

void MMLevel::setPCMFormat(const WaveFormatEx* format) {
    if (!pcmIsValidFormat(format))
        throw EMMLevelError(MMLoadStr(msgInvalidWaveFormat));
    bitLength_ = format->wBitsPerSample == 16 ? b16Bit : b8Bit;
    mode_ = format->nChannels == 2 ? mStereo : mMono;
    samplesPerSec_ = static_cast<int>(format->nSamplesPerSec);
    formatChanged();
}

void MMLevel::resetDisplay() {
    lastPeak_ = 0;
    barLevel_ = 0;
    peakLevel_ = 0;
    peakHoldLeftUs_ = 0;
    update();
}

void MMLevel::showData(const void* data) {
    if (data == nullptr || !isEnabled() || !isVisible())
        return;
    lastPeak_ = readPeak_(static_cast<const uint8_t*>(data), samples_);
    if (lastPeak_ >= fullScale && OnPcmOverflow)
        OnPcmOverflow(*this);
    advance(levelShare(lastPeak_, -sensitivityDb_));
    updateIfMoved();
}

void MMLevel::advance(double target) {
    switch (decayMode_) {
    case dmNone:
        barLevel_ = target;
        break;
    case dmStepUp:
        barLevel_ = std::max(target, barLevel_ - barFallPerShow_);
        break;
    case dmExponential:
        // Falls by a share of itself, so it would never arrive; below a spot of the finest bar
        // it is silence.
        barLevel_ =
            std::max(target, barLevel_ * barFactorPerShow_ < 1e-3 ? 0 : barLevel_ * barFactorPerShow_);
        break;
    case dmUniform:
        barLevel_ = target > barLevel_ ? std::min(target, barLevel_ + barFallPerShow_)
                                       : std::max(target, barLevel_ - barFallPerShow_);
        break;
    }

    if (target >= peakLevel_) {
        peakLevel_ = target;
        peakHoldLeftUs_ = static_cast<int64_t>(peakDelay_ * usPerTenth);
    } else if (peakHoldLeftUs_ > 0) {
        peakHoldLeftUs_ -= showUs_;
    } else {
        peakLevel_ = std::max(target, peakLevel_ - peakFallPerShow_);
    }
    peakLevel_ = std::max(peakLevel_, barLevel_);
}

void MMLevel::updateIfMoved() {
    const int spots = spotCount(-sensitivityDb_, Track(size(), devicePixelRatioF()));
    if (litSpots(barLevel_, spots) != paintedBarSpots_ || litSpots(peakLevel_, spots) != paintedPeakSpots_)
        update();
}

void MMLevel::formatChanged() {
    bytesPerShow_ = (bitLength_ + 1) * (mode_ + 1) * samples_;
    const bool stereo = mode_ == mStereo;
    const Pick pick = !stereo || channel_ == chLeft ? pickFirst : channel_ == chRight ? pickSecond : pickMean;
    static constexpr PeakReader readers[2][2][3] = {
        {{readPeak<sample8, 1, pickFirst>, readPeak<sample8, 1, pickSecond>, readPeak<sample8, 1, pickMean>},
         {readPeak<sample8, 2, pickFirst>, readPeak<sample8, 2, pickSecond>, readPeak<sample8, 2, pickMean>}},
        {{readPeak<sample16, 2, pickFirst>, readPeak<sample16, 2, pickSecond>,
          readPeak<sample16, 2, pickMean>},
         {readPeak<sample16, 4, pickFirst>, readPeak<sample16, 4, pickSecond>,
          readPeak<sample16, 4, pickMean>}},
    };
    readPeak_ = readers[bitLength_ == b16Bit][stereo][pick];
    timingChanged();
}

void MMLevel::timingChanged() {
    showUs_ = std::llround(samples_ * 1e6 / samplesPerSec_);
    const double tenths = showUs_ / usPerTenth;
    barFallPerShow_ = decay_ / 100.0 * tenths;
    barFactorPerShow_ = std::pow(1.0 - decay_ / 100.0, tenths);
    peakFallPerShow_ = peakSpeed_ / 100.0 * tenths;
}

void MMLevel::setChannel(MMChannel channel) {
    channel_ = channel;
    formatChanged();
}

void MMLevel::setBitLength(MMBits bitLength) {
    bitLength_ = bitLength;
    formatChanged();
}

void MMLevel::setMode(MMMode mode) {
    mode_ = mode;
    formatChanged();
}

void MMLevel::setSamples(int samples) {
    // The top bound keeps bytesPerShow a 32-bit count.
    samples_ = IntClamp(samples, 1, INT32_MAX / 4);
    formatChanged();
}

void MMLevel::setPeakDelay(int tenthsOfSecond) {
    peakDelay_ = IntClamp(tenthsOfSecond, 0, 600);
}

void MMLevel::setPeakSpeed(int percentPerTenth) {
    peakSpeed_ = IntClamp(percentPerTenth, 1, 100);
    timingChanged();
}

void MMLevel::setDecayMode(MMDecayMode mode) {
    decayMode_ = mode;
}

void MMLevel::setDecay(int percentPerTenth) {
    decay_ = IntClamp(percentPerTenth, 1, 100);
    timingChanged();
}

QSize MMLevel::sizeHint() const {
    return QSize(200, 12);
}

QSize MMLevel::minimumSizeHint() const {
    return QSize(24, 4);
}

void MMLevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Track track(size(), devicePixelRatioOf(painter));
    painter.fillRect(rect(), Qt::black);

    const int spots = spotCount(-sensitivityDb_, track);
    paintedBarSpots_ = litSpots(barLevel_, spots);
    paintedPeakSpots_ = litSpots(peakLevel_, spots);
    const int markerStart =
        numPeaks_ > 0 ? std::max(paintedBarSpots_, paintedPeakSpots_ - numPeaks_) : paintedPeakSpots_;
    const int seamPx = devicePx(1 + spotSpace_, track.dpr);
    const int acrossStart = track.marginPx;
    const int acrossEnd = track.acrossPx - track.marginPx;

    for (int spot = 0; spot < spots; ++spot) {
        const int start = track.at(spot, spots) + seamPx;
        const int end = track.at(spot + 1, spots);
        if (start >= end)
            continue;
        // A spot belongs to the zone its middle lies in.
        const int middle2 = 2 * spot + 1;
        const int zone = middle2 * 100 < 2 * spots * point1_   ? 0
                         : middle2 * 100 < 2 * spots * point2_ ? 1
                                                               : 2;
        const bool lit = spot < paintedBarSpots_ || (spot >= markerStart && spot < paintedPeakSpots_);
        painter.fillRect(track.rect(start, end, acrossStart, acrossEnd),
                         lit ? barColors_[zone] : inactiveColors_[zone]);
    }
}

void MMScale::set(int& field, int value) {
    if (field == value)
        return;
    field = value;
    changed_();
}

void MMScale::setTickCount(int count) {
    set(tickCount_, IntClamp(count, 2, 50));
}

void MMScale::setEnlargeEvery(int n) {
    set(enlargeEvery_, IntClamp(n, 1, 20));
}

void MMScale::setSize(int sizePx) {
    set(sizePx_, IntClamp(sizePx, 1, 64));
}

void MMScale::setOrigin(MMScaleOrigin origin) {
    if (origin_ == origin)
        return;
    origin_ = origin;
    changed_();
}

void MMScale::setConnect(bool connect) {
    if (connect_ == connect)
        return;
    connect_ = connect;
    changed_();
}

MMLevelScale::MMLevelScale(QWidget* parent) : QWidget(parent), scale_([this] { update(); }) {
    QFont small = font();
    small.setPixelSize(8);
    setFont(small);
}

void MMLevelScale::setSensitivy(int db) {
    sensitivityDb_ = IntClamp(db, -120, -1);
    update();
}

QSize MMLevelScale::sizeHint() const {
    return QSize(200, 22);
}

QSize MMLevelScale::minimumSizeHint() const {
    return QSize(24, 8);
}

namespace {

// The round dB step nearest to wantedDb; of two equally near the smaller.
int markStepDb(double wantedDb) {
    static constexpr int steps[] = {1, 2, 3, 5, 6, 10, 12, 15, 20, 24, 30, 40, 50, 60, 100, 120};
    int best = steps[0];
    for (int step : steps)
        if (std::abs(step - wantedDb) < std::abs(best - wantedDb))
            best = step;
    return best;
}

} // namespace

void MMLevelScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Track track(size(), devicePixelRatioOf(painter));
    const QColor ink = palette().color(QPalette::WindowText);
    const QFontMetricsF metrics(font());

    const int rangeDb = -sensitivityDb_;
    const int stepDb = markStepDb(rangeDb / (scale_.tickCount() - 1.0));
    const int every = scale_.enlargeEvery();
    const int tickPx = devicePx(1, track.dpr);

    // The labels sit in a band along the middle; the ticks share what is left on both sides.
    const QString widestText = QString::number(-(rangeDb / stepDb) * stepDb);
    const double digitsDip = metrics.capHeight();
    const double labelAcrossDip =
        track.horizontal ? digitsDip + 2 : metrics.horizontalAdvance(widestText) + 2;
    int bandPx = static_cast<int>(std::ceil(labelAcrossDip * track.dpr));
    if (bandPx > track.acrossPx - 2 * tickPx)
        bandPx = 0;
    const int bandStart = (track.acrossPx - bandPx) / 2;
    const int bandEnd = bandStart + bandPx;
    const int longPx = std::min(bandStart, devicePx(scale_.size(), track.dpr));
    const int shortPx = std::max(1, longPx / 2);

    auto drawTicks = [&](int alongStart, int alongEnd, int lengthPx) {
        if (scale_.origin() == soOuter) {
            painter.fillRect(track.rect(alongStart, alongEnd, 0, lengthPx), ink);
            painter.fillRect(track.rect(alongStart, alongEnd, track.acrossPx - lengthPx, track.acrossPx),
                             ink);
        } else {
            painter.fillRect(track.rect(alongStart, alongEnd, bandStart - lengthPx, bandStart), ink);
            painter.fillRect(track.rect(alongStart, alongEnd, bandEnd, bandEnd + lengthPx), ink);
        }
    };
    if (scale_.connect())
        drawTicks(track.at(0, 1), track.at(1, 1) + tickPx, tickPx);

    painter.setPen(ink);
    // Tick k lies k * stepDb / every dB below the top: counted from the low end that is
    // (rangeDb * every - k * stepDb) / (rangeDb * every) of the track. Labels are laid from the top
    // down and one that would touch the label before it is left out.
    const int64_t den = int64_t{rangeDb} * every;
    double freeUpToDip = track.horizontal ? width() : 0; // along the widget, in logical units
    for (int k = 0; int64_t{k} * stepDb <= den; ++k) {
        const int at = track.at(den - int64_t{k} * stepDb, den);
        const bool major = k % every == 0;
        drawTicks(at, at + tickPx, major ? longPx : shortPx);
        if (!major || bandPx == 0)
            continue;

        const QString text = QString::number(-(k / every) * stepDb);
        const double advanceDip = metrics.horizontalAdvance(text);
        const QPointF middle = track.rect(at, at + tickPx, bandStart, bandEnd).center();
        QPointF baseline;
        if (track.horizontal) {
            baseline = QPointF(std::clamp(middle.x() - advanceDip / 2, 0.0, width() - advanceDip),
                               middle.y() + digitsDip / 2);
            if (baseline.x() + advanceDip > freeUpToDip)
                continue;
            freeUpToDip = baseline.x() - 2;
        } else {
            baseline = QPointF(middle.x() - advanceDip / 2,
                               std::clamp(middle.y() + digitsDip / 2, digitsDip, double(height())));
            if (baseline.y() - digitsDip < freeUpToDip)
                continue;
            freeUpToDip = baseline.y() + 2;
        }
        painter.drawText(baseline, text);
    }
}

} // namespace cantrevo

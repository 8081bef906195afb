#include "widgets/level.h"

#include "audio/object.h"
#include "audio/pcm_sup.h"
#include "audio/utils.h"
#include "widgets/device_pixels_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include <QFontMetricsF>
#include <QPaintEvent>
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

// A peak lights the bar in steps of a quarter dB, the finest spot a meter draws: its level is the
// highest step whose threshold it reaches, found among thresholds worked out once per sensitivity,
// so that a show needs no logarithm. stepPeaks[q - 1] is the magnitude at which step q begins; the
// last step (0 dB) begins at full scale.
std::vector<int> quarterDbStepPeaks(int rangeDb) {
    const int steps = 4 * rangeDb;
    std::vector<int> stepPeaks(static_cast<std::size_t>(steps));
    for (int q = 1; q <= steps; ++q)
        stepPeaks[static_cast<std::size_t>(q - 1)] =
            static_cast<int>(std::ceil(fullScale * std::pow(10.0, (q - steps) / 80.0)));
    return stepPeaks;
}

// The share of the bar (0..1) that a peak magnitude lights.
double levelShare(const std::vector<int>& stepPeaks, int peak) {
    const auto steps = std::upper_bound(stepPeaks.begin(), stepPeaks.end(), peak) - stepPeaks.begin();
    return static_cast<double>(steps) / static_cast<double>(stepPeaks.size());
}

// Where meters and scale lay their marks, in device pixels: along the bar from its low end, and
// across it. The track leaves a margin at each end.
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

    // The device-pixel block [alongStart, alongEnd) x [acrossStart, acrossEnd), in device pixels of
    // the widget and in its logical units.
    QRect pixels(int alongStart, int alongEnd, int acrossStart, int acrossEnd) const {
        if (horizontal)
            return QRect(alongStart, acrossStart, alongEnd - alongStart, acrossEnd - acrossStart);
        return QRect(acrossStart, alongPx - alongEnd, acrossEnd - acrossStart, alongEnd - alongStart);
    }
    QRectF rect(int alongStart, int alongEnd, int acrossStart, int acrossEnd) const {
        const QRect block = pixels(alongStart, alongEnd, acrossStart, acrossEnd);
        return QRectF(block.x() / dpr, block.y() / dpr, block.width() / dpr, block.height() / dpr);
    }
    QSize pixelSize() const { return horizontal ? QSize(alongPx, acrossPx) : QSize(acrossPx, alongPx); }
};

// Spots on a bar of rangeDb dB: quarter, half or whole dB each, or whole divisors of the range, the
// finest that leaves every spot at least minPitchPx long.
int spotsFor(int rangeDb, const Track& track) {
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

// The spots of a bar of rangeDb dB on a track: every one of the same whole pitch from the low end,
// the pixels left over beyond the top one. Meter and scale place a share num/den of the bar the same
// way, so that equal shares meet on the same pixel and a share on a spot boundary lies on it.
struct SpotGrid {
    int spots;
    int pitchPx;
    int marginPx;

    SpotGrid(const Track& track, int rangeDb)
        : spots(spotsFor(rangeDb, track)), pitchPx(track.lengthPx / spots), marginPx(track.marginPx) {}

    int boundary(int spot) const { return marginPx + spot * pitchPx; }
    int at(int64_t num, int64_t den) const {
        return marginPx + static_cast<int>((2 * num * spots * pitchPx + den) / (2 * den));
    }
};

int litSpotsOf(double share, int spots) {
    return std::clamp(static_cast<int>(std::floor(share * spots + 1e-9)), 0, spots);
}

} // namespace

// Where the spots of a meter lie for one size, pixel ratio and set of settings.
struct MMLevel::Layout {
    Layout(QSize size, double dpr, int rangeDb, int spotSpacePx)
        : size(size), track(size, dpr), grid(track, rangeDb), seamPx(devicePx(1 + spotSpacePx, dpr)) {}

    QSize size;
    Track track;
    SpotGrid grid;
    int seamPx;
};

MMLevel::MMLevel(QWidget* parent) : QWidget(parent), layout_(std::make_unique<Layout>(QSize(), 1.0, 1, 0)) {
    barColors_[0] = QColor(0, 255, 0);
    barColors_[1] = QColor(255, 255, 0);
    barColors_[2] = QColor(255, 0, 0);
    inactiveColors_[0] = QColor(0, 80, 0);
    inactiveColors_[1] = QColor(80, 80, 0);
    inactiveColors_[2] = QColor(80, 0, 0);
    setAttribute(Qt::WA_OpaquePaintEvent);
    formatChanged();
    stepPeaks_ = quarterDbStepPeaks(-sensitivityDb_);
}

MMLevel::~MMLevel() = default;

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
    advance(levelShare(stepPeaks_, lastPeak_));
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

MMLevel::Look MMLevel::lookOn(int spots) const {
    Look look;
    look.bar = litSpotsOf(barLevel_, spots);
    look.peak = litSpotsOf(peakLevel_, spots);
    look.markerStart = numPeaks_ > 0 ? std::max(look.bar, look.peak - numPeaks_) : look.peak;
    return look;
}

const MMLevel::Layout& MMLevel::screenLayout() const {
    // A hidden widget is resized without a resize event, and a widget taken to a screen of another
    // pixel ratio may be painted or asked before it hears of the move, so size and ratio are compared here.
    const double dpr = devicePixelRatioF();
    if (!layoutValid_ || layout_->size != size() || layout_->track.dpr != dpr) {
        *layout_ = Layout(size(), dpr, -sensitivityDb_, spotSpace_);
        layoutValid_ = true;
        stripsValid_ = false;
    }
    return *layout_;
}

int MMLevel::fittingLength(int maxLength) const {
    const double dpr = devicePixelRatioF();
    const auto along = [](int length) { return QSize(length, 1); };
    const Layout longest(along(maxLength), dpr, -sensitivityDb_, spotSpace_);
    // What a length leaves over is less than one device pixel per spot, so a fit lies that near.
    const int nearestLength = std::max(1, maxLength - longest.grid.spots);
    for (int length = maxLength; length >= nearestLength; --length) {
        const Track track(along(length), dpr);
        if (track.lengthPx > 0 && track.lengthPx % SpotGrid(track, -sensitivityDb_).spots == 0)
            return length;
    }
    return maxLength;
}

int MMLevel::spotCount() const {
    return screenLayout().grid.spots;
}

int MMLevel::litSpots() const {
    return lookOn(spotCount()).bar;
}

int MMLevel::peakSpots() const {
    return lookOn(spotCount()).peak;
}

namespace {

// The spots whose light differs between two looks lie between the ends that moved.
QRect changedSpan(const Track& track, const SpotGrid& grid, int from1, int to1, int from2, int to2, int from3,
                  int to3) {
    int low = grid.spots;
    int high = 0;
    for (auto [a, b] : {std::pair{from1, to1}, std::pair{from2, to2}, std::pair{from3, to3}}) {
        if (a == b)
            continue;
        low = std::min({low, a, b});
        high = std::max({high, a, b});
    }
    if (low >= high)
        return {};
    return track.rect(grid.boundary(low), grid.boundary(high), 0, track.acrossPx).toAlignedRect();
}

} // namespace

void MMLevel::showsDone() {
    if (!isVisible())
        return;
    const Layout& layout = screenLayout();
    const Look now = lookOn(layout.grid.spots);
    if (now != paintedLook_)
        update(changedSpan(layout.track, layout.grid, paintedLook_.bar, now.bar, paintedLook_.markerStart,
                           now.markerStart, paintedLook_.peak, now.peak));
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

void MMLevel::setSensitivy(int db) {
    relayWith(sensitivityDb_, IntClamp(db, -120, -1));
    stepPeaks_ = quarterDbStepPeaks(-sensitivityDb_);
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

QImage MMLevel::strip(const Layout& layout, bool lit) const {
    const Track& track = layout.track;
    QImage image(track.pixelSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const int spots = layout.grid.spots;
    for (int spot = 0; spot < spots; ++spot) {
        const int start = layout.grid.boundary(spot) + layout.seamPx;
        const int end = layout.grid.boundary(spot + 1);
        if (start >= end)
            continue;
        // A spot belongs to the zone its middle lies in.
        const int middle2 = 2 * spot + 1;
        const int zone = middle2 * 100 < 2 * spots * point1_   ? 0
                         : middle2 * 100 < 2 * spots * point2_ ? 1
                                                               : 2;
        painter.fillRect(track.pixels(start, end, track.marginPx, track.acrossPx - track.marginPx),
                         lit ? barColors_[zone] : inactiveColors_[zone]);
    }
    return image;
}

// The meter is copied from a strip drawn all lit and one drawn all unlit, a span of each in turn:
// at most four copies, whatever the number of spots.
MMLevel::Look MMLevel::paintFrom(QPainter& painter, const Layout& layout, const QImage& lit,
                                 const QImage& unlit) const {
    const Track& track = layout.track;
    const Look look = lookOn(layout.grid.spots);
    const int ends[] = {0, layout.grid.boundary(look.bar), layout.grid.boundary(look.markerStart),
                        layout.grid.boundary(look.peak), track.alongPx};
    // Copied on whole device pixels, wherever the meter lies in its window, so that every copy is a
    // plain one.
    const DevicePixels devicePixels(painter, size());
    const QPoint origin = devicePixels.bounds().topLeft();
    for (int span = 0; span < 4; ++span) {
        if (ends[span] >= ends[span + 1])
            continue;
        const QRect block = track.pixels(ends[span], ends[span + 1], 0, track.acrossPx);
        painter.drawImage(block.topLeft() + origin, span % 2 == 0 ? lit : unlit, block);
    }
    return look;
}

void MMLevel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const double dpr = devicePixelRatioOf(painter.deviceTransform());
    painter.fillRect(event->rect(), Qt::black);
    if (dpr != screenLayout().track.dpr) {
        // Rendered into an image or onto a printer.
        const Layout layout(size(), dpr, -sensitivityDb_, spotSpace_);
        paintFrom(painter, layout, strip(layout, true), strip(layout, false));
        return;
    }

    const Layout& layout = screenLayout();
    if (!stripsValid_) {
        litStrip_ = strip(layout, true);
        unlitStrip_ = strip(layout, false);
        stripsValid_ = true;
    }
    const Look look = paintFrom(painter, layout, litStrip_, unlitStrip_);
    // What this paint left out is painted next.
    const QRect missed =
        changedSpan(layout.track, layout.grid, paintedLook_.bar, look.bar, paintedLook_.markerStart,
                    look.markerStart, paintedLook_.peak, look.peak);
    if (event->rect().contains(missed))
        paintedLook_ = look;
    else
        update(missed);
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
    const Track track(size(), devicePixelRatioOf(painter.deviceTransform()));
    const int rangeDb = -sensitivityDb_;
    const SpotGrid grid(track, rangeDb);
    const QColor ink = palette().color(QPalette::WindowText);
    const QFontMetricsF metrics(font());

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
        drawTicks(grid.boundary(0), grid.boundary(grid.spots) + tickPx, tickPx);

    painter.setPen(ink);
    // Tick k lies k * stepDb / every dB below the top: counted from the low end that is
    // (rangeDb * every - k * stepDb) / (rangeDb * every) of the track. Labels are laid from the top
    // down and one that would touch the label before it is left out.
    const int64_t den = int64_t{rangeDb} * every;
    double freeUpToDip = track.horizontal ? width() : 0; // along the widget, in logical units
    for (int k = 0; int64_t{k} * stepDb <= den; ++k) {
        const int at = grid.at(den - int64_t{k} * stepDb, den);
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

/*
 * Keeps a percentage and paints it as a bar in whole device pixels; paintEvent notes the track and
 * bar lengths it used, and setProgress compares against them to decide whether a new paint is due.
 */
#include "widgets/progress_gauge.h"

#include "widgets/device_pixels_p.h"

#include <algorithm>

#include <QPainter>

namespace cantrevo {
namespace {

constexpr int heightDip = 5;
const QColor barColour(128, 0, 0);            // maroon
const QColor backgroundColour(192, 192, 192); // silver

// Device pixels of a bar of percent on a track of trackPx, rounded to the nearest.
int barPx(int percent, int trackPx) {
    return (percent * trackPx + 50) / 100;
}

} // namespace

MMGauge::MMGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MMGauge::setProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == progress_)
        return;
    progress_ = percent;
    // A negative track means nothing was painted yet, so the update is asked for regardless. On a
    // 50 pixel track 1 and 2 percent both give 1 pixel, and the step between them paints nothing.
    if (paintedTrackPx_ < 0 || barPx(progress_, paintedTrackPx_) != paintedBarPx_)
        update();
}

QSize MMGauge::sizeHint() const {
    return QSize(200, heightDip);
}

QSize MMGauge::minimumSizeHint() const {
    return QSize(10, heightDip);
}

void MMGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DevicePixels grid(painter, size());
    const QRect bounds = grid.bounds();
    paintedTrackPx_ = bounds.width();
    paintedBarPx_ = barPx(progress_, paintedTrackPx_);
    painter.fillRect(bounds, backgroundColour);
    painter.fillRect(QRect(bounds.left(), bounds.top(), paintedBarPx_, bounds.height()), barColour);
}

} // namespace cantrevo

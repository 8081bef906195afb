/*
 * Rounds logical lengths and edges to whole device pixels; the constructor saves the painter and
 * works out mapping, ratio and bounds once, and the destructor restores it, so saves made in
 * between must be balanced.
 */
#include "widgets/device_pixels_p.h"

#include <algorithm>
#include <cmath>

namespace cantrevo {

int devicePx(double logical, double ratio) {
    return std::max(1, static_cast<int>(std::lround(logical * ratio)));
}

double devicePixelRatioOf(const QTransform& logicalToDevice) {
    const double scale = logicalToDevice.m11();
    return scale > 0 ? scale : 1.0;
}

DevicePixels::DevicePixels(QPainter& painter, QSize logicalSize)
    : painter_(painter), world_(painter.worldTransform()),
      logicalToDevice_(world_ * painter.deviceTransform()), ratio_(devicePixelRatioOf(logicalToDevice_)) {
    painter_.save();
    const QRectF device = logicalToDevice_.mapRect(QRectF(QPointF(0, 0), logicalSize));
    const int left = static_cast<int>(std::lround(device.left()));
    const int top = static_cast<int>(std::lround(device.top()));
    // QRect takes its bottom right corner as inclusive, hence the minus one: edges at 3.75 and
    // 16.25 round to 4 and 16, giving pixels 4 to 15, a width of 12.
    bounds_ = QRect(QPoint(left, top), QPoint(static_cast<int>(std::lround(device.right())) - 1,
                                              static_cast<int>(std::lround(device.bottom())) - 1));
    painter_.setWorldTransform(painter.deviceTransform().inverted());
}

DevicePixels::~DevicePixels() {
    painter_.restore();
}

int DevicePixels::px(double logical) const {
    return devicePx(logical, ratio_);
}

QRectF DevicePixels::logical(const QRect& deviceRect) const {
    return logicalToDevice_.inverted().mapRect(QRectF(deviceRect));
}

void DevicePixels::drawText(const QRectF& logicalRect, int flags, const QString& text) {
    painter_.save();
    // Back to the transform found at construction, so that font and rectangle scale together; the
    // restore below undoes just this.
    painter_.setWorldTransform(world_);
    painter_.drawText(logicalRect, flags, text);
    painter_.restore();
}

} // namespace cantrevo

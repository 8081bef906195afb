#include "widgets/device_pixels_p.h"

#include <algorithm>
#include <cmath>

namespace cantrevo {

DevicePixels::DevicePixels(QPainter& painter, QSize logicalSize)
    : painter_(painter), world_(painter.worldTransform()),
      logicalToDevice_(world_ * painter.deviceTransform()) {
    painter_.save();
    const double scale = logicalToDevice_.m11();
    ratio_ = scale > 0 ? scale : 1.0;
    const QRectF device = logicalToDevice_.mapRect(QRectF(QPointF(0, 0), logicalSize));
    const int left = static_cast<int>(std::lround(device.left()));
    const int top = static_cast<int>(std::lround(device.top()));
    bounds_ = QRect(QPoint(left, top), QPoint(static_cast<int>(std::lround(device.right())) - 1,
                                              static_cast<int>(std::lround(device.bottom())) - 1));
    painter_.setWorldTransform(painter.deviceTransform().inverted());
}

DevicePixels::~DevicePixels() {
    painter_.restore();
}

int DevicePixels::px(double logical) const {
    return std::max(1, static_cast<int>(std::lround(logical * ratio_)));
}

QRectF DevicePixels::logical(const QRect& deviceRect) const {
    return logicalToDevice_.inverted().mapRect(QRectF(deviceRect));
}

void DevicePixels::drawText(const QRectF& logicalRect, int flags, const QString& text) {
    painter_.save();
    painter_.setWorldTransform(world_);
    painter_.drawText(logicalRect, flags, text);
    painter_.restore();
}

} // namespace cantrevo

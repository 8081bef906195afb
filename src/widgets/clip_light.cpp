#include "widgets/clip_light.h"

#include "widgets/device_pixels_p.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace cantrevo {
namespace {

const char* const defaultCaption = "Clip";

// Sizes in logical pixels: the lens, the recessed ring around it, the room its glow takes beyond the
// ring, and the gap before the caption.
constexpr double lensDip = 10;
constexpr double ringDip = 1.5;
constexpr double glowDip = 3;
constexpr double gapDip = 2;

const QColor litGlow(255, 40, 20);

double widthBeforeCaptionDip() {
    return 2 * (glowDip + ringDip) + lensDip + gapDip;
}

void paintLens(QPainter& painter, const QRect& lens, bool lit) {
    const QPointF centre = QRectF(lens).center();
    const double radius = lens.width() / 2.0;
    // Light falls from the upper left: the lens is brightest a little off its middle.
    QRadialGradient body(centre, radius, centre - QPointF(radius, radius) * 0.35);
    if (lit) {
        body.setColorAt(0.0, QColor(255, 236, 224));
        body.setColorAt(0.3, QColor(255, 84, 56));
        body.setColorAt(0.75, QColor(226, 18, 12));
        body.setColorAt(1.0, QColor(150, 0, 0));
    } else {
        body.setColorAt(0.0, QColor(118, 46, 46));
        body.setColorAt(0.45, QColor(72, 14, 14));
        body.setColorAt(1.0, QColor(34, 4, 4));
    }
    painter.setBrush(body);
    painter.drawEllipse(lens);

    // The reflection of the room on the dome, stronger on the lit lens.
    const QRectF shine(lens.left() + lens.width() * 0.22, lens.top() + lens.height() * 0.14,
                       lens.width() * 0.36, lens.height() * 0.26);
    painter.setBrush(QColor(255, 255, 255, lit ? 150 : 60));
    painter.drawEllipse(shine);
}

} // namespace

MMLED::MMLED(QWidget* parent) : QWidget(parent), caption_(QString::fromLatin1(defaultCaption)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MMLED::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    update();
}

void MMLED::setCaption(const QString& caption) {
    if (caption_ == caption)
        return;
    caption_ = caption;
    updateGeometry();
    update();
}

QSize MMLED::sizeHint() const {
    const QFontMetrics metrics(font());
    const double lensBoxDip = 2 * (glowDip + ringDip) + lensDip;
    const int captionDip = caption_.isEmpty() ? 0 : metrics.horizontalAdvance(caption_) + 1;
    return QSize(static_cast<int>(std::ceil(widthBeforeCaptionDip())) + captionDip,
                 std::max(static_cast<int>(std::ceil(lensBoxDip)), metrics.height()));
}

QSize MMLED::minimumSizeHint() const {
    return sizeHint();
}

void MMLED::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DevicePixels grid(painter, size());
    const QRect bounds = grid.bounds();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The lens and its ring are whole pixels wide and start on a pixel, so that the circle is the
    // same on every side.
    const int lensPx = grid.px(lensDip);
    const int ringPx = grid.px(ringDip);
    const int glowPx = grid.px(glowDip);
    const int boxPx = lensPx + 2 * ringPx;
    const QRect ring(bounds.left() + glowPx, bounds.top() + (bounds.height() - boxPx) / 2, boxPx, boxPx);
    const QRect lens = ring.adjusted(ringPx, ringPx, -ringPx, -ringPx);

    if (active_) {
        const QRect halo = ring.adjusted(-glowPx, -glowPx, glowPx, glowPx);
        QRadialGradient glow(QRectF(halo).center(), halo.width() / 2.0);
        QColor edge = litGlow;
        edge.setAlpha(0);
        QColor inner = litGlow;
        inner.setAlpha(140);
        glow.setColorAt(0.0, inner);
        glow.setColorAt(static_cast<double>(boxPx) / halo.width(), inner);
        glow.setColorAt(1.0, edge);
        painter.setBrush(glow);
        painter.drawEllipse(halo);
    }

    // A sunken metal ring: shaded at the top, catching the light at the bottom.
    QLinearGradient metal(ring.topLeft(), ring.bottomLeft());
    metal.setColorAt(0.0, QColor(40, 40, 40));
    metal.setColorAt(1.0, QColor(176, 176, 176));
    painter.setBrush(metal);
    painter.drawEllipse(ring);
    paintLens(painter, lens, active_);

    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        const int captionLeft = ring.right() + 1 + glowPx + grid.px(gapDip);
        const QRect captionRect(captionLeft, bounds.top(), bounds.right() + 1 - captionLeft, bounds.height());
        grid.drawText(grid.logical(captionRect), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }
}

void MMLED::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

// Like a button, the click counts when the press and the release both fall on the light.
void MMLED::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
    if (!rect().contains(event->position().toPoint()))
        return;
    setActive(false);
    emit clicked();
}

} // namespace cantrevo

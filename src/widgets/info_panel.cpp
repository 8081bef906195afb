#include "widgets/info_panel.h"

#include "widgets/device_pixels_p.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QToolTip>

namespace cantrevo {
namespace {

// Logical pixels: the bevel and the dark glass edge inside it, and the room between glass and text.
constexpr int bevelDip = 1;
constexpr int glassEdgeDip = 1;
constexpr int paddingDip = 3;
constexpr int frameDip = bevelDip + glassEdgeDip;

// A backlit display face of the same dark as the level meters, with pale green characters.
const QColor faceTop(24, 36, 31);
const QColor faceBottom(9, 15, 13);
const QColor glassEdge(0, 0, 0);
const QColor characters(150, 232, 196);

} // namespace

MMPanel::MMPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MMPanel::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    update();
}

void MMPanel::setRoomText(const QString& text) {
    roomText_ = text;
    updateGeometry();
}

QRect MMPanel::textRect() const {
    const int inset = frameDip + paddingDip;
    return rect().adjusted(inset, frameDip, -inset, -frameDip);
}

QString MMPanel::shownText() const {
    return QFontMetrics(font()).elidedText(text_, Qt::ElideRight, textRect().width());
}

QSize MMPanel::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QLatin1Char('0')) * 10 + 2 * (frameDip + paddingDip),
                 metrics.height() + 2 * (frameDip + 1));
}

QSize MMPanel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // Whole pixels beyond the text's own advance, so that the ellipsis never takes its place.
    const int roomDip = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(roomText_))) + 1;
    const int textDip = std::max(metrics.horizontalAdvance(QStringLiteral("...")), roomDip);
    return QSize(2 * (frameDip + paddingDip) + textDip, metrics.height() + 2 * frameDip);
}

bool MMPanel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    if (shownText() != text_) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text_, this);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void MMPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DevicePixels grid(painter, size());
    const QRect bounds = grid.bounds();
    const int bevelPx = grid.px(bevelDip);
    const int edgePx = grid.px(glassEdgeDip);

    // Sunken into the panel: the shadow along the top and left, the light along the bottom and right.
    painter.fillRect(bounds, palette().color(QPalette::Light));
    painter.fillRect(QRect(bounds.left(), bounds.top(), bounds.width() - bevelPx, bevelPx),
                     palette().color(QPalette::Dark));
    painter.fillRect(QRect(bounds.left(), bounds.top(), bevelPx, bounds.height() - bevelPx),
                     palette().color(QPalette::Dark));

    const QRect glass = bounds.adjusted(bevelPx, bevelPx, -bevelPx, -bevelPx);
    painter.fillRect(glass, glassEdge);
    const QRect face = glass.adjusted(edgePx, edgePx, -edgePx, -edgePx);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, faceTop);
    shade.setColorAt(1, faceBottom);
    painter.fillRect(face, shade);

    painter.setPen(characters);
    grid.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace cantrevo

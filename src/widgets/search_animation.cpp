/*
 * Draws a computer with a magnifying glass over it and moves the glass one step per timer tick.
 * Starting the timer makes each timeout step frame_ and request a repaint, and the painting works
 * out the glass's place from frame_ alone. Stopping only halts the timer, so a later start goes on
 * from the same frame.
 */
#include "widgets/search_animation.h"

#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace cantrevo {

namespace {

// The picture is drawn on a grid of 64 by 40 units, scaled to the widget.
constexpr double gridWidth = 64;
constexpr double gridHeight = 40;

void paintComputer(QPainter& painter) {
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    QLinearGradient casing(0, 4, 0, 28);
    casing.setColorAt(0, QColor(236, 236, 228));
    casing.setColorAt(1, QColor(196, 196, 188));
    painter.setBrush(casing);
    painter.drawRoundedRect(QRectF(18, 4, 34, 25), 2, 2);
    QLinearGradient glass(0, 7, 0, 25);
    glass.setColorAt(0, QColor(40, 104, 168));
    glass.setColorAt(1, QColor(12, 48, 96));
    painter.setBrush(glass);
    painter.drawRect(QRectF(21.5, 7, 27, 18));
    painter.setBrush(QColor(196, 196, 188));
    painter.drawRect(QRectF(30, 29, 10, 3));
    painter.drawRoundedRect(QRectF(22, 32, 26, 4), 1.5, 1.5);
}

// The glass with its lens centred on the point; the handle points down to the left.
void paintGlass(QPainter& painter, QPointF centre) {
    constexpr double lensRadius = 7;
    // With y growing downwards, 135 degrees has a negative cosine and a positive sine, which is
    // down and to the left.
    const double handleAngle = std::numbers::pi * 0.75;
    const QPointF handleStart = centre + QPointF(std::cos(handleAngle), std::sin(handleAngle)) * lensRadius;
    const QPointF handleEnd =
        centre + QPointF(std::cos(handleAngle), std::sin(handleAngle)) * (lensRadius + 9);
    painter.setPen(QPen(QColor(92, 52, 20), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(handleStart, handleEnd);
    painter.setPen(QPen(QColor(48, 48, 48), 2));
    painter.setBrush(QColor(210, 236, 255, 150));
    painter.drawEllipse(centre, lensRadius, lensRadius);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath shine;
    shine.arcMoveTo(QRectF(centre.x() - 4.5, centre.y() - 4.5, 9, 9), 100);
    shine.arcTo(QRectF(centre.x() - 4.5, centre.y() - 4.5, 9, 9), 100, 60);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shine);
}

} // namespace

SearchAnimation::SearchAnimation(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(frameMs);
    connect(&timer_, &QTimer::timeout, this, &SearchAnimation::advance);
}

void SearchAnimation::play() {
    // Starting a running QTimer begins its interval anew, so without the check calls less than 125
    // ms apart would hold the animation still.
    if (!timer_.isActive())
        timer_.start();
}

void SearchAnimation::stop() {
    timer_.stop();
}

QSize SearchAnimation::sizeHint() const {
    return {static_cast<int>(gridWidth), static_cast<int>(gridHeight)};
}

void SearchAnimation::advance() {
    frame_ = (frame_ + 1) % frameCount;
    update();
}

void SearchAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller factor keeps the picture's proportions and the translation centres it: a 128 by
    // 40 widget gives min(2, 1) = 1 and leaves 32 pixels free on either side.
    const double scale = std::min(width() / gridWidth, height() / gridHeight);
    painter.translate((width() - gridWidth * scale) / 2, (height() - gridHeight * scale) / 2);
    painter.scale(scale, scale);
    paintComputer(painter);
    // The glass goes round the screen clockwise, one eighth of a turn a frame.
    const double angle = 2 * std::numbers::pi * frame_ / frameCount - std::numbers::pi / 2;
    // Frame 0 stands at -90 degrees and puts the lens at (35, 10), the top; frame 2 stands at 0
    // degrees and gives (46, 16). The centre (35, 16) is that of the computer's screen.
    paintGlass(painter, QPointF(35 + 11 * std::cos(angle), 16 + 6 * std::sin(angle)));
}

} // namespace cantrevo

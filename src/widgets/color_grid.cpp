/*
 * Paints a row of sixteen fixed colours and marks one cell as the background. A right press moves
 * that mark and announces it. A left press only notes where it fell; once the pointer has moved
 * far enough with the button held, a drag starts that carries backgroundColor() as text, whichever
 * cell was pressed. droppedColor turns such text back into a colour for the receiver.
 */
#include "widgets/color_grid.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

namespace cantrevo {

namespace {

constexpr std::array<QRgb, ColorGrid::ColorCount> standardColors{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xc0c0c0, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

constexpr int cellPx = 20;

ColorGrid::DragRunner& dragRunner() {
    static ColorGrid::DragRunner runner;
    return runner;
}

// Black on light cells, white on dark ones.
QColor markColor(const QColor& cell) {
    // Mid grey 0x808080 weighs 128 and gets black; pure green weighs 127 and gets white.
    return qGray(cell.rgb()) > 127 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor ColorGrid::standardColor(int index) {
    // The table holds no alpha; QColor built from a QRgb ignores it and is opaque. An index out of
    // range throws.
    return QColor(standardColors.at(static_cast<size_t>(index)));
}

// An index out of range, such as the -1 of cellAt, or the current one changes nothing and emits
// nothing.
void ColorGrid::setBackgroundIndex(int index) {
    if (index < 0 || index >= ColorCount || index == backgroundIndex_)
        return;
    backgroundIndex_ = index;
    update();
    emit backgroundChanged(index);
}

// Both edges come from the full width, so rounding leaves no gaps: at width 100, cell 2 spans 12
// to 18 and cell 3 spans 18 to 25.
QRect ColorGrid::cellRect(int index) const {
    const int left = width() * index / ColorCount;
    const int right = width() * (index + 1) / ColorCount;
    return {left, 0, right - left, height()};
}

int ColorGrid::cellAt(QPoint point) const {
    if (!rect().contains(point))
        return -1;
    return qBound(0, point.x() * ColorCount / qMax(1, width()), ColorCount - 1);
}

std::optional<QColor> ColorGrid::droppedColor(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(MimeType))
        return std::nullopt;
    const QColor color = QColor::fromString(QString::fromLatin1(data->data(MimeType)));
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// The runner is shared by every grid; the previous one is returned so that the caller can put it
// back.
ColorGrid::DragRunner ColorGrid::setDragRunner(DragRunner runner) {
    return std::exchange(dragRunner(), std::move(runner));
}

QSize ColorGrid::sizeHint() const {
    return {ColorCount * cellPx, cellPx};
}

QSize ColorGrid::minimumSizeHint() const {
    return {ColorCount * 8, 12};
}

void ColorGrid::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    for (int index = 0; index < ColorCount; ++index) {
        const QRect cell = cellRect(index);
        const QColor color = standardColor(index);
        const QBrush fill(color);
        qDrawShadePanel(&painter, cell, palette(), true, 1, &fill);
        if (index == backgroundIndex_) {
            painter.setPen(markColor(color));
            painter.drawText(cell, Qt::AlignCenter, QStringLiteral("BG"));
        }
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        setBackgroundIndex(cellAt(at));
        return;
    }
    if (event->button() == Qt::LeftButton)
        pressedAt_ = at;
}

void ColorGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !event->buttons().testFlag(Qt::LeftButton))
        return;
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared first, so that further moves cannot start a second drag from the same press.
    pressedAt_.reset();
    startDrag();
}

void ColorGrid::mouseReleaseEvent(QMouseEvent* /*event*/) {
    pressedAt_.reset();
}

void ColorGrid::startDrag() {
    const QColor color = backgroundColor();
    auto* data = new QMimeData;
    data->setData(MimeType, color.name().toLatin1());
    // Qt deletes a drag once it has run, so it lives on the heap.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QPixmap swatch(cellPx, cellPx);
    swatch.fill(color);
    drag->setPixmap(swatch);
    // A runner replaces exec, so the drag is released here, once control is back in the event
    // loop.
    if (const DragRunner& runner = dragRunner()) {
        runner(*drag);
        drag->deleteLater();
        return;
    }
    drag->exec(Qt::CopyAction);
}

} // namespace cantrevo

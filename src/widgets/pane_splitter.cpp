/*
 * Moves a splitter handle with the mouse between two pixel limits and reports the drags that
 * really moved it. A left press stores where along the handle the mouse took hold, a mouse move
 * turns the mouse position into a clamped handle position, and the left release ends the drag.
 * createHandle makes the splitter build handles of this class, which the cast in paneHandle relies
 * on.
 */
#include "widgets/pane_splitter.h"

#include <algorithm>

#include <QMouseEvent>

namespace cantrevo {

PaneSplitterHandle::PaneSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

int PaneSplitterHandle::along(QPoint point) const {
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

int PaneSplitterHandle::Left() const {
    // The handle's widget may reach beyond its width to be easier to grab; where it lies is where
    // the pane before it ends.
    const int index = splitter()->indexOf(const_cast<PaneSplitterHandle*>(this));
    if (index <= 0)
        return 0;
    // bottomRight() is the last pixel inside the pane: a pane at 0 that is 200 wide ends at 199,
    // so the handle lies at 200.
    return along(splitter()->widget(index - 1)->geometry().bottomRight()) + 1;
}

void PaneSplitterHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Measured in the splitter's coordinates, because the handle itself moves during the drag.
        // A handle at 200 grabbed at 203 stores 3, so a mouse at 250 later asks for 247.
        grabOffsetPx_ = along(mapToParent(event->position().toPoint())) - Left();
        dragging_ = true;
    }
    QSplitterHandle::mousePressEvent(event);
}

void PaneSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const int lengthPx = along(QPoint(splitter()->width(), splitter()->height()));
    const int thicknessPx = splitter()->handleWidth();
    const int lowest = topLeftLimit_;
    // A length of 600, a limit of 100 and a thickness of 4 give 496. std::clamp needs lowest <=
    // highest, hence the return below.
    const int highest = lengthPx - bottomRightLimit_ - thicknessPx;
    if (highest < lowest)
        return;
    const int wanted = along(mapToParent(event->position().toPoint())) - grabOffsetPx_;
    const int before = Left();
    moveSplitter(std::clamp(wanted, lowest, highest));
    // moveSplitter may stop short at a pane's minimum size, so the handle is measured again
    // instead of trusting the position asked for.
    if (Left() != before && OnPosChanged)
        OnPosChanged(*this);
}

void PaneSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QSplitterHandle::mouseReleaseEvent(event);
}

PaneSplitter::PaneSplitter(QWidget* parent) : PaneSplitter(Qt::Horizontal, parent) {}

PaneSplitter::PaneSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    // The panes follow the handle as it moves, so a drag shows where the limits stop it.
    setOpaqueResize(true);
}

PaneSplitterHandle* PaneSplitter::paneHandle(int index) const {
    return qobject_cast<PaneSplitterHandle*>(handle(index));
}

QSplitterHandle* PaneSplitter::createHandle() {
    return new PaneSplitterHandle(orientation(), this);
}

} // namespace cantrevo

#pragma once
// Dragging a splitter's handle with the mouse, as a person does: press on it, move in steps, let go.

#include "widgets/pane_splitter.h"

#include <QTest>

namespace cantrevo::test {

// Drags the handle as far as it goes towards the position (along the splitter, from its left edge)
// and lets go; returns where the handle then lies.
inline int dragTo(PaneSplitterHandle& handle, int left) {
    const QPoint grip(handle.width() / 2, handle.height() / 2);
    const int gripX = handle.x() + grip.x();
    const int startLeft = handle.Left();
    QTest::mousePress(&handle, Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 4; ++step) {
        const int pointerX = gripX + (left - startLeft) * step / 4;
        QTest::mouseMove(&handle, QPoint(pointerX - handle.x(), grip.y()));
    }
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, grip);
    return handle.Left();
}

} // namespace cantrevo::test

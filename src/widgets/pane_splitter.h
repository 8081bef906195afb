#pragma once
// A splitter between panes whose handles keep within limits of their own while the mouse drags
// them, and that tells when a drag has moved one. Main thread only, like every widget.

#include <functional>

#include <QSplitter>
#include <QSplitterHandle>

namespace cantrevo {

// One handle of a PaneSplitter. Along the splitter's orientation, TopLeftLimit is the least distance
// of the handle from the splitter's left (top) edge, BottomRightLimit the least distance of the
// handle's far side from its right (bottom) edge. A drag stops at them, and at the panes' minimum
// sizes; where the two limits leave no room the handle stays where it is.
class PaneSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    PaneSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    int TopLeftLimit() const { return topLeftLimit_; }
    void setTopLeftLimit(int limitPx) { topLeftLimit_ = limitPx; }
    int BottomRightLimit() const { return bottomRightLimit_; }
    void setBottomRightLimit(int limitPx) { bottomRightLimit_ = limitPx; }
    // The handle's position along the splitter: its distance from the left (top) edge.
    int Left() const;

    // After a drag has moved the handle.
    std::function<void(PaneSplitterHandle& sender)> OnPosChanged;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int along(QPoint point) const;

    int topLeftLimit_ = 0;
    int bottomRightLimit_ = 0;
    int grabOffsetPx_ = 0;
    bool dragging_ = false;
};

class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit PaneSplitter(QWidget* parent = nullptr);
    explicit PaneSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The handle before pane index (1 for the one between panes 0 and 1).
    PaneSplitterHandle* paneHandle(int index) const;

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace cantrevo

#pragma once
// A colour grid: the sixteen standard colours in one row, black to white. A right click chooses
// the background colour (marked "BG"); pressing the left button and moving drags that colour away,
// to any widget that takes a drop carrying droppedColor(). Main thread only.

#include <functional>
#include <optional>

#include <QColor>
#include <QLatin1String>
#include <QPoint>
#include <QWidget>

class QDrag;
class QMimeData;

namespace cantrevo {

class ColorGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int backgroundIndex READ backgroundIndex WRITE setBackgroundIndex NOTIFY backgroundChanged)
public:
    static constexpr int ColorCount = 16;
    static constexpr int WhiteIndex = 15;

    explicit ColorGrid(QWidget* parent = nullptr);

    // Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime, yellow, blue,
    // fuchsia, aqua, white.
    static QColor standardColor(int index);

    int backgroundIndex() const { return backgroundIndex_; }
    // Indexes outside 0..15 are ignored.
    void setBackgroundIndex(int index);
    QColor backgroundColor() const { return standardColor(backgroundIndex_); }

    // The cell under a point of the widget, or -1.
    int cellAt(QPoint point) const;
    QRect cellRect(int index) const;

    // What a drag from a grid carries: the background colour as "#rrggbb" text under this type.
    static constexpr QLatin1String MimeType{"application/x-cantrevo-grid-color"};
    // The colour a drag from a grid carries; nothing for any other drag.
    static std::optional<QColor> droppedColor(const QMimeData* data);

    // Runs each drag from a grid in place of QDrag::exec while set, so that a test carries the
    // drag to its target itself. Returns the runner it replaces.
    using DragRunner = std::function<void(QDrag& drag)>;
    static DragRunner setDragRunner(DragRunner runner);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void backgroundChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag();

    int backgroundIndex_ = WhiteIndex;
    std::optional<QPoint> pressedAt_;
};

} // namespace cantrevo

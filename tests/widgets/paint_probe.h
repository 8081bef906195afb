#pragma once
// Helpers for watching widgets paint: a paint-event counter, rendering at a device-pixel ratio and
// the screen scales a widget must look right at.

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QTest>
#include <QWidget>

// Lets GoogleTest print colours as their names in failure messages.
inline void PrintTo(const QColor& colour, std::ostream* out) {
    *out << colour.name(QColor::HexArgb).toStdString();
}

namespace cantrevo {

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// Delivers every event posted so far; a repaint asked for is made while its request is delivered.
inline void settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Shows the widget and waits until it has painted itself.
inline bool showPainted(QWidget& widget, const PaintCounter& counter) {
    widget.show();
    const bool painted = QTest::qWaitFor([&] { return counter.count() > 0; });
    settle();
    return painted;
}

// Whether the widget paints again for what change does to it, once the events it posts are delivered.
template <class Change>
bool repaintsOn(const PaintCounter& counter, Change change) {
    settle();
    const int before = counter.count();
    change();
    settle();
    return counter.count() > before;
}

// The widget drawn into an image of its size at the device-pixel ratio, on white.
inline QImage renderAt(QWidget& widget, double dpr) {
    QImage image(QSize(static_cast<int>(std::lround(widget.width() * dpr)),
                       static_cast<int>(std::lround(widget.height() * dpr))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

struct RatioCase {
    const char* name;
    double dpr;
};

// The screen scales in common use, whole and fractional.
inline auto everyScreenRatio() {
    return ::testing::Values(RatioCase{"AtOne", 1}, RatioCase{"AtOneAndAQuarter", 1.25},
                             RatioCase{"AtOneAndAHalf", 1.5}, RatioCase{"AtTwo", 2});
}

} // namespace cantrevo

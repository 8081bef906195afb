#pragma once
// Painting on whole device pixels at any device-pixel ratio, for the widgets of this folder.

#include <QPainter>
#include <QRect>
#include <QString>
#include <QTransform>

namespace cantrevo {

// A logical length in whole device pixels at a device-pixel ratio, at least one.
int devicePx(double logical, double ratio);

// Device pixels per logical pixel of a mapping from logical to device coordinates; 1 for one that
// mirrors or collapses.
double devicePixelRatioOf(const QTransform& logicalToDevice);

// Switches a painter to device coordinates for as long as it lives, so that every edge a widget
// draws falls on a pixel of the screen or image it is painted on, whatever the scale (1.25 and 1.5
// included) and wherever the widget lies in its window. Text is still laid out in logical units.
class DevicePixels {
public:
    DevicePixels(QPainter& painter, QSize logicalSize);
    ~DevicePixels();
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

    // Device pixels per logical pixel.
    double ratio() const { return ratio_; }
    // The widget's rectangle in device pixels, its edges rounded to the nearest pixel boundary.
    QRect bounds() const { return bounds_; }
    // A logical length in whole device pixels, at least one.
    int px(double logical) const;
    // Draws text in the widget's logical coordinates, where the font is laid out.
    void drawText(const QRectF& logicalRect, int flags, const QString& text);
    // A rectangle given in device pixels, in logical units.
    QRectF logical(const QRect& deviceRect) const;

private:
    QPainter& painter_;
    QTransform world_; // what the painter drew with before
    QTransform logicalToDevice_;
    double ratio_;
    QRect bounds_;
};

} // namespace cantrevo

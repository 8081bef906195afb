/*
 * Fills a splitter handle with one colour from a left press to the left release, by filtering the
 * handle's events. Press and release keep a set of held handles and ask for a repaint, and the
 * paint event that follows looks the handle up in that set to choose between the fill and the
 * style's own drawing.
 */
#include "widgets/pressed_handles.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QSet>
#include <QSplitter>

namespace cantrevo {

namespace {

class PressedHandles : public QObject {
public:
    // Owned by the splitter; watches the handles it has now. Handle 0 stands before the first pane
    // and is never shown.
    PressedHandles(QSplitter& splitter, const QColor& color) : QObject(&splitter), color_(color) {
        for (int i = 1; i < splitter.count(); ++i)
            splitter.handle(i)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* handle = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                held_.insert(handle);
                handle->update();
            }
            break;
        case QEvent::MouseButtonRelease:
            // remove() tells whether the handle was held, so a release without a recorded press
            // asks for no repaint.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && held_.remove(handle))
                handle->update();
            break;
        case QEvent::Paint:
            if (held_.contains(handle)) {
                QPainter painter(handle);
                painter.fillRect(handle->rect(), color_);
                // True keeps the handle's own paintEvent from running and drawing over the fill.
                return true;
            }
            break;
        default:
            break;
        }
        // Presses and releases go on to the handle, which needs them to drag.
        return false;
    }

private:
    QColor color_;
    QSet<QObject*> held_;
};

} // namespace

void colourHandlesWhilePressed(QSplitter& splitter, const QColor& color) {
    new PressedHandles(splitter, color);
}

} // namespace cantrevo

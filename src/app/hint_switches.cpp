/*
 * Filters the tooltip events of watched controls, deciding each time from two dynamic properties
 * read up the chain of parents, so that a changed switch takes effect at the next tooltip.
 */
#include "app/hint_switches.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace cantrevo {

namespace {

const char* const showHintProperty = "showHint";
const char* const parentShowHintProperty = "parentShowHint";

} // namespace

HintSwitches::HintSwitches(QWidget* window) : QObject(window), window_(window) {}

void HintSwitches::watch(QWidget* control) {
    control->installEventFilter(this);
}

void HintSwitches::setShowHint(QWidget* control, bool show) {
    control->setProperty(showHintProperty, show);
}

void HintSwitches::setParentShowHint(QWidget* control, bool follow) {
    control->setProperty(parentShowHintProperty, follow);
}

bool HintSwitches::showsHint(const QWidget* control) const {
    for (const QWidget* widget = control; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == window_)
            return false;
        const QVariant follow = widget->property(parentShowHintProperty);
        // A control without the property follows its parent. The first one set not to follow
        // decides for the control asked about, and without a showHint of its own it gives false.
        if (follow.isValid() && !follow.toBool())
            return widget->property(showHintProperty).toBool();
    }
    return false;
}

bool HintSwitches::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the event, so no tooltip appears.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType())
        return !showsHint(static_cast<QWidget*>(watched));
    return false;
}

} // namespace cantrevo

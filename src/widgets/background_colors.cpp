/*
 * Each kind of widget maps to one palette role, Base for lists and Window for panels, and both
 * setters share one helper.
 */
#include "widgets/background_colors.h"

#include <QPalette>
#include <QWidget>

namespace cantrevo {

namespace {

// Works on a copy of the palette, so nothing changes until it is set back; without a group,
// setColor covers active, inactive and disabled.
void setPaletteColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
    QPalette colors = widget.palette();
    colors.setColor(role, color);
    widget.setPalette(colors);
}

} // namespace

QColor listBackground(const QWidget& list) {
    return list.palette().color(QPalette::Base);
}

void setListBackground(QWidget& list, const QColor& color) {
    setPaletteColor(list, QPalette::Base, color);
}

QColor panelBackground(const QWidget& panel) {
    return panel.palette().color(QPalette::Window);
}

void setPanelBackground(QWidget& panel, const QColor& color) {
    setPaletteColor(panel, QPalette::Window, color);
}

} // namespace cantrevo

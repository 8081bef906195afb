#pragma once
// The colour a list shows behind its items and the colour a panel fills itself with, both kept in
// the widget's palette. Main thread only.

#include <QColor>

class QWidget;

namespace cantrevo {

// A list's background: its palette's base colour.
QColor listBackground(const QWidget& list);
void setListBackground(QWidget& list, const QColor& color);

// The background of a panel that fills it (autoFillBackground): its palette's window colour.
QColor panelBackground(const QWidget& panel);
void setPanelBackground(QWidget& panel, const QColor& color);

} // namespace cantrevo

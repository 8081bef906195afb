#pragma once
// Paints a splitter's handles in one colour while the mouse holds them down, and as the style draws
// them otherwise. Unlike a style sheet it leaves the splitter's children under the plain style, so
// that their palettes, such as a list's background colour, keep showing. Main thread only.

#include <QColor>

class QSplitter;

namespace cantrevo {

// Takes the handles the splitter has now.
void colourHandlesWhilePressed(QSplitter& splitter, const QColor& color);

} // namespace cantrevo

#pragma once
// The buttons of the window's toolbars: their names, glyphs and size, and the tooltips of a
// toolbar that floats. Main thread.

#include <initializer_list>

class QToolBar;

namespace cantrevo {

class HintSwitches;

// Names each toolbar's buttons, gives them their glyphs and size, lets hints decide their tooltips,
// and lets a floating toolbar show its buttons' tooltips until it is docked again.
void setUpToolbarButtons(std::initializer_list<QToolBar*> toolbars, HintSwitches& hints);

} // namespace cantrevo

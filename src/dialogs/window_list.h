#pragma once
// The main window's two lists, by the numbers the window stores for them.

namespace cantrevo {

enum class WindowList : unsigned char { Passed = 0, Audition = 1 };

} // namespace cantrevo

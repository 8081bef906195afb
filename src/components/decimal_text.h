#pragma once
// Numbers as the windows write them: the shortest text of up to 15 figures, with the locale's
// decimal separator and no grouping. Main thread (the default locale is the application's).

#include <QString>

namespace cantrevo {

QString generalText(double value);

// generalText cut (not rounded) to at most digits figures after the separator: (3, 12.3456) gives
// "12.345", (3, 2.0) gives "2". A value first held in single precision keeps its error: (3, 95.7f)
// gives "95.699".
QString floatToStrDec(int digits, double value);

} // namespace cantrevo

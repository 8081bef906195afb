#pragma once
// How the window's two level meters look and move: green to yellow bars on black, two peaks held
// briefly, a quick step-up decay. Main thread.

#include "audio/audio_types.h"

namespace cantrevo {

class MMLevel;

// Gives meter the window's look and behaviour and shows channel on it.
void setUpAuditionMeter(MMLevel& meter, MMChannel channel);

} // namespace cantrevo

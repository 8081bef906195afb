#pragma once
// Converting the wave loaded in an MMWave into a new PCM WAVE file of another format, one second at
// a time, through a temporary file in the target's folder that replaces the target only when it is
// complete. Main thread only: the event loop runs after every second, so commands (and a cancel
// through the wave's OnProgress) can arrive meanwhile.

#include "audio/wave.h"
#include "platform/wave_format.h"

#include <string>

namespace cantrevo {

// Returns when fileName holds the converted file; otherwise raises EMMWaveError and leaves an
// existing fileName as it was. The wave is left closed, its file still loaded. The wave's OnProgress
// hears (bytes done, bytes in all) after every second written and may cancel.
void ConvertWaveFile(MMWave& wave, const std::string& fileName, const WaveFormatEx* targetFormat);

} // namespace cantrevo

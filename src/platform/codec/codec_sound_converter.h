#pragma once
// Lets the sound layer's mapper device play every format the codec manager turns into PCM: each
// buffer written is converted, as it is written, into the PCM format the manager suggests.
// Install on the main thread; the conversions then run on the thread that writes the buffers.

namespace cantrevo {

class CodecManager;

// From now on the mapper converts through manager, which must outlive its use.
void useCodecManagerForSoundMapper(CodecManager& manager);

} // namespace cantrevo

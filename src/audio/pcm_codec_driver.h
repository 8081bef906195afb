#pragma once
// The codec manager's driver for PCM to PCM (8 or 16 bits, mono or stereo, any rate) over the
// program's PCM converter. Register it at start-up, before streams are opened from other threads.

namespace cantrevo {

class CodecManager;

// Registers the PCM driver with manager; nothing when it is registered there already.
void registerPcmCodecDriver(CodecManager& manager);

} // namespace cantrevo

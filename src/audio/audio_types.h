#pragma once
// Enumerations and the device number shared by the wave object and every audio chain component.
// Values keep their declaration order (0, 1, ...), which stored settings and descriptions rely on.

#include <cstdint>

namespace cantrevo {

enum MMBits : uint8_t { b8Bit, b16Bit };

enum MMMode : uint8_t { mMono, mStereo };

enum MMTimeFormats : uint8_t { tfMillisecond, tfByte, tfSample };

// How the wave output handles buffers the device has finished with.
enum MMCBMode : uint8_t { cmWindow, cmCallback, cmThread };

enum MMChannel : uint8_t { chBoth, chLeft, chRight };

// Which crossing of the trigger level an oscilloscope display waits for.
enum MMTriggerMode : uint8_t { tmNone, tmUpFlank, tmDownFlank };

// How a level meter's bar falls back.
enum MMDecayMode : uint8_t { dmNone, dmStepUp, dmExponential, dmUniform };

// A sound device number; the two negative values name no single device.
using MMDeviceId = int32_t;
constexpr MMDeviceId MapperId = -1;    // the system's default device
constexpr MMDeviceId badDeviceId = -2; // no valid device

} // namespace cantrevo

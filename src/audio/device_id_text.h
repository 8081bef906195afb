#pragma once
// Device numbers as stored in settings and descriptions: MapperId and badDeviceId by name, every
// other number as its decimal text. Pure functions, safe from any thread.

#include "audio/audio_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace cantrevo {

// "MapperId" for -1, "badDeviceId" for -2, the decimal number otherwise.
std::string deviceIdToText(MMDeviceId id);

// The names compare without regard to case; otherwise a whole decimal number in the 32-bit range.
// Anything else is no device number (nullopt).
std::optional<MMDeviceId> deviceIdFromText(std::string_view text);

} // namespace cantrevo

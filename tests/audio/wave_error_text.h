#pragma once
// The text of the EMMWaveError an action raises, so that a test can compare the message exactly.

#include "audio/wave.h"

#include <functional>
#include <string>

namespace cantrevo {

inline std::string waveErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EMMWaveError& error) {
        return error.what();
    }
    return "no EMMWaveError";
}

} // namespace cantrevo

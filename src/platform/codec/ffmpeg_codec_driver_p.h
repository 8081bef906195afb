#pragma once
// The decoder driver over FFmpeg's libavcodec: turns the compressed WAVE formats into 16-bit PCM of
// the source's rate and channels. Private to the platform library; the codec manager registers it.

#include "platform/codec/codec_manager.h"

#include <memory>

namespace cantrevo {

std::unique_ptr<CodecDriver> makeFfmpegCodecDriver();

} // namespace cantrevo

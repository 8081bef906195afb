#pragma once
// Uncompressed PCM of the four kinds the program handles (8 or 16 bits, mono or stereo): checking and
// building format records, converting between kinds and rates, sizing a conversion, trigger search.
// Threads: every routine is reentrant and touches only its arguments, so any thread may call it.
// None allocates, throws or keeps state between calls; failure is reported through the result.

#include "audio/audio_types.h"
#include "platform/wave_format.h"

#include <cstdint>

namespace cantrevo {

// True for a PCM record of 8 or 16 bits, 1 or 2 channels and 4000 to 100000 Hz; false for nullptr.
bool pcmIsValidFormat(const WaveFormatEx* format);

// Fills every field of format as PCM; the values are taken as given, unchecked.
void pcmBuildWaveHeader(WaveFormatEx& format, uint16_t bits, uint16_t channels, uint32_t rate);

// The exact number of bytes pcmConvert writes for sourceBytes of source data, so that a target buffer
// of this size always suffices; 0 when sourceBytes <= 0. -1 when either record is not PCM of 8 or 16
// bits with 1 or 2 channels and a non-zero rate (the 4000..100000 Hz range is not applied).
int64_t pcmConvertedSize(const WaveFormatEx* source, const WaveFormatEx* target, int64_t sourceBytes);

// Converts the whole frames of sourceBytes (a trailing partial frame is ignored) into the target's kind
// and rate, repeating or dropping frames to change the rate, and returns the bytes written. Each call
// starts the rate pattern afresh. A sourceBytes of 0 or less is returned unchanged; -1 when a record is
// refused as by pcmConvertedSize or a buffer is nullptr. The buffers must not overlap.
int64_t pcmConvert(const WaveFormatEx* source, const void* sourceData, int64_t sourceBytes,
                   const WaveFormatEx* target, void* targetData);

// Byte offset of the later sample of the first pair of consecutive samples that crosses levelPercent
// (of full scale) in the given direction; -1 when none does. In stereo data channel picks the pairs
// tested (chBoth: left, then right of the same frames); mono data is tested whatever channel says.
// The last pair of the buffer is not tested.
int64_t pcmFindTrigger(const WaveFormatEx* format, const void* data, int64_t bytes, MMChannel channel,
                       MMTriggerMode mode, int levelPercent);

// Fills the whole frames (nBlockAlign bytes each) that fit in bytes with silence: 128 for 8-bit PCM,
// 0 for any other format. Returns the bytes filled; 0 without a format or a block alignment.
int64_t pcmFillSilence(const WaveFormatEx* format, void* data, int64_t bytes);

} // namespace cantrevo

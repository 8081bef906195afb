#pragma once
// What the FFmpeg decoder driver reads from a compressed wave format record: the codec, how the data
// is cut into blocks and how many sample frames each block gives. Private to the decoder driver.

#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "platform/codec/codec_manager.h"
#include "platform/wave_format.h"

namespace cantrevo {

enum class DecoderFraming {
    SampleFrames, // every block is one sample frame; a run of whole frames decodes as one packet
    Blocks,       // blocks of nBlockAlign bytes, each decoded alone into framesPerBlock frames
    Mp3Frames,    // MPEG audio frames, found by their headers, of framesPerBlock frames each
};

struct DecoderFormat {
    AVCodecID codecId = AV_CODEC_ID_NONE;
    DecoderFraming framing = DecoderFraming::SampleFrames;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerCodedSample = 0;
    uint32_t framesPerBlock = 0;
    uint32_t minBlockBytes = 0; // the shortest block: nBlockAlign, or the shortest MPEG frame
};

// Ok with format filled when the record is one the decoder driver turns into PCM; InvalidParam for a
// malformed record of a format it knows; NotPossible for one it does not decode.
CodecResult readDecoderFormat(const WaveFormatEx& record, DecoderFormat& format);

// The 16-bit PCM format of the source's rate and channels that the decoder gives.
WaveFormatEx decodedPcmFormat(const DecoderFormat& format);

// The most decoded bytes sourceBytes of input can give.
uint64_t maxDecodedBytes(const DecoderFormat& format, uint32_t sourceBytes);

// The length of the MPEG layer 3 frame whose 4 header bytes start at header, or 0 when they are no
// frame header of this format's rate and channels.
uint32_t mp3FrameBytes(const uint8_t* header, const DecoderFormat& format);

} // namespace cantrevo

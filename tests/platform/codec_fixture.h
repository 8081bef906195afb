#pragma once
// Compressed audio made by the tests themselves with libavcodec's encoders, libavcodec's own decoding
// of it as the reference, and decoding through a codec manager stream fed chunk by chunk.

#include <cstdint>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/codec/codec_manager.h"
#include "platform/wave_format.h"

namespace cantrevo::testing {

struct EncodedAudio {
    WaveFormatBuffer format; // the record with its extra bytes
    std::vector<uint8_t> data;
    std::vector<int16_t> original; // the interleaved signal that was encoded
};

struct EncoderSetup {
    const char* encoder;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    int blockBytes; // for the block codecs, 0 for the encoder's own choice
    int64_t bitsPerSec;
};

// A format record with the given fields, an average rate of rate x blockAlign and these extra bytes.
WaveFormatBuffer makeFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                            uint16_t bits, const std::vector<uint8_t>& extra = {});
WaveFormatEx pcm16Format(uint16_t channels, uint32_t rate);
std::vector<uint8_t> le16Bytes(uint16_t value);
// Samples per block, the coefficient count and the seven standard coefficient pairs (the first
// coefficient replaceable).
std::vector<uint8_t> msAdpcmExtra(uint16_t samplesPerBlock, uint16_t coefficientCount = 7,
                                  int16_t firstCoefficient = 256);
// Valid bits, a stereo channel mask and the sub-format of the given tag (its last byte replaceable).
std::vector<uint8_t> extensibleExtra(uint16_t validBits, uint32_t subFormatTag,
                                     uint8_t lastSuffixByte = 0x71);

// Two sines per channel at about -8 dBFS, different in each channel.
std::vector<int16_t> makeTestSignal(uint16_t channels, uint32_t samplesPerSec, uint32_t frames);

// Encodes the test signal with the named libavcodec encoder into a WAVE format record and data.
EncodedAudio encodeWithLibavcodec(const EncoderSetup& setup, uint32_t frames);

// The data cut into packets as a reader of the file would: blocks, MPEG frames (by libavcodec's
// parser), or runs of sample frames.
std::vector<std::vector<uint8_t>> splitPackets(const EncodedAudio& audio);

// libavcodec called directly on those packets; interleaved 16-bit samples.
class DirectDecoder {
public:
    explicit DirectDecoder(const WaveFormatEx& format);
    ~DirectDecoder();
    DirectDecoder(const DirectDecoder&) = delete;
    DirectDecoder& operator=(const DirectDecoder&) = delete;

    // Decodes one packet, handing every frame received to onFrame when it is given.
    void decode(const std::vector<uint8_t>& packet, const std::function<void(const AVFrame&)>& onFrame);

private:
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
};

std::vector<int16_t> decodeDirect(const EncodedAudio& audio);

struct ManagerDecoding {
    std::vector<int16_t> samples;
    bool destOverrun = false;   // a conversion wrote past the destination it was given
    bool boundExceeded = false; // a conversion gave more than the stream size promised
    CodecResult failure = CodecResult::Ok;
};

// Decodes through a stream of manager, as a conversion stage does: a source buffer of
// sourceBufferBytes, new input of at most chunkBytes per conversion behind the bytes the last one
// left over, a destination of the stream's size for the source buffer (or destBytes when not 0).
ManagerDecoding decodeThroughManager(CodecManager& manager, const WaveFormatEx& format,
                                     const std::vector<uint8_t>& data, uint32_t chunkBytes,
                                     uint32_t sourceBufferBytes, uint32_t destBytes = 0);

// How closely decoded follows original: the correlation at the best lag of up to maxLagFrames.
struct Likeness {
    int lagFrames = 0;
    double correlation = 0;
    double snrDb = 0;
};
Likeness compareSignals(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded,
                        uint16_t channels, int maxLagFrames);

} // namespace cantrevo::testing

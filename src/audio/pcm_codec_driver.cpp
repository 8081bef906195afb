/*
 * Adapts the PCM routines of pcm_sup to the codec driver interface. The driver object keeps no
 * state: suggest fills in a target record, query judges a pair of records, and open runs query
 * again before it creates a stream, so a stream holds only records that passed checkPcm. The
 * stream keeps its own copies of both records and hands the whole frames that fit the caller's
 * buffer to pcmConvert.
 */
#include "audio/pcm_codec_driver.h"

#include "audio/pcm_sup.h"
#include "platform/codec/codec_manager.h"

#include <memory>

namespace cantrevo {

namespace {

constexpr std::string_view kDriverName = "PCM converter";

bool isConvertedKind(uint16_t channels, uint16_t bits) {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

// NotPossible for what the converter does not take; InvalidParam for a PCM record whose block
// alignment contradicts its channels and bits.
CodecResult checkPcm(const WaveFormatEx& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM || !isConvertedKind(format.nChannels, format.wBitsPerSample))
        return CodecResult::NotPossible;
    // The block alignment must be the bytes of one frame: 2 channels of 16 bits give 2 * 16 / 8 =
    // 4. PcmCodecStream::convert divides by it, and this test keeps it from being zero.
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8)
        return CodecResult::InvalidParam;
    return CodecResult::Ok;
}

class PcmCodecStream final : public CodecDriverStream {
public:
    PcmCodecStream(const WaveFormatEx& source, const WaveFormatEx& dest) : source_(source), dest_(dest) {
        // The copies hold just the fixed record, so cbSize must not announce extra bytes behind
        // it.
        source_.cbSize = 0;
        dest_.cbSize = 0;
    }

    uint64_t maxOutputBytes(uint32_t sourceBytes) const override {
        return static_cast<uint64_t>(pcmConvertedSize(&source_, &dest_, sourceBytes));
    }

    CodecResult convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest, uint32_t destBytes,
                        uint32_t& sourceBytesUsed, uint32_t& destBytesUsed) override {
        const uint32_t frameBytes = source_.nBlockAlign;
        // Only whole frames are offered: with 4-byte frames, 10 source bytes count as 2 frames.
        const uint32_t fits = mostBlocksFitting(*this, frameBytes, sourceBytes / frameBytes, destBytes);
        sourceBytesUsed = fits * frameBytes;
        destBytesUsed = 0;
        // Not an error: Ok with both counts at 0 says that nothing was converted.
        if (fits == 0)
            return CodecResult::Ok;
        const int64_t written = pcmConvert(&source_, source, sourceBytesUsed, &dest_, dest);
        if (written < 0)
            return CodecResult::InvalidParam;
        destBytesUsed = static_cast<uint32_t>(written);
        return CodecResult::Ok;
    }

private:
    WaveFormatEx source_;
    WaveFormatEx dest_;
};

class PcmCodecDriver final : public CodecDriver {
public:
    std::string_view name() const override { return kDriverName; }

    CodecResult suggest(const WaveFormatEx& source, WaveFormatEx& dest, uint32_t flags) const override {
        if (CodecResult checked = checkPcm(source); checked != CodecResult::Ok)
            return checked;
        if ((flags & CODEC_SUGGEST_FORMATTAG) != 0 && dest.wFormatTag != WAVE_FORMAT_PCM)
            return CodecResult::NotPossible;
        // Each flag marks a field the caller has fixed in dest; the others follow source. A mono
        // 8-bit source at 22050 Hz, with only the bits flag set and 16 in dest, gives mono 16-bit
        // at 22050 Hz.
        const uint16_t channels = (flags & CODEC_SUGGEST_CHANNELS) != 0 ? dest.nChannels : source.nChannels;
        const uint32_t rate =
            (flags & CODEC_SUGGEST_SAMPLERATE) != 0 ? dest.nSamplesPerSec : source.nSamplesPerSec;
        const uint16_t bits =
            (flags & CODEC_SUGGEST_BITSPERSAMPLE) != 0 ? dest.wBitsPerSample : source.wBitsPerSample;
        if (!isConvertedKind(channels, bits) || rate == 0)
            return CodecResult::NotPossible;
        // Must come last, because it overwrites the dest fields read above; a refusal leaves dest
        // as it was.
        pcmBuildWaveHeader(dest, bits, channels, rate);
        return CodecResult::Ok;
    }

    CodecResult query(const WaveFormatEx& source, const WaveFormatEx& dest) const override {
        if (CodecResult checked = checkPcm(source); checked != CodecResult::Ok)
            return checked;
        return checkPcm(dest);
    }

    CodecResult open(const WaveFormatEx& source, const WaveFormatEx& dest,
                     std::unique_ptr<CodecDriverStream>& stream) const override {
        if (CodecResult checked = query(source, dest); checked != CodecResult::Ok)
            return checked;
        stream = std::make_unique<PcmCodecStream>(source, dest);
        return CodecResult::Ok;
    }
};

} // namespace

void registerPcmCodecDriver(CodecManager& manager) {
    // A second registration is refused by name, leaving the first in place.
    manager.registerDriver(std::make_unique<PcmCodecDriver>());
}

} // namespace cantrevo

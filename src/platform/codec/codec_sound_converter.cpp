/*
 * Gives the sound layer a converter from a source format into the PCM format the codec manager
 * suggests for it. The installed factory asks the manager for that format, opens a stream and
 * wraps it in an object that closes it again when destroyed. Each buffer is appended to the bytes
 * left from the one before and converted through a freshly prepared header, and the unused tail is
 * kept for the next call.
 */
#include "platform/codec/codec_sound_converter.h"

#include "platform/codec/codec_manager.h"
#include "platform/sound/sound_device.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace cantrevo {

namespace {

// A buffer may end inside a block (an MPEG frame over a byte-aligned format); what is left is kept
// and converted in front of the next buffer. This covers the longest such remainder.
constexpr uint32_t kCarriedBytesAllowance = 4096;

class CodecSoundConverter final : public SoundFormatConverter {
public:
    // A format with blocks larger than 4096 bytes can leave almost a whole block over, so the
    // allowance grows with the alignment: 8192-byte blocks leave up to 8191 bytes.
    CodecSoundConverter(CodecManager& manager, CodecStreamHandle stream, const WaveFormatEx& pcm,
                        uint16_t sourceBlockAlign)
        : manager_(manager), stream_(stream), pcm_(pcm),
          carriedAllowance_(std::max<uint32_t>(kCarriedBytesAllowance, sourceBlockAlign)) {}
    ~CodecSoundConverter() override { manager_.streamClose(stream_, 0); }
    CodecSoundConverter(const CodecSoundConverter&) = delete;
    CodecSoundConverter& operator=(const CodecSoundConverter&) = delete;

    const WaveFormatEx& pcmFormat() const override { return pcm_; }

    uint32_t pcmBytesFor(uint32_t sourceBytes) const override {
        // The output is sized for the new bytes plus the carried ones. The sum stops at the 32-bit
        // maximum instead of wrapping round to a small number.
        const uint32_t withCarried = sourceBytes > std::numeric_limits<uint32_t>::max() - carriedAllowance_
                                         ? std::numeric_limits<uint32_t>::max()
                                         : sourceBytes + carriedAllowance_;
        uint32_t pcmBytes = 0;
        if (manager_.streamSize(stream_, withCarried, &pcmBytes, CODEC_SIZE_SOURCE) != CodecResult::Ok)
            return 0;
        return pcmBytes;
    }

    uint32_t convert(const uint8_t* source, uint32_t sourceBytes, bool endOfData, uint8_t* pcm) override {
        input_.insert(input_.end(), source, source + sourceBytes);
        const uint32_t pcmBytes = pcmBytesFor(sourceBytes);
        // streamPrepareHeader refuses a zero length, which check would turn into an exception, so
        // such a call ends here.
        if (input_.empty() || pcmBytes == 0)
            return 0;
        CodecStreamHeader header;
        header.source = input_.data();
        header.sourceBytes = static_cast<uint32_t>(input_.size());
        header.dest = pcm;
        header.destBytes = pcmBytes;
        check(manager_.streamPrepareHeader(stream_, &header, 0));
        const uint32_t flags = CODEC_CONVERT_BLOCKALIGN | (endOfData ? CODEC_CONVERT_END : 0);
        const CodecResult converted = manager_.streamConvert(stream_, &header, flags);
        // input_ must not change between preparing and unpreparing, as the header points into its
        // storage. Unpreparing comes before converted is examined, so it also happens after a
        // failed conversion.
        check(manager_.streamUnprepareHeader(stream_, &header, 0));
        check(converted);
        // With 100 carried and 1000 new bytes in blocks of 417, two blocks use 834 and 266 stay
        // for the next call.
        input_.erase(input_.begin(), input_.begin() + header.sourceBytesUsed);
        return header.destBytesUsed;
    }

    void reset() override {
        input_.clear();
        check(manager_.streamReset(stream_, 0));
    }

private:
    // The header is this converter's own and the stream open, so only memory can run short.
    static void check(CodecResult result) {
        if (result == CodecResult::NoMemory)
            throw std::bad_alloc();
        if (result != CodecResult::Ok)
            throw std::logic_error("the codec manager refused a conversion of an open stream");
    }

    CodecManager& manager_;
    const CodecStreamHandle stream_;
    const WaveFormatEx pcm_;
    const uint32_t carriedAllowance_;
    std::vector<uint8_t> input_; // bytes left by the last buffer, then the new buffer
};

std::unique_ptr<SoundFormatConverter> makeConverter(CodecManager& manager, const WaveFormatEx& source) {
    WaveFormatEx pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    // Only the format tag is fixed to PCM; channels, rate and sample size are left for the driver
    // to fill in.
    if (manager.formatSuggest(&source, &pcm, sizeof pcm, CODEC_SUGGEST_FORMATTAG) != CodecResult::Ok)
        return nullptr;
    CodecStreamHandle stream{};
    if (manager.streamOpen(&stream, &source, &pcm, 0) != CodecResult::Ok)
        return nullptr;
    return std::make_unique<CodecSoundConverter>(manager, stream, pcm, source.nBlockAlign);
}

} // namespace

void useCodecManagerForSoundMapper(CodecManager& manager) {
    setSoundConverterFactory(
        [&manager](const WaveFormatEx& source) { return makeConverter(manager, source); });
}

} // namespace cantrevo

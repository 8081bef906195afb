/*
 * Converts sample data between wave formats by offering each request to the registered drivers in
 * order of registration and taking the first that accepts it. An opened conversion is kept in a
 * map under a numeric handle, and later calls look it up there again. A caller opens a stream,
 * prepares a header with its buffers, converts as often as needed, unprepares the header and
 * closes the stream. One mutex guards the driver list and the stream map, but it is not held while
 * data is converted, so streams in different threads do not wait for one another's conversions.
 */
#include "platform/codec/codec_manager.h"

#include "platform/codec/ffmpeg_codec_driver_p.h"

#include <limits>

namespace cantrevo {

namespace {

constexpr uint32_t kSuggestFlags =
    CODEC_SUGGEST_FORMATTAG | CODEC_SUGGEST_CHANNELS | CODEC_SUGGEST_SAMPLERATE | CODEC_SUGGEST_BITSPERSAMPLE;
constexpr uint32_t kOpenFlags = CODEC_OPEN_QUERY | CODEC_OPEN_NONREALTIME;

// A format record with its extra bytes fits in 1025 bytes; PCM records carry none that count.
constexpr uint16_t kMaxFormatExtraBytes = 1025 - sizeof(WaveFormatEx);

// The checks every record passes before any driver sees it; a driver checks what its codec needs.
CodecResult checkRecord(const WaveFormatEx* format) {
    if (format == nullptr)
        return CodecResult::InvalidParam;
    // With an 18-byte record the limit is 1007 extra bytes. cbSize is not looked at for PCM, so a
    // PCM record with a stray value there still passes.
    if (format->wFormatTag != WAVE_FORMAT_PCM && format->cbSize > kMaxFormatExtraBytes)
        return CodecResult::InvalidParam;
    if (format->nChannels == 0)
        return CodecResult::InvalidParam;
    if (format->nSamplesPerSec == 0)
        return CodecResult::InvalidParam;
    // streamSize divides by the source's block alignment, so a zero has to be stopped here.
    if (format->nBlockAlign == 0)
        return CodecResult::InvalidParam;
    return CodecResult::Ok;
}

// Keeps the most telling refusal: a driver that found a record malformed says more than one that
// does not handle the format at all.
void noteRefusal(CodecResult refusal, CodecResult& kept) {
    // The first refusal other than NotPossible sticks: the answers NotPossible, InvalidParam,
    // NoMemory leave InvalidParam.
    if (kept == CodecResult::NotPossible)
        kept = refusal;
}

} // namespace

// maxBlocks * blockBytes must fit in 32 bits, because the product is narrowed for maxOutputBytes.
uint32_t mostBlocksFitting(const CodecDriverStream& stream, uint32_t blockBytes, uint32_t maxBlocks,
                           uint64_t destBytes) {
    const auto fitsIn = [&](uint64_t blocks) {
        return stream.maxOutputBytes(static_cast<uint32_t>(blocks * blockBytes)) <= destBytes;
    };
    if (fitsIn(maxBlocks))
        return maxBlocks;
    // The bound grows with the input, so the answer is found by bisection.
    uint64_t fits = 0;
    uint64_t tooMany = maxBlocks;
    // fits starts at 0, for no block at all, and tooMany is always a count known not to fit. With
    // maxBlocks 10 and room for six blocks the pair goes 0/10, 5/10, 5/7, 6/7, and the answer is
    // 6.
    while (tooMany - fits > 1) {
        const uint64_t blocks = fits + (tooMany - fits) / 2;
        if (fitsIn(blocks))
            fits = blocks;
        else
            tooMany = blocks;
    }
    return static_cast<uint32_t>(fits);
}

// Members are destroyed in reverse order of declaration, so streams still open go before the
// drivers that made them.
CodecManager::~CodecManager() = default;

// The position in drivers_ decides who is asked first. A refused driver is not handed back: it is
// destroyed with the parameter.
bool CodecManager::registerDriver(std::unique_ptr<CodecDriver> driver) {
    std::lock_guard lock(mutex_);
    for (const auto& registered : drivers_) {
        if (registered->name() == driver->name())
            return false;
    }
    drivers_.push_back(std::move(driver));
    return true;
}

bool CodecManager::hasDriver(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& registered : drivers_) {
        if (registered->name() == name)
            return true;
    }
    return false;
}

CodecResult CodecManager::formatSuggest(const WaveFormatEx* source, WaveFormatEx* dest, uint32_t destBytes,
                                        uint32_t flags) const {
    if ((flags & ~kSuggestFlags) != 0)
        return CodecResult::InvalidFlag;
    if (CodecResult check = checkRecord(source); check != CodecResult::Ok)
        return check;
    if (dest == nullptr || destBytes < sizeof(WaveFormatEx))
        return CodecResult::InvalidParam;

    // The lock is held while drivers run, so a driver's suggest, query or open must not call back
    // into the manager's locking methods: the mutex is not recursive.
    std::lock_guard lock(mutex_);
    CodecResult kept = CodecResult::NotPossible;
    for (const auto& driver : drivers_) {
        // Each driver works on its own copy, so a refusal cannot leave half-filled fields in the
        // caller's record or in what the next driver sees.
        WaveFormatEx suggestion = *dest;
        CodecResult answer = driver->suggest(*source, suggestion, flags);
        if (answer == CodecResult::Ok) {
            *dest = suggestion;
            return CodecResult::Ok;
        }
        noteRefusal(answer, kept);
    }
    return kept;
}

CodecResult CodecManager::streamOpen(CodecStreamHandle* stream, const WaveFormatEx* source,
                                     const WaveFormatEx* dest, uint32_t flags) {
    const bool query = (flags & CODEC_OPEN_QUERY) != 0;
    // Cleared before any check, so that after a failed open the caller holds None rather than an
    // old handle. A query leaves *stream alone.
    if (stream != nullptr && !query)
        *stream = CodecStreamHandle::None;
    if ((flags & ~kOpenFlags) != 0)
        return CodecResult::InvalidFlag;
    if (stream == nullptr && !query)
        return CodecResult::InvalidParam;
    if (CodecResult check = checkRecord(source); check != CodecResult::Ok)
        return check;
    if (CodecResult check = checkRecord(dest); check != CodecResult::Ok)
        return check;

    std::lock_guard lock(mutex_);
    CodecResult kept = CodecResult::NotPossible;
    for (const auto& driver : drivers_) {
        if (query) {
            CodecResult answer = driver->query(*source, *dest);
            if (answer == CodecResult::Ok)
                return CodecResult::Ok;
            noteRefusal(answer, kept);
            continue;
        }
        std::unique_ptr<CodecDriverStream> conversion;
        CodecResult answer = driver->open(*source, *dest, conversion);
        if (answer == CodecResult::Ok) {
            auto open = std::make_unique<OpenStream>(OpenStream{std::move(conversion), source->nBlockAlign});
            // Counting up before use makes the first handle 1, so that 0 stays free for None.
            streams_.emplace(++lastHandle_, std::move(open));
            *stream = static_cast<CodecStreamHandle>(lastHandle_);
            return CodecResult::Ok;
        }
        noteRefusal(answer, kept);
    }
    return kept;
}

CodecResult CodecManager::streamClose(CodecStreamHandle stream, uint32_t flags) {
    if (flags != 0)
        return CodecResult::InvalidFlag;
    std::lock_guard lock(mutex_);
    if (streams_.erase(static_cast<uint64_t>(stream)) == 0)
        return CodecResult::InvalidHandle;
    return CodecResult::Ok;
}

// The lock covers only the lookup. The pointer stays good while other streams are opened or
// closed, since the map holds each OpenStream through a unique_ptr, but it ends with streamClose
// of this stream, which must not run beside a call still using it.
CodecManager::OpenStream* CodecManager::findStream(CodecStreamHandle stream) const {
    std::lock_guard lock(mutex_);
    auto found = streams_.find(static_cast<uint64_t>(stream));
    return found == streams_.end() ? nullptr : found->second.get();
}

CodecResult CodecManager::streamSize(CodecStreamHandle stream, uint32_t inputBytes, uint32_t* outputBytes,
                                     uint32_t flags) const {
    if (flags != CODEC_SIZE_SOURCE && flags != CODEC_SIZE_DESTINATION)
        return CodecResult::InvalidFlag;
    const OpenStream* open = findStream(stream);
    if (open == nullptr)
        return CodecResult::InvalidHandle;
    if (outputBytes == nullptr)
        return CodecResult::InvalidParam;
    *outputBytes = 0;
    constexpr uint64_t kMaxBytes = std::numeric_limits<uint32_t>::max();

    if (flags == CODEC_SIZE_SOURCE) {
        const uint64_t bound = open->conversion->maxOutputBytes(inputBytes);
        if (bound == 0 || bound > kMaxBytes)
            return CodecResult::NotPossible;
        *outputBytes = static_cast<uint32_t>(bound);
        return CodecResult::Ok;
    }

    const uint32_t blockBytes = open->sourceBlockAlign;
    // Dividing by the block size keeps the byte count within 32 bits: 4-byte blocks give at most
    // 1073741823 blocks, or 4294967292 bytes.
    const uint32_t fits = mostBlocksFitting(*open->conversion, blockBytes,
                                            static_cast<uint32_t>(kMaxBytes / blockBytes), inputBytes);
    if (fits == 0)
        return CodecResult::NotPossible;
    *outputBytes = fits * blockBytes;
    return CodecResult::Ok;
}

// The order settles which error a caller sees when several things are wrong: flags, then handle,
// then header. knownFlags is the mask of bits the calling method accepts, 0 for none. *open is set
// before the header is checked, so it should be used only after Ok.
CodecResult CodecManager::checkHeaderCall(CodecStreamHandle stream, const CodecStreamHeader* header,
                                          uint32_t flags, uint32_t knownFlags, OpenStream** open) const {
    if ((flags & ~knownFlags) != 0)
        return CodecResult::InvalidFlag;
    OpenStream* found = findStream(stream);
    if (found == nullptr)
        return CodecResult::InvalidHandle;
    if (open != nullptr)
        *open = found;
    if (header == nullptr || header->structBytes != sizeof(CodecStreamHeader))
        return CodecResult::InvalidParam;
    return CodecResult::Ok;
}

CodecResult CodecManager::streamPrepareHeader(CodecStreamHandle stream, CodecStreamHeader* header,
                                              uint32_t flags) {
    if (CodecResult check = checkHeaderCall(stream, header, flags, 0); check != CodecResult::Ok)
        return check;
    if ((header->status & CODEC_HEADER_PREPARED) != 0)
        return CodecResult::InvalidParam;
    if (header->source == nullptr || header->sourceBytes == 0 || header->dest == nullptr ||
        header->destBytes == 0)
        return CodecResult::InvalidParam;

    header->preparedStream = stream;
    header->preparedSource = header->source;
    header->preparedSourceBytes = header->sourceBytes;
    header->preparedDest = header->dest;
    header->preparedDestBytes = header->destBytes;
    header->status = (header->status | CODEC_HEADER_PREPARED) & ~CODEC_HEADER_DONE;
    return CodecResult::Ok;
}

CodecResult CodecManager::streamUnprepareHeader(CodecStreamHandle stream, CodecStreamHeader* header,
                                                uint32_t flags) {
    if (CodecResult check = checkHeaderCall(stream, header, flags, 0); check != CodecResult::Ok)
        return check;
    if ((header->status & CODEC_HEADER_PREPARED) == 0 || header->preparedStream != stream)
        return CodecResult::Unprepared;
    // Lengths shortened for a conversion have to be restored first: a header prepared with 4096
    // source bytes and converted with 1000 is refused here until sourceBytes is 4096 again. After
    // a refusal it stays prepared.
    if (header->source != header->preparedSource || header->sourceBytes != header->preparedSourceBytes ||
        header->dest != header->preparedDest || header->destBytes != header->preparedDestBytes)
        return CodecResult::InvalidParam;

    header->preparedStream = CodecStreamHandle::None;
    header->preparedSource = nullptr;
    header->preparedSourceBytes = 0;
    header->preparedDest = nullptr;
    header->preparedDestBytes = 0;
    header->status &= ~CODEC_HEADER_PREPARED;
    return CodecResult::Ok;
}

CodecResult CodecManager::streamConvert(CodecStreamHandle stream, CodecStreamHeader* header, uint32_t flags) {
    OpenStream* open = nullptr;
    if (CodecResult check =
            checkHeaderCall(stream, header, flags, CODEC_CONVERT_BLOCKALIGN | CODEC_CONVERT_END, &open);
        check != CodecResult::Ok)
        return check;
    if ((header->status & CODEC_HEADER_PREPARED) == 0 || header->preparedStream != stream)
        return CodecResult::Unprepared;
    // The buffers are those given at preparation; the lengths may shrink but never grow past them.
    if (header->source != header->preparedSource || header->sourceBytes > header->preparedSourceBytes ||
        header->dest != header->preparedDest || header->destBytes > header->preparedDestBytes)
        return CodecResult::InvalidParam;

    header->status &= ~CODEC_HEADER_DONE;
    header->sourceBytesUsed = 0;
    header->destBytesUsed = 0;
    CodecDriverStream& conversion = *open->conversion;
    CodecResult result =
        conversion.convert(header->source, header->sourceBytes, header->dest, header->destBytes,
                           header->sourceBytesUsed, header->destBytesUsed);
    if (result == CodecResult::Ok && (flags & CODEC_CONVERT_END) != 0) {
        uint32_t finished = 0;
        // finish gets only what convert left: if convert used 1000 of 1044 bytes, it gets the last
        // 44 and the room still free in dest. On success all 1044 count as used, including bytes
        // the codec could make nothing of.
        result = conversion.finish(
            header->source + header->sourceBytesUsed, header->sourceBytes - header->sourceBytesUsed,
            header->dest + header->destBytesUsed, header->destBytes - header->destBytesUsed, finished);
        // The reset happens whether or not finish succeeded, so the next conversion does not
        // continue from data that has ended.
        conversion.reset();
        if (result == CodecResult::Ok) {
            header->sourceBytesUsed = header->sourceBytes;
            header->destBytesUsed += finished;
        }
    }
    if (result == CodecResult::Ok)
        header->status |= CODEC_HEADER_DONE;
    return result;
}

CodecResult CodecManager::streamReset(CodecStreamHandle stream, uint32_t flags) {
    if (flags != 0)
        return CodecResult::InvalidFlag;
    OpenStream* open = findStream(stream);
    if (open == nullptr)
        return CodecResult::InvalidHandle;
    open->conversion->reset();
    return CodecResult::Ok;
}

namespace {

struct ProgramCodecManager : CodecManager {
    ProgramCodecManager() { registerDriver(makeFfmpegCodecDriver()); }
};

} // namespace

CodecManager& codecManager() {
    // A function-local static is built on the first call, and the language makes concurrent first
    // calls wait until the driver is registered.
    static ProgramCodecManager manager;
    return manager;
}

} // namespace cantrevo

#include "playback/codec_chain.h"

#include "playback/codec_access.h"

#include <cstring>

namespace cantrevo {

namespace {

// A record made here for an intermediate format, with room for any extra bytes the manager adds.
constexpr std::size_t kIntermediateRecordBytes = 1025;

uint32_t streamFlags(bool realTime) {
    return realTime ? 0 : CODEC_OPEN_NONREALTIME;
}

bool canOpen(CodecManager& manager, const WaveFormatEx* source, const WaveFormatEx* dest, bool realTime) {
    return manager.streamOpen(nullptr, source, dest, CODEC_OPEN_QUERY | streamFlags(realTime)) ==
           CodecResult::Ok;
}

bool suggest(CodecManager& manager, const WaveFormatEx* source, WaveFormatBuffer& dest, uint32_t flags) {
    return manager.formatSuggest(source, dest.get(), static_cast<uint32_t>(dest.size()), flags) ==
           CodecResult::Ok;
}

// The format to pass through on the way from source to dest when no single stream leads there.
bool findIntermediate(CodecManager& manager, const WaveFormatEx* source, const WaveFormatEx* dest,
                      bool realTime, WaveFormatBuffer& intermediate) {
    intermediate = WaveFormatBuffer(kIntermediateRecordBytes);
    intermediate->nChannels = dest->nChannels;
    intermediate->nSamplesPerSec = dest->nSamplesPerSec;
    if (source->wFormatTag != WAVE_FORMAT_PCM) {
        // Decode to PCM, of dest's channels and rate where the codec gives that, else of its own.
        intermediate->wFormatTag = WAVE_FORMAT_PCM;
        if (suggest(manager, source, intermediate,
                    CODEC_SUGGEST_FORMATTAG | CODEC_SUGGEST_CHANNELS | CODEC_SUGGEST_SAMPLERATE))
            return true;
        return suggest(manager, source, intermediate, CODEC_SUGGEST_FORMATTAG);
    }
    if (dest->nChannels == source->nChannels && dest->nSamplesPerSec == source->nSamplesPerSec)
        return false;
    // PCM: first change channels and rate, in whatever form the manager offers, then the rest.
    if (!suggest(manager, source, intermediate, CODEC_SUGGEST_CHANNELS | CODEC_SUGGEST_SAMPLERATE))
        return false;
    if (canOpen(manager, intermediate.get(), dest, realTime))
        return true;
    intermediate->wBitsPerSample = intermediate->wBitsPerSample == 16 ? 8 : 16;
    return suggest(manager, source, intermediate,
                   CODEC_SUGGEST_CHANNELS | CODEC_SUGGEST_SAMPLERATE | CODEC_SUGGEST_BITSPERSAMPLE);
}

void prepareHeader(CodecStreamHeader& header, uint8_t* source, int32_t sourceBytes, uint8_t* dest,
                   int32_t destBytes) {
    header = CodecStreamHeader{};
    header.source = source;
    header.sourceBytes = static_cast<uint32_t>(sourceBytes);
    header.sourceUser = header.sourceBytes;
    header.dest = dest;
    header.destBytes = static_cast<uint32_t>(destBytes);
    header.destUser = header.destBytes;
}

// Releases a header with the lengths it was prepared with, when it is prepared.
void unprepareHeader(CodecManager& manager, CodecStreamHandle stream, CodecStreamHeader& header) {
    if ((header.status & CODEC_HEADER_PREPARED) == 0)
        return;
    header.sourceBytes = static_cast<uint32_t>(header.sourceUser);
    header.destBytes = static_cast<uint32_t>(header.destUser);
    manager.streamUnprepareHeader(stream, &header, 0);
}

// A new stage from source to dest behind the stages chain has; false (with nothing added) when the
// manager refuses any step of it.
bool addStage(CodecManager& manager, ACMChain& chain, const WaveFormatEx* source, const WaveFormatEx* dest,
              bool realTime) {
    auto stage = std::make_unique<ACMStage>();
    stage->manager = &manager;
    if (manager.streamOpen(&stage->stream, source, dest, streamFlags(realTime)) != CodecResult::Ok)
        return false;

    MemoryBlock ownedSource;
    if (chain.outputBuffer != nullptr) {
        stage->sourceBuffer = chain.outputBuffer;
        stage->sourceSize = chain.outputSize;
    } else if (chain.sourceBuffer != nullptr) {
        stage->sourceBuffer = chain.sourceBuffer;
        stage->sourceSize = chain.sourceSize;
    } else {
        ownedSource = GlobalAllocMem(4 * static_cast<std::size_t>(chain.sourceSize));
        stage->sourceBuffer = ownedSource.data();
        stage->sourceSize = 4 * chain.sourceSize;
    }

    uint32_t outputBytes = 0;
    if (stage->sourceSize <= 0 ||
        manager.streamSize(stage->stream, static_cast<uint32_t>(stage->sourceSize), &outputBytes,
                           CODEC_SIZE_SOURCE) != CodecResult::Ok ||
        outputBytes > INT32_MAX)
        return false;
    stage->outputSize = static_cast<int32_t>(outputBytes);
    stage->outputBuffer = GlobalAllocMem(outputBytes);
    stage->carryBuffer = GlobalAllocMem(2 * static_cast<std::size_t>(stage->sourceSize));

    prepareHeader(stage->header, stage->sourceBuffer, stage->sourceSize, stage->outputBuffer.data(),
                  stage->outputSize);
    if (manager.streamPrepareHeader(stage->stream, &stage->header, 0) != CodecResult::Ok)
        return false;
    prepareHeader(stage->carryHeader, stage->carryBuffer.data(), 2 * stage->sourceSize,
                  stage->outputBuffer.data(), stage->outputSize);
    if (manager.streamPrepareHeader(stage->stream, &stage->carryHeader, 0) != CodecResult::Ok)
        return false;

    if (!ownedSource.isNull()) {
        chain.ownedSource = std::move(ownedSource);
        chain.ownsSource = true;
    }
    chain.outputBuffer = stage->outputBuffer.data();
    chain.outputSize = stage->outputSize;
    chain.stages.push_back(std::move(stage));
    return true;
}

// Walks the path of streams from source to dest (formats that differ), handing each stream of it to
// takeStep in order; false when no path is found or takeStep refuses a stream.
template <typename Step>
bool followPath(CodecManager& manager, const WaveFormatEx* source, const WaveFormatEx* dest, bool realTime,
                const Step& takeStep) {
    if (canOpen(manager, source, dest, realTime))
        return takeStep(source, dest);
    WaveFormatBuffer intermediate;
    if (!findIntermediate(manager, source, dest, realTime, intermediate))
        return false;
    if (!canOpen(manager, source, intermediate.get(), realTime))
        return false;
    if (!takeStep(source, intermediate.get()))
        return false;
    if (ACMFormatsDiffer(intermediate.get(), dest))
        return followPath(manager, intermediate.get(), dest, realTime, takeStep);
    return true;
}

// Runs n new bytes at the start of the stage's source buffer, after the bytes it carried; the bytes
// now at the start of its output buffer, or -1.
int32_t convertStage(ACMStage& stage, int32_t n) {
    CodecStreamHeader* header = &stage.header;
    if (stage.carried > 0) {
        header = &stage.carryHeader;
        MoveMem(stage.sourceBuffer, stage.carryBuffer.data() + stage.carried, n);
    }
    header->sourceBytes = static_cast<uint32_t>(stage.carried + n);
    const CodecResult converted =
        stage.manager->streamConvert(stage.stream, header, CODEC_CONVERT_BLOCKALIGN);
    // Conversions run synchronously, so the done status is there once the call returns.
    if (converted != CodecResult::Ok || (header->status & CODEC_HEADER_DONE) == 0) {
        stage.carried = 0;
        return -1;
    }
    const int32_t unconsumed = static_cast<int32_t>(header->sourceBytes - header->sourceBytesUsed);
    // A stage holds back at most one source buffer's worth; more would mean the stream cannot keep up
    // with its input, and what it left is dropped with the failure.
    if (unconsumed > stage.sourceSize) {
        stage.carried = 0;
        return -1;
    }
    MoveMem(header->source + header->sourceBytesUsed, stage.carryBuffer.data(), unconsumed);
    stage.carried = unconsumed;
    return static_cast<int32_t>(header->destBytesUsed);
}

} // namespace

ACMStage::~ACMStage() {
    if (manager == nullptr || stream == CodecStreamHandle::None)
        return;
    unprepareHeader(*manager, stream, carryHeader);
    unprepareHeader(*manager, stream, header);
    manager->streamClose(stream, 0);
}

ACMChain::~ACMChain() {
    while (!stages.empty())
        stages.pop_back();
}

bool ACMFormatsDiffer(const WaveFormatEx* a, const WaveFormatEx* b) {
    if (a == nullptr || b == nullptr)
        return false;
    return a->wFormatTag != b->wFormatTag || a->wBitsPerSample != b->wBitsPerSample ||
           a->nChannels != b->nChannels || a->nSamplesPerSec != b->nSamplesPerSec;
}

void ACMSuggestPCMFormat(const WaveFormatEx* source, WaveFormatEx& dest) {
    dest = WaveFormatEx{};
    if (source == nullptr)
        return;
    std::memcpy(&dest, source, sizeof(WaveFormatEx));
    if (source->wFormatTag == WAVE_FORMAT_PCM || !acmUsable())
        return;
    CodecManager& manager = *acmManager();
    WaveFormatEx suggestion{};
    suggestion.wFormatTag = WAVE_FORMAT_PCM;
    if (manager.formatSuggest(source, &suggestion, sizeof(suggestion), CODEC_SUGGEST_FORMATTAG) !=
        CodecResult::Ok)
        return;
    if (manager.streamOpen(nullptr, source, &suggestion, CODEC_OPEN_QUERY) != CodecResult::Ok)
        return;
    dest = suggestion;
}

bool ACMCanConvert(const WaveFormatEx* source, const WaveFormatEx* dest, bool realTime) {
    if (!acmUsable() || source == nullptr || dest == nullptr)
        return false;
    if (!ACMFormatsDiffer(source, dest))
        return true;
    return followPath(*acmManager(), source, dest, realTime,
                      [](const WaveFormatEx*, const WaveFormatEx*) { return true; });
}

std::unique_ptr<ACMChain> ACMCreateChain(const WaveFormatEx* source, const WaveFormatEx* dest,
                                         uint8_t* sourceBuffer, int32_t sourceSize, bool realTime) {
    if (!acmUsable() || source == nullptr || dest == nullptr || source->nBlockAlign == 0)
        return nullptr;
    auto chain = std::make_unique<ACMChain>();
    chain->sourceBuffer = sourceBuffer;
    chain->sourceSize = sourceSize / source->nBlockAlign * source->nBlockAlign;
    // Equal formats need no chain.
    if (!ACMFormatsDiffer(source, dest))
        return nullptr;
    CodecManager& manager = *acmManager();
    const auto addStageTo = [&](const WaveFormatEx* from, const WaveFormatEx* to) {
        return addStage(manager, *chain, from, to, realTime);
    };
    if (!followPath(manager, source, dest, realTime, addStageTo))
        return nullptr;
    chain->sourceBuffer = chain->stages.front()->sourceBuffer;
    return chain;
}

int32_t ACMConvertChain(ACMChain* chain, int32_t count) {
    if (chain == nullptr)
        return -1;
    int32_t n = IntClamp(count, 0, chain->sourceSize);
    for (const auto& stage : chain->stages) {
        n = convertStage(*stage, n);
        if (n < 0)
            return -1;
    }
    return n;
}

void ACMResetChain(ACMChain* chain) {
    if (chain == nullptr)
        return;
    for (const auto& stage : chain->stages) {
        stage->carried = 0;
        stage->manager->streamReset(stage->stream, 0);
    }
}

void ACMFreeChain(std::unique_ptr<ACMChain>& chain) {
    chain.reset();
}

} // namespace cantrevo

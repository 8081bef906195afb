#pragma once
// The codec manager: converts sample data from one wave format into another through the drivers
// registered with it (a decoder for the compressed formats, a PCM converter for PCM to PCM).
// Every call is safe from any thread; one stream and its headers must be used by one thread at a time.

#include "platform/wave_format.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cantrevo {

// Result of every manager call; Ok is 0, every failure is not.
enum class CodecResult : uint32_t {
    Ok = 0,
    InvalidHandle, // not an open stream of this manager
    InvalidFlag,   // a flag bit the call does not know
    InvalidParam,  // a missing or malformed format record, header, buffer or length
    NoMemory,
    NotPossible, // no driver converts the formats (or the sizes asked for cannot be met)
    Unprepared,  // the header is not prepared for this stream
};

// High word: major x 256 + minor.
constexpr uint32_t CODEC_MANAGER_VERSION = 0x02000000;

// Stream open flags: only ask whether such a stream could be opened; the caller need not keep up
// with real time.
constexpr uint32_t CODEC_OPEN_QUERY = 0x1;
constexpr uint32_t CODEC_OPEN_NONREALTIME = 0x4;

// Format suggest flags: the suggestion keeps the destination's field as the caller gave it.
constexpr uint32_t CODEC_SUGGEST_FORMATTAG = 0x10000;
constexpr uint32_t CODEC_SUGGEST_CHANNELS = 0x20000;
constexpr uint32_t CODEC_SUGGEST_SAMPLERATE = 0x40000;
constexpr uint32_t CODEC_SUGGEST_BITSPERSAMPLE = 0x80000;

// Stream size directions: from source bytes to the output they may need, or from destination
// bytes to the most source bytes whose output always fits.
constexpr uint32_t CODEC_SIZE_SOURCE = 0x0;
constexpr uint32_t CODEC_SIZE_DESTINATION = 0x1;

// Convert flags: convert whole source blocks only; the source ends the data, so what whole blocks
// leave of it is converted too, as far as the codec can, and the stream then begins anew.
constexpr uint32_t CODEC_CONVERT_BLOCKALIGN = 0x4;
constexpr uint32_t CODEC_CONVERT_END = 0x20;

// Header status bits.
constexpr uint32_t CODEC_HEADER_DONE = 0x10000;
constexpr uint32_t CODEC_HEADER_PREPARED = 0x20000;

// An open stream; None (zero) is no stream. Handles are never reused within one manager.
enum class CodecStreamHandle : uint64_t { None = 0 };

// A conversion request: the caller fills structBytes, the buffers and their lengths; the manager
// fills the used lengths and the status. The prepared* fields belong to the manager.
struct CodecStreamHeader {
    uint32_t structBytes = sizeof(CodecStreamHeader);
    uint32_t status = 0;
    uintptr_t user = 0;
    uint8_t* source = nullptr;
    uint32_t sourceBytes = 0;
    uint32_t sourceBytesUsed = 0;
    uintptr_t sourceUser = 0;
    uint8_t* dest = nullptr;
    uint32_t destBytes = 0;
    uint32_t destBytesUsed = 0;
    uintptr_t destUser = 0;

    CodecStreamHandle preparedStream = CodecStreamHandle::None;
    uint8_t* preparedSource = nullptr;
    uint32_t preparedSourceBytes = 0;
    uint8_t* preparedDest = nullptr;
    uint32_t preparedDestBytes = 0;
};

// One open conversion of a driver. The manager has checked the header before each call.
class CodecDriverStream {
public:
    virtual ~CodecDriverStream() = default;
    // The most output bytes that sourceBytes of input can give in one conversion; never too small.
    virtual uint64_t maxOutputBytes(uint32_t sourceBytes) const = 0;
    // Converts whole source blocks from the start of source, in order, for as long as the output of
    // the next block fits in destBytes; a trailing partial block is left unconsumed. Never writes
    // past dest + destBytes.
    virtual CodecResult convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest,
                                uint32_t destBytes, uint32_t& sourceBytesUsed, uint32_t& destBytesUsed) = 0;
    // The data ends with the sourceBytes at source that convert left over: converts what the codec
    // can of them (a frame cut short), as far as the output fits in destBytes. Nothing by default.
    virtual CodecResult finish(const uint8_t* /*source*/, uint32_t /*sourceBytes*/, uint8_t* /*dest*/,
                               uint32_t /*destBytes*/, uint32_t& destBytesUsed) {
        destBytesUsed = 0;
        return CodecResult::Ok;
    }
    // Forgets what the stream keeps of the data converted so far, so that the next conversion begins
    // a new run of data. Nothing by default, for streams that keep nothing.
    virtual void reset() {}
};

// The most whole blocks of blockBytes, up to maxBlocks, whose output stream may give within
// destBytes; 0 when not even one fits.
uint32_t mostBlocksFitting(const CodecDriverStream& stream, uint32_t blockBytes, uint32_t maxBlocks,
                           uint64_t destBytes);

// A converter between formats. Records handed to a driver have passed the manager's checks
// (channels, sample rate and block alignment not zero) and are followed by their cbSize extra bytes.
class CodecDriver {
public:
    virtual ~CodecDriver() = default;
    virtual std::string_view name() const = 0;
    // Fills the 18 bytes of dest with a format source converts to, keeping the fields named by
    // flags. NotPossible when this driver converts nothing from source.
    virtual CodecResult suggest(const WaveFormatEx& source, WaveFormatEx& dest, uint32_t flags) const = 0;
    // Ok when this driver converts source into dest; opens nothing.
    virtual CodecResult query(const WaveFormatEx& source, const WaveFormatEx& dest) const = 0;
    virtual CodecResult open(const WaveFormatEx& source, const WaveFormatEx& dest,
                             std::unique_ptr<CodecDriverStream>& stream) const = 0;
};

class CodecManager {
public:
    CodecManager() = default;
    ~CodecManager();
    CodecManager(const CodecManager&) = delete;
    CodecManager& operator=(const CodecManager&) = delete;

    // Adds a driver behind those already registered; false (and nothing added) when a driver of
    // that name is registered already.
    bool registerDriver(std::unique_ptr<CodecDriver> driver);
    bool hasDriver(std::string_view name) const;

    uint32_t version() const { return CODEC_MANAGER_VERSION; }

    // Fills dest (destBytes long, at least 18) with a format the source converts to; the fields
    // that flags name keep the values the caller put there.
    CodecResult formatSuggest(const WaveFormatEx* source, WaveFormatEx* dest, uint32_t destBytes,
                              uint32_t flags) const;

    // Opens a stream from source to dest into *stream. With CODEC_OPEN_QUERY nothing is opened,
    // stream may be null and Ok says that the stream could be opened.
    CodecResult streamOpen(CodecStreamHandle* stream, const WaveFormatEx* source, const WaveFormatEx* dest,
                           uint32_t flags);
    CodecResult streamClose(CodecStreamHandle stream, uint32_t flags);

    // CODEC_SIZE_SOURCE: *outputBytes := the most output inputBytes of source can give.
    // CODEC_SIZE_DESTINATION: *outputBytes := the most source bytes (whole blocks) whose output
    // always fits in inputBytes. NotPossible when the answer would be 0 or beyond 32 bits.
    CodecResult streamSize(CodecStreamHandle stream, uint32_t inputBytes, uint32_t* outputBytes,
                           uint32_t flags) const;

    // A header is prepared once for one stream and its buffers; conversions may then shorten its
    // lengths (never lengthen them), and it is unprepared with the lengths it was prepared with.
    CodecResult streamPrepareHeader(CodecStreamHandle stream, CodecStreamHeader* header, uint32_t flags);
    CodecResult streamUnprepareHeader(CodecStreamHandle stream, CodecStreamHeader* header, uint32_t flags);

    // Converts the header's source bytes into its destination, synchronously: sets sourceBytesUsed
    // and destBytesUsed and then the done status. Only whole source blocks are converted, with or
    // without CODEC_CONVERT_BLOCKALIGN; what is left over is the caller's to pass again. With
    // CODEC_CONVERT_END the source ends the data: all of it is used, what is left over converted as
    // far as the codec can, and the stream begins anew as after streamReset.
    CodecResult streamConvert(CodecStreamHandle stream, CodecStreamHeader* header, uint32_t flags);
    // Forgets what the stream keeps of the data converted so far (a decoder's state), so that the
    // next conversion begins a new run of data.
    CodecResult streamReset(CodecStreamHandle stream, uint32_t flags);

private:
    struct OpenStream {
        std::unique_ptr<CodecDriverStream> conversion;
        uint16_t sourceBlockAlign;
    };

    OpenStream* findStream(CodecStreamHandle stream) const;
    // The checks every header call makes first: flags, stream (found into *open when asked), header.
    CodecResult checkHeaderCall(CodecStreamHandle stream, const CodecStreamHeader* header, uint32_t flags,
                                uint32_t knownFlags, OpenStream** open = nullptr) const;

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<CodecDriver>> drivers_;
    std::unordered_map<uint64_t, std::unique_ptr<OpenStream>> streams_;
    uint64_t lastHandle_ = 0;
};

// The program's manager, with the FFmpeg decoder driver registered on first use.
CodecManager& codecManager();

} // namespace cantrevo

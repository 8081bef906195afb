#pragma once
// Conversion chains over the codec manager: the PCM format a source is shown as, whether a path of
// one or more codec streams leads from one format to another, and chains of stages that run buffers
// along such a path. Everything runs on the caller's thread and nothing is locked: one chain must be
// used by one thread at a time.

#include "audio/utils.h"
#include "platform/codec/codec_manager.h"
#include "platform/wave_format.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cantrevo {

// One codec stream of a chain. Its source buffer is where its new input arrives: the chain's source
// buffer for the first stage, the previous stage's output buffer for every other.
struct ACMStage {
    ACMStage() = default;
    ACMStage(const ACMStage&) = delete;
    ACMStage& operator=(const ACMStage&) = delete;
    // Unprepares both headers and closes the stream.
    ~ACMStage();

    CodecManager* manager = nullptr;
    uint8_t* sourceBuffer = nullptr;
    MemoryBlock outputBuffer;
    int32_t sourceSize = 0;
    // What the stream's size asked for sourceSize source bytes; never written past.
    int32_t outputSize = 0;
    // Input bytes the last conversion did not consume; they lead the next conversion.
    int32_t carried = 0;
    // Holds the carried bytes followed by the new input, so that the two together never have to fit
    // in the source buffer; twice its size.
    MemoryBlock carryBuffer;
    CodecStreamHandle stream = CodecStreamHandle::None;
    // Prepared over the source buffer, for conversions that carry nothing in.
    CodecStreamHeader header;
    // Prepared over the carry buffer, for conversions that do.
    CodecStreamHeader carryHeader;
};

struct ACMChain {
    ACMChain() = default;
    ACMChain(const ACMChain&) = delete;
    ACMChain& operator=(const ACMChain&) = delete;
    // Frees the stages from the last to the first, then the source buffer when the chain owns it.
    ~ACMChain();

    // Where the caller puts the bytes to convert: its own buffer, or one the chain allocated.
    uint8_t* sourceBuffer = nullptr;
    // The last stage's output buffer, where converted data ends up.
    uint8_t* outputBuffer = nullptr;
    // The most source bytes one conversion takes, whole blocks of the source format.
    int32_t sourceSize = 0;
    int32_t outputSize = 0;
    bool ownsSource = false;
    MemoryBlock ownedSource;
    std::vector<std::unique_ptr<ACMStage>> stages;
};

// True when both records are given and differ in format tag, bits per sample, channels or rate.
bool ACMFormatsDiffer(const WaveFormatEx* a, const WaveFormatEx* b);

// The PCM format to show source as; source's first 18 bytes when there is none (or source itself is
// PCM, or no usable manager is there). All zero for no source.
void ACMSuggestPCMFormat(const WaveFormatEx* source, WaveFormatEx& dest);

// Whether dest equals source or a path of codec streams turns source into dest. False without a usable
// manager or with a record missing. Opens nothing.
bool ACMCanConvert(const WaveFormatEx* source, const WaveFormatEx* dest, bool realTime);

// A chain from source to dest taking at most sourceSize bytes (cut to whole source blocks) per
// conversion from sourceBuffer, or from a buffer of its own when sourceBuffer is nullptr. None without
// a usable manager, with a record missing or of block alignment 0, for equal formats, or when no path
// is found or a stage cannot be set up.
std::unique_ptr<ACMChain> ACMCreateChain(const WaveFormatEx* source, const WaveFormatEx* dest,
                                         uint8_t* sourceBuffer, int32_t sourceSize, bool realTime);

// Converts the count bytes (at most the chain's source size are taken) the caller has put at the start
// of the chain's source buffer; returns the bytes now at the start of its output buffer, or -1 for no
// chain or a failed conversion.
int32_t ACMConvertChain(ACMChain* chain, int32_t count);

// Drops what every stage carries and resets its stream, so that the next conversion begins a new run
// of data as in a new chain. Nothing for no chain.
void ACMResetChain(ACMChain* chain);

// Closes and frees everything of the chain; chain becomes none. Nothing for none.
void ACMFreeChain(std::unique_ptr<ACMChain>& chain);

} // namespace cantrevo

#include "audio/wave_io.h"

#include "audio/mul_div.h"
#include "audio/utils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <system_error>

#include <QLocale>

namespace cantrevo {

namespace {

constexpr FourCC fourccFMT = MakeFourCC('f', 'm', 't', ' ');
constexpr FourCC fourccDATA = MakeFourCC('d', 'a', 't', 'a');
constexpr FourCC fourccFACT = MakeFourCC('f', 'a', 'c', 't');
constexpr FourCC fourccINFO = MakeFourCC('I', 'N', 'F', 'O');
constexpr FourCC fourccDISP = MakeFourCC('D', 'I', 'S', 'P');

constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();
// The largest record: the 18 bytes and a 16-bit count of extra bytes.
constexpr uint32_t maxFormatBytes = sizeof(WaveFormatEx) + 0xFFFF;
constexpr uint32_t maxBlockAlign = 0xFFFF;
// Sample data readable through the 32-bit lengths, with room for the rounding of conversions back.
constexpr int64_t maxDataBytes = int32Max - (1 << 18);

int32_t asInt32(uint32_t value) {
    if (value > static_cast<uint32_t>(int32Max))
        throw MulDivError("format field out of the 32-bit range");
    return static_cast<int32_t>(value);
}

// Every conversion of the format divides by these, and a byte count turned into samples must
// come back within a few frames.
bool formatIsUsable(const WaveFormatEx& format) {
    return format.nChannels != 0 && format.nSamplesPerSec != 0 && format.nAvgBytesPerSec != 0 &&
           format.nBlockAlign != 0 && format.nSamplesPerSec <= int32Max && format.nAvgBytesPerSec <= int32Max;
}

struct FormatTagName {
    uint16_t tag;
    const char* name;
};

constexpr FormatTagName waveFormatTagNames[] = {
    {0x0000, "Unknown"},
    {0x0001, "PCM"},
    {0x0002, "Microsoft ADPCM"},
    {0x0003, "Mediavision's ADPCM"},
    {0x0005, "IBM CVSD"},
    {0x0006, "CCITT A-Law"},
    {0x0007, "CCITT mu-Law"},
    {0x0010, "OKI ADPCM"},
    {0x0011, "IMA ADPCM"},
    {0x0012, "Mediaspace's ADPCM"},
    {0x0013, "Sierra's ADPCM"},
    {0x0014, "CCITT G.723 ADPCM"},
    {0x0015, "Digisound DIGISTD"},
    {0x0016, "Digisound DIGIFIX"},
    {0x0017, "Dialogic OKI ADPCM"},
    {0x0020, "Yamaha ADPCM"},
    {0x0021, "Sonarc"},
    {0x0022, "DSP Group's Truespeech"},
    {0x0023, "Echo SC1"},
    {0x0024, "Audiofile AF36"},
    {0x0025, "Audio Processing Technology"},
    {0x0026, "Audiofile AF10"},
    {0x0030, "Dolby AC2"},
    {0x0031, "GSM 6.10"},
    {0x0033, "Antex ADPCME"},
    {0x0039, "CS IMA ADPCM"},
    {0x0040, "CCITT G.721 ADPCM"},
    {0x0050, "Microsoft MPEG"},
    {0x0055, "MPEG Layer-3"},
    {0x0200, "Creative's ADPCM"},
    {0x1001, "Olivetti's ADPCM"},
    {0xFFFE, "Extensible"},
    {0xFFFF, "*DEVELOPMENT ONLY TAG*"},
};

// A new block with its two empty lists; 0, 107 or the code of the list that could not be made.
int newBlock(std::unique_ptr<WaveIOBlock>& made) {
    try {
        made = std::make_unique<WaveIOBlock>();
    } catch (const std::bad_alloc&) {
        return wioErrNoMemory;
    }
    if (const int result = RIFFCreateInfoList(made->infoList); result != 0)
        return result;
    return RIFFCreateDispList(made->dispList);
}

// What the walk over the chunks of the RIFF form found.
struct WalkResult {
    bool formatRead = false;
    bool dataSeen = false;
    bool dataNonEmpty = false;
    uint64_t dataOffset = 0;
    uint64_t dataEnd = 0;
    uint32_t dataSizeField = 0; // the size field of the 'data' chunk whose samples are taken
    std::optional<uint32_t> factSamples;
};

// Walks the chunks inside the RIFF form (file just behind the form type), filling block's format
// and lists. Sizes are taken unsigned and 64-bit, so no size moves the walk backwards. 0 or a code.
int walkChunks(MmioFile& file, const ChunkInfo& riffChunk, uint64_t fileSize, WaveIOBlock& block,
               WalkResult& found) {
    const uint64_t riffEnd = riffChunk.dataOffset + riffChunk.size;
    bool factSeen = false;
    bool dataEndPending = false;
    found.dataEnd = fileSize;
    for (;;) {
        ChunkInfo chunk;
        if (file.descend(chunk, &riffChunk) != 0)
            return 0;
        if (chunk.dataOffset + chunk.size > riffEnd) {
            // A recorder that never finished its file leaves the data size too large (often all bits
            // set): its samples run to the end of the file, and nothing behind them can be found.
            if (chunk.id == fourccDATA && !found.dataNonEmpty) {
                found.dataOffset = chunk.dataOffset;
                found.dataEnd = fileSize;
                found.dataSeen = found.dataNonEmpty = true;
            }
            return found.formatRead && found.dataSeen ? 0 : wioErrFile;
        }
        if (dataEndPending) {
            found.dataEnd = chunk.dataOffset - 8;
            // An odd 'data' chunk whose pad byte is followed at once by the next chunk header was
            // written by the rules: that byte is padding, not a sample.
            if (found.dataSizeField % 2 != 0 && found.dataEnd == found.dataOffset + found.dataSizeField + 1)
                found.dataEnd -= 1;
            dataEndPending = false;
        }
        if (chunk.id == fourccLIST && chunk.formType == fourccINFO) {
            if (const int result = RIFFReadInfoChunk(file, chunk, block.infoList.get()); result != 0)
                return result;
        } else if (chunk.id == fourccDISP) {
            if (const int result = RIFFReadDispChunk(file, chunk, block.dispList.get()); result != 0)
                return result;
        } else if (chunk.id == fourccFMT) {
            if (found.formatRead)
                return 0;
            const uint32_t storedBytes = std::min(chunk.size, maxFormatBytes);
            try {
                block.format = WaveFormatBuffer(std::max<std::size_t>(storedBytes, sizeof(WaveFormatEx)));
            } catch (const std::bad_alloc&) {
                return wioErrNoMemory;
            }
            if (file.read(block.format.data(), storedBytes) != storedBytes)
                return wioErrFile;
            // Extra bytes are only what the chunk held, so no copy reads past them.
            const uint32_t extraBytes =
                storedBytes > sizeof(WaveFormatEx) ? storedBytes - sizeof(WaveFormatEx) : 0;
            if (block.format->wFormatTag != WAVE_FORMAT_PCM && block.format->cbSize > extraBytes)
                block.format->cbSize = static_cast<uint16_t>(extraBytes);
            found.formatRead = true;
        } else if (chunk.id == fourccDATA) {
            if (found.dataNonEmpty)
                return 0;
            found.dataOffset = chunk.dataOffset;
            found.dataEnd = fileSize;
            found.dataSizeField = chunk.size;
            found.dataSeen = true;
            found.dataNonEmpty = chunk.size != 0;
            dataEndPending = true;
        } else if (chunk.id == fourccFACT) {
            // A second 'fact' ends the walk; one too short to hold a count is skipped.
            if (factSeen)
                return 0;
            factSeen = true;
            uint8_t count[4];
            if (chunk.size >= sizeof count && file.read(count, sizeof count) == sizeof count)
                found.factSamples = readLE32(count);
        }
        if (file.ascend(chunk) != 0)
            return found.dataNonEmpty ? 0 : wioErrFile;
    }
}

// The samples of one block of a block codec, as its record declares them (the word behind the 18
// bytes); 0 for every other format and for a record that declares none.
uint32_t samplesPerCodecBlock(const WaveFormatEx& format) {
    const uint16_t tag = format.wFormatTag;
    if (tag != WAVE_FORMAT_ADPCM && tag != WAVE_FORMAT_IMA_ADPCM && tag != WAVE_FORMAT_GSM610)
        return 0;
    if (format.cbSize < 2)
        return 0;
    const auto* extra = reinterpret_cast<const uint8_t*>(&format) + sizeof(WaveFormatEx);
    return uint32_t{extra[0]} | uint32_t{extra[1]} << 8;
}

// Whether a sample count fits the 32-bit lengths in samples and milliseconds.
bool sampleCountInRange(const WaveFormatEx& format, uint64_t samples) {
    const uint64_t samplesInRange = (int32Max - 2) * uint64_t{format.nSamplesPerSec} / 1000;
    return samples <= int32Max - 2 && samples <= samplesInRange;
}

// Whether a 'fact' count can be the length of a compressed file's data. For a block codec the count
// must end in the last block: writers that count something else (a channel's samples, say) would
// otherwise cut the length. For other formats it must be a count the data can hold (each sample of
// each channel takes wBitsPerSample bits, at least one where the format does not say).
bool factCountFits(const WaveFormatEx& format, int32_t dataBytes, uint32_t samples) {
    if (samples == 0 || dataBytes <= 0 || !sampleCountInRange(format, samples))
        return false;
    if (const uint64_t perBlock = samplesPerCodecBlock(format); perBlock != 0) {
        const uint64_t blocks = static_cast<uint32_t>(dataBytes) / format.nBlockAlign;
        return (blocks - 1) * perBlock < samples && samples <= blocks * perBlock;
    }
    const uint64_t bitsPerFrame = uint64_t{std::max<uint16_t>(format.wBitsPerSample, 1)} * format.nChannels;
    const uint64_t samplesHeld = uint64_t{static_cast<uint32_t>(dataBytes)} * 8 / bitsPerFrame;
    return samples <= samplesHeld;
}

// Turns what the walk found into the block's lengths and the format's derived fields. 0 or 101.
int settleFormatAndLength(WaveIOBlock& block, const WalkResult& found) {
    WaveFormatEx& format = *block.format.get();
    if (format.nChannels == 0 || format.nSamplesPerSec == 0 || format.nBlockAlign == 0)
        return wioErrNoFormat;
    // MPEG Layer 3 data is a run of frames of varying length, not of blocks: writers fill nBlockAlign
    // with the samples of a frame (576 or 1152), and cutting the data to that would lose its end.
    if (format.wFormatTag == WAVE_FORMAT_MPEGLAYER3)
        format.nBlockAlign = 1;
    const uint64_t fileBlockAlign = format.nBlockAlign;
    uint64_t dataBytes = found.dataEnd > found.dataOffset ? found.dataEnd - found.dataOffset : 0;
    if (format.wFormatTag == WAVE_FORMAT_PCM) {
        const uint64_t blockAlign = uint64_t{format.nChannels} * format.wBitsPerSample / 8;
        if (blockAlign == 0 || blockAlign > maxBlockAlign || blockAlign * format.nSamplesPerSec > int32Max)
            return wioErrNoFormat;
        format.nBlockAlign = static_cast<uint16_t>(blockAlign);
        format.nAvgBytesPerSec = static_cast<uint32_t>(blockAlign * format.nSamplesPerSec);
    }
    if (!formatIsUsable(format) || format.nAvgBytesPerSec > uint64_t{format.nSamplesPerSec} * maxBlockAlign)
        return wioErrNoFormat;
    // The lengths in bytes, samples and milliseconds must all fit their 32 bits.
    const uint64_t avgBytes = format.nAvgBytesPerSec;
    const uint64_t limit =
        std::min({uint64_t{maxDataBytes}, (int32Max - 2) * avgBytes / format.nSamplesPerSec,
                  (int32Max - 2) * avgBytes / 1000});
    dataBytes = std::min(dataBytes, limit);
    block.dataLength = static_cast<int32_t>(dataBytes / fileBlockAlign * fileBlockAlign);
    block.dataOffset = static_cast<int64_t>(found.dataOffset);
    // The byte rate of a compressed format is an average that writers often get far wrong; the
    // 'fact' count, where it fits the data, is the true length. Without one, a block codec's data
    // holds its blocks' samples.
    const bool factFits = format.wFormatTag != WAVE_FORMAT_PCM && found.factSamples &&
                          factCountFits(format, block.dataLength, *found.factSamples);
    const uint64_t blockSamples =
        uint64_t{samplesPerCodecBlock(format)} * static_cast<uint32_t>(block.dataLength) / fileBlockAlign;
    if (factFits) {
        block.lengthFromCount = true;
        block.totalSamples = static_cast<int32_t>(*found.factSamples);
    } else if (blockSamples != 0 && sampleCountInRange(format, blockSamples)) {
        block.lengthFromCount = true;
        block.totalSamples = static_cast<int32_t>(blockSamples);
    } else {
        block.totalSamples = wioBytesToSamples(format, block.dataLength);
    }
    return 0;
}

// bytes rounded up to whole blocks of the format.
int32_t wholeBlocks(const WaveFormatEx& format, int64_t bytes) {
    if (format.nBlockAlign == 0)
        throw MulDivError("format without block alignment");
    const int64_t blockAlign = format.nBlockAlign;
    const int64_t whole = (bytes + blockAlign - 1) / blockAlign * blockAlign;
    if (whole > int32Max || whole < std::numeric_limits<int32_t>::min())
        throw MulDivError("byte count out of the 32-bit range");
    return static_cast<int32_t>(whole);
}

} // namespace

int wioReadWaveHeader(std::unique_ptr<WaveIOBlock>& block, const std::string& name, FourCC formType,
                      uint32_t flags) {
    block.reset();
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    if (!file)
        return wioErrFile;
    ChunkInfo riffChunk;
    if (file->descend(riffChunk, nullptr) != 0 || riffChunk.id != fourccRIFF ||
        riffChunk.formType != formType)
        return wioErrFile;
    const int64_t fileSize = file->seek(0, SEEK_END);
    if (fileSize < 0 || file->seek(12, SEEK_SET) < 0)
        return wioErrFile;
    if (riffChunk.dataOffset + riffChunk.size > static_cast<uint64_t>(fileSize))
        riffChunk.size = static_cast<uint32_t>(fileSize - 8);

    std::unique_ptr<WaveIOBlock> made;
    if (const int result = newBlock(made); result != 0)
        return result;
    try {
        made->fileName = name;
    } catch (const std::bad_alloc&) {
        return wioErrNoMemory;
    }

    WalkResult found;
    if (const int result = walkChunks(*file, riffChunk, static_cast<uint64_t>(fileSize), *made, found);
        result != 0)
        return result;
    if (!found.formatRead)
        return wioErrNoFormat;
    if (!found.dataSeen)
        return wioErrFile;
    if (const int result = settleFormatAndLength(*made, found); result != 0)
        return result;

    made->sourceFlags = flags;
    made->fileSize = fileSize;
    made->rangeStart = 0;
    made->rangeEnd = made->totalSamples;
    made->bytesLeft = 0;
    made->position = 0;
    block = std::move(made);
    // The file was only read, so closing it (when file goes) cannot lose anything.
    return 0;
}

bool wioIsWaveFile(const std::string& name, uint32_t flags) {
    if (name.empty())
        return false;
    std::unique_ptr<WaveIOBlock> scratch;
    return wioReadWaveHeader(scratch, name, fourccWAVE, flags) == 0;
}

int wioCreateBlock(std::unique_ptr<WaveIOBlock>& block, const WaveFormatEx* format) {
    block.reset();
    if (!format)
        return wioErrBadArgument;
    if (!formatIsUsable(*format))
        return wioErrNoFormat;
    std::unique_ptr<WaveIOBlock> made;
    if (const int result = newBlock(made); result != 0)
        return result;
    try {
        made->format = wioCopyWaveFormat(format);
    } catch (const std::bad_alloc&) {
        return wioErrNoMemory;
    }
    block = std::move(made);
    return 0;
}

int wioCopyInfo(WaveIOBlock* dest, const WaveIOBlock* source) {
    if (!dest || !source)
        return wioErrBadArgument;
    if (RIFFCopyInfoList(dest->infoList.get(), source->infoList.get()) != 0 ||
        RIFFCopyDispList(dest->dispList.get(), source->dispList.get()) != 0)
        return wioErrNoFormat;
    return 0;
}

int wioCreateWaveFile(WaveIOBlock* block, const std::string& name) {
    if (!block || name.empty() || block->format.empty())
        return wioErrBadArgument;
    auto file = MmioFile::open(name, MmioFile::Mode::create);
    if (!file)
        return wioErrFile; // not opened, so nothing of ours to delete
    ChunkInfo riffChunk;
    riffChunk.id = fourccRIFF;
    riffChunk.formType = fourccWAVE;
    ChunkInfo formatChunk;
    formatChunk.id = fourccFMT;
    const uint32_t formatBytes = wioSizeOfWaveFormat(block->format.get());
    ChunkInfo dataChunk;
    dataChunk.id = fourccDATA;
    const bool headWritten = file->createChunk(riffChunk) == 0 && file->createChunk(formatChunk) == 0 &&
                             formatBytes <= block->format.size() &&
                             file->write(block->format.data(), formatBytes) == formatBytes &&
                             file->ascend(formatChunk) == 0 && file->createChunk(dataChunk) == 0;
    if (!headWritten) {
        file.reset();
        mmioDeleteFile(name);
        return wioErrFile;
    }
    block->file = std::move(file);
    block->riffChunk = riffChunk;
    block->dataChunk = dataChunk;
    block->dataOffset = static_cast<int64_t>(dataChunk.dataOffset);
    block->fileName = name;
    block->totalSamples = wioBytesToSamples(*block->format.get(), block->dataLength);
    block->rangeStart = 0;
    block->rangeEnd = block->totalSamples;
    return 0;
}

int32_t wioWrite(WaveIOBlock* block, const void* buffer, int32_t count) {
    if (!block || !block->file || block->format.empty() || count <= 0 || count > int32Max - block->dataLength)
        return -1;
    const WaveFormatEx& format = *block->format.get();
    if (!formatIsUsable(format))
        return -1;
    // Refused when the sample counts would outgrow their 32 bits (a format of many samples per byte).
    const int64_t samplesAtMost =
        (int64_t{count} * format.nSamplesPerSec + format.nAvgBytesPerSec) / format.nAvgBytesPerSec;
    if (samplesAtMost > int32Max - std::max(block->totalSamples, block->position))
        return -1;
    const int64_t written = block->file->write(buffer, count);
    if (written > 0) {
        const auto bytes = static_cast<int32_t>(written);
        const int32_t samples = wioBytesToSamples(format, bytes);
        block->dataLength += bytes;
        block->totalSamples += samples;
        block->position += samples;
    }
    return static_cast<int32_t>(written);
}

namespace {

// Leaves 'data', writes 'fact', DISP and LIST INFO, leaves the RIFF form. True when all went well.
bool finishWrittenFile(WaveIOBlock& block) {
    MmioFile& file = *block.file;
    if (file.ascend(block.dataChunk) != 0)
        return false;
    ChunkInfo factChunk;
    factChunk.id = fourccFACT;
    uint8_t sampleCount[4];
    writeLE32(sampleCount, static_cast<uint32_t>(block.totalSamples));
    if (file.createChunk(factChunk) != 0 || file.write(sampleCount, 4) != 4 || file.ascend(factChunk) != 0)
        return false;
    if (RIFFWriteDispChunks(&file, block.dispList.get()) != 0 ||
        RIFFWriteInfoChunk(&file, block.infoList.get()) != 0)
        return false;
    if (file.ascend(block.riffChunk) != 0)
        return false;
    const int64_t fileSize = file.seek(0, SEEK_END);
    if (fileSize < 0)
        return false;
    block.fileSize = fileSize;
    return true;
}

} // namespace

int wioCloseFile(WaveIOBlock* block) {
    if (!block || !block->file)
        return 0;
    const bool written = block->file->createdForWriting();
    const bool finished = !written || finishWrittenFile(*block);
    // Closing writes what is still buffered, so its failure leaves a written file incomplete.
    const int closeError = block->file->close();
    block->file.reset();
    block->bytesLeft = 0;
    block->position = 0;
    if (!written)
        return 0; // closing a file that was only read loses nothing
    if (!finished || closeError != 0)
        return wioErrFile;
    block->rangeEnd = block->totalSamples;
    return 0;
}

int wioOpenForRead(WaveIOBlock* block) {
    if (!block)
        return wioErrBadArgument;
    if (!block->file) {
        auto file = MmioFile::open(block->fileName, MmioFile::Mode::read);
        if (!file)
            return wioErrFile;
        ChunkInfo riffChunk;
        if (file->descend(riffChunk, nullptr) != 0 || riffChunk.id != fourccRIFF ||
            riffChunk.formType != fourccWAVE)
            return wioErrFile;
        block->riffChunk = riffChunk;
        block->file = std::move(file);
    }
    return wioSeek(block, block->position);
}

int wioSetIOBuffer(WaveIOBlock* block, int32_t bytes) {
    if (!block)
        return wioErrBadArgument;
    if (!block->file || bytes < 0)
        return wioErrNoFormat;
    return block->file->setBuffer(static_cast<std::size_t>(bytes));
}

int wioSeek(WaveIOBlock* block, int32_t sample) {
    if (!block || sample < 0 || block->format.empty())
        return wioErrFile;
    const int32_t rangeSamples = block->rangeEnd - block->rangeStart;
    const int32_t clamped = rangeSamples > 0 ? IntClamp(sample, 0, rangeSamples - 1) : 0;
    int32_t bytes = 0;
    if (block->file) {
        MmioFile& file = *block->file;
        ChunkInfo dataChunk;
        if (file.seek(block->dataOffset - 8, SEEK_SET) < 0 || file.descend(dataChunk, nullptr) != 0 ||
            dataChunk.id != fourccDATA)
            return wioErrFile;
        block->dataChunk = dataChunk;
        bytes = IntMin(wioBlockSamplesToBytes(*block, block->rangeStart + clamped), block->dataLength);
        if (file.seek(block->dataOffset + bytes, SEEK_SET) < 0)
            return wioErrFile;
        // Rounding up to whole frames must not reach past the data into the next chunk.
        block->bytesLeft = IntMin(wioBlockSamplesToBytes(*block, block->rangeEnd), block->dataLength) - bytes;
    } else {
        bytes = wioBlockSamplesToBytes(*block, block->rangeStart + clamped);
    }
    block->position = wioBlockBytesToSamples(*block, bytes) - block->rangeStart;
    return 0;
}

int32_t wioRead(WaveIOBlock* block, void* buffer, int32_t count) {
    if (!block || !block->file || block->format.empty())
        return -1;
    int32_t result = -1;
    if (block->bytesLeft > 0) {
        result = static_cast<int32_t>(block->file->read(buffer, IntMin(count, block->bytesLeft)));
        if (result < count)
            block->bytesLeft = 0;
    }
    if (result <= 0)
        return result;
    block->bytesLeft = IntMax(block->bytesLeft - result, 0);
    block->position =
        (block->rangeEnd - block->rangeStart) - wioBlockBytesToSamples(*block, block->bytesLeft);
    return result;
}

int wioFreeBlock(std::unique_ptr<WaveIOBlock>& block) {
    if (!block)
        return wioErrBadArgument;
    // A file still being written is finished as far as it goes; callers that need to know whether
    // that worked call wioCloseFile first.
    wioCloseFile(block.get());
    block.reset();
    return 0;
}

int32_t wioBytesToSamples(const WaveFormatEx& format, int32_t bytes) {
    return MulDivRound(bytes, asInt32(format.nSamplesPerSec), asInt32(format.nAvgBytesPerSec));
}

int32_t wioSamplesToBytes(const WaveFormatEx& format, int32_t samples) {
    return wholeBlocks(format,
                       MulDivRound(samples, asInt32(format.nAvgBytesPerSec), asInt32(format.nSamplesPerSec)));
}

int32_t wioBlockBytesToSamples(const WaveIOBlock& block, int32_t bytes) {
    if (!block.lengthFromCount)
        return wioBytesToSamples(*block.format.get(), bytes);
    return MulDivRound(bytes, block.totalSamples, block.dataLength);
}

int32_t wioBlockSamplesToBytes(const WaveIOBlock& block, int32_t samples) {
    if (!block.lengthFromCount)
        return wioSamplesToBytes(*block.format.get(), samples);
    return wholeBlocks(*block.format.get(), MulDivRound(samples, block.dataLength, block.totalSamples));
}

int32_t wioBytesToMs(const WaveFormatEx& format, int32_t bytes) {
    return MulDivRound(bytes, 1000, asInt32(format.nAvgBytesPerSec));
}

int32_t wioSamplesToMs(const WaveFormatEx& format, int32_t samples) {
    return MulDivRound(samples, 1000, asInt32(format.nSamplesPerSec));
}

int32_t wioMsToSamples(const WaveFormatEx& format, int32_t ms) {
    return MulDivRound(ms, asInt32(format.nSamplesPerSec), 1000);
}

uint32_t wioSizeOfWaveFormat(const WaveFormatEx* format) {
    if (!format)
        return 0;
    if (format->wFormatTag == WAVE_FORMAT_PCM)
        return sizeof(WaveFormatEx);
    return sizeof(WaveFormatEx) + format->cbSize;
}

WaveFormatBuffer wioCopyWaveFormat(const WaveFormatEx* format) {
    if (!format)
        return {};
    WaveFormatBuffer copy(format, wioSizeOfWaveFormat(format));
    if (copy->wFormatTag == WAVE_FORMAT_PCM)
        copy->cbSize = 0;
    return copy;
}

std::string wioGetFormatName(const WaveFormatEx* format) {
    if (format) {
        for (const auto& entry : waveFormatTagNames) {
            if (entry.tag == format->wFormatTag)
                return entry.name;
        }
    }
    return "Unknown";
}

namespace {

struct Separators {
    std::string list;
    std::string decimal;
};

// The locale names no list separator; where the decimal separator is a comma, lists are
// separated by semicolons.
Separators localeSeparators() {
    const QString decimalPoint = QLocale().decimalPoint();
    std::string decimal = decimalPoint.isEmpty() ? std::string(".") : decimalPoint.toStdString();
    const char* list = decimal == "," ? ";" : ",";
    return Separators{list, std::move(decimal)};
}

} // namespace

std::string wioGetFormatDescription(const WaveFormatEx* format) {
    if (!format || format->nChannels == 0 || format->nSamplesPerSec == 0)
        return "Unknown";
    const Separators separators = localeSeparators();
    const auto bits = static_cast<uint16_t>(uint64_t{format->nAvgBytesPerSec} * 8 / format->nSamplesPerSec /
                                            format->nChannels);
    const char* list = separators.list.c_str();
    char text[160];
    if (format->nChannels == 1 || format->nChannels == 2)
        std::snprintf(text, sizeof text, "%u%s%.03u kHz%s %u Bit%s %s", format->nSamplesPerSec / 1000,
                      separators.decimal.c_str(), format->nSamplesPerSec % 1000, list, unsigned{bits}, list,
                      format->nChannels == 1 ? "Mono" : "Stereo");
    else
        std::snprintf(text, sizeof text, "%u%s%.03u kHz%s %u Bit%s %u Channels",
                      format->nSamplesPerSec / 1000, separators.decimal.c_str(),
                      format->nSamplesPerSec % 1000, list, unsigned{bits}, list, unsigned{format->nChannels});
    return text;
}

bool wioQualifyFileName(std::string& name) {
    const std::optional<std::string> qualified = mmioQualifyName(name);
    if (!qualified)
        return false;
    name = *qualified;
    return true;
}

bool wioFileExists(const std::string& name) {
    return mmioFileExists(name);
}

bool wioDeleteFile(const std::string& name) {
    return mmioDeleteFile(name);
}

void wioStripFileName(std::string& name) {
    const std::size_t slash = name.rfind('/');
    name.resize(slash == std::string::npos ? 0 : slash + 1);
}

bool wioGetTempFileName(std::string& name) {
    if (name.empty()) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        if (error)
            return false;
        name = folder.string() + "/";
    }
    if (!wioQualifyFileName(name))
        return false;
    wioStripFileName(name);
    // The numbers 1 to 256 in random order, each tried once: the first name nobody holds is taken
    // by creating the file, so nothing can appear under it between choosing and using it.
    int numbers[256];
    std::iota(std::begin(numbers), std::end(numbers), 1);
    std::shuffle(std::begin(numbers), std::end(numbers), std::mt19937(std::random_device()()));
    for (const int number : numbers) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "w%X.TMP", static_cast<unsigned>(number));
        const std::string candidate = name + leaf;
        const int error = mmioCreateNew(candidate);
        if (error == 0) {
            name = candidate;
            return true;
        }
        if (error != EEXIST)
            return false;
    }
    return false;
}

} // namespace cantrevo

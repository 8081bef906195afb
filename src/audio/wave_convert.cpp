#include "audio/wave_convert.h"

#include "audio/pcm_sup.h"
#include "audio/utils.h"
#include "audio/wave_io.h"
#include "platform/events/message_loop.h"

#include <limits>
#include <memory>
#include <new>

namespace cantrevo {

namespace {

// Kept free beside each block, for the file layer's buffer and the closing chunks.
constexpr int64_t spareDiskBytes = 10240;
// The file layer keeps data lengths in 32 signed bits, well inside the 4 GiB of a RIFF file.
constexpr int64_t maxTargetDataBytes = std::numeric_limits<int32_t>::max();

// What one call holds; the destructor is the clean-up of every way out.
struct Conversion {
    explicit Conversion(MMWave& source) : wave(source) {}
    ~Conversion() {
        wave.CloseFile();
        if (target)
            wioFreeBlock(target);
        if (tempTaken && !placed && wioFileExists(tempName))
            wioDeleteFile(tempName);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    MMWave& wave;
    std::unique_ptr<WaveIOBlock> target;
    std::string tempName;
    bool tempTaken = false;
    bool placed = false;
    bool cancel = false;
};

// The bytes a conversion chunk by chunk writes: the rate pattern restarts with every chunk.
int64_t convertedTotalBytes(const WaveFormatEx& source, const WaveFormatEx& target, int64_t totalBytes,
                            int64_t chunkBytes) {
    return totalBytes / chunkBytes * pcmConvertedSize(&source, &target, chunkBytes) +
           pcmConvertedSize(&source, &target, totalBytes % chunkBytes);
}

// The parts of the wave the conversion watches while it reads.
struct SourceState {
    const std::unique_ptr<WaveIOBlock>& block;
    const bool& dataEndedEarly;
};

// Writes the converted data of the open wave into the temporary file. False on any failure, a
// source that ends early, or a cancel.
bool convertData(Conversion& run, SourceState state, const WaveFormatEx& source, const WaveFormatEx& target,
                 int64_t totalBytes, int32_t chunkBytes) {
    MemoryBlock sourceBlock;
    MemoryBlock targetBlock;
    try {
        sourceBlock = GlobalAllocMem(static_cast<std::size_t>(chunkBytes));
        targetBlock =
            GlobalAllocMem(static_cast<std::size_t>(pcmConvertedSize(&source, &target, chunkBytes)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const WaveIOBlock* sourceFile = state.block.get();
    int64_t doneBytes = 0;
    while (doneBytes < totalBytes) {
        const auto wanted = static_cast<int32_t>(std::min<int64_t>(chunkBytes, totalBytes - doneBytes));
        const int32_t got = run.wave.Read(sourceBlock.data(), wanted);
        if (got < 1)
            return false;
        doneBytes += got;
        const int64_t converted = pcmConvert(&source, sourceBlock.data(), got, &target, targetBlock.data());
        if (converted < 1)
            return false;
        if (!HasFreeDiskSpace(run.tempName, converted + run.wave.IOBufferSize() + spareDiskBytes))
            return false;
        if (wioWrite(run.target.get(), targetBlock.data(), static_cast<int32_t>(converted)) != converted)
            return false;
        processPendingEvents();
        run.wave.DoProgress(doneBytes, totalBytes, run.cancel);
        if (run.cancel)
            return false;
        // A command handled meanwhile may have loaded another file into the wave or closed it.
        if (!run.wave.IsOpen() || state.block.get() != sourceFile)
            return false;
    }
    // A frame of silence stands in for data the file no longer holds: the source ended early.
    return doneBytes == totalBytes && !state.dataEndedEarly;
}

} // namespace

void ConvertWaveFile(MMWave& wave, const std::string& fileName, const WaveFormatEx* targetFormat) {
    if (!wave.PWaveFormat() || !targetFormat || fileName.empty())
        RaiseWaveError(msgInvalidParam);
    if (!pcmIsValidFormat(wave.PWaveFormat()) || !pcmIsValidFormat(targetFormat))
        RaiseWaveError(msgNotValidForConversion);
    // Copies: the wave's own record goes when another file is loaded into it meanwhile.
    const WaveFormatEx source = *wave.PWaveFormat();
    const WaveFormatEx target = *targetFormat;

    Conversion run(wave);
    wave.setPosition(0);
    wave.OpenFile();
    const int64_t totalBytes = wave.BytesLeft();
    const auto chunkBytes =
        static_cast<int32_t>(source.nAvgBytesPerSec / source.nBlockAlign * source.nBlockAlign);
    if (convertedTotalBytes(source, target, totalBytes, chunkBytes) > maxTargetDataBytes)
        RaiseWaveError(msgUnableToConvert);

    if (wioCreateBlock(run.target, &target) != 0 || wioCopyInfo(run.target.get(), wave.ioBlock_.get()) != 0)
        RaiseWaveError(msgUnableToConvert);
    run.tempName = fileName;
    if (!wioQualifyFileName(run.tempName) || !wioGetTempFileName(run.tempName))
        RaiseWaveError(msgUnableToConvert);
    run.tempTaken = true;
    if (wioCreateWaveFile(run.target.get(), run.tempName) != 0)
        RaiseWaveError(msgUnableToConvert);

    const bool converted = convertData(run, SourceState{wave.ioBlock_, wave.dataEndedEarly_}, source, target,
                                       totalBytes, chunkBytes);
    wave.CloseFile();
    // Closing completes the file; only a complete file may take the target's place, in one rename
    // that never leaves the target missing.
    const bool finished = wioCloseFile(run.target.get()) == 0;
    std::string finalName = fileName;
    if (converted && finished && wioQualifyFileName(finalName) && mmioRename(run.tempName, finalName) == 0)
        run.placed = true;
    if (!run.placed)
        RaiseWaveError(run.cancel ? msgConversionAborted : msgUnableToConvert);
}

} // namespace cantrevo

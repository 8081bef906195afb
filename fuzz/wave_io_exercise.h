#pragma once
// Runs one file through everything the WAVE layer does with a file it is given: parse, open, seek,
// read to the end, describe, and write a copy with its INFO and DISP chunks. Shared by the fuzz target
// and the regression tests of what it found; any crash, hang or sanitizer report is a fault.

#include "audio/wave_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cantrevo::fuzzing {

// The parse result; scratchName is written (and removed) when the file parses.
inline int exerciseWaveFile(const std::string& name, const std::string& scratchName) {
    std::unique_ptr<WaveIOBlock> block;
    const int result = wioReadWaveHeader(block, name);
    if (result != 0)
        return result;
    const WaveFormatEx& format = *block->format.get();
    wioGetFormatName(&format);
    wioGetFormatDescription(&format);
    wioSamplesToMs(format, block->totalSamples);
    wioBytesToMs(format, block->dataLength);

    std::vector<uint8_t> buffer(1000);
    if (wioOpenForRead(block.get()) == 0) {
        for (const int32_t sample : {block->totalSamples / 2, block->totalSamples + 5, 0}) {
            if (wioSeek(block.get(), sample) != 0)
                break;
            while (wioRead(block.get(), buffer.data(), static_cast<int32_t>(buffer.size())) > 0) {
            }
        }
        wioCloseFile(block.get());
    }

    std::unique_ptr<WaveIOBlock> copy;
    if (wioCreateBlock(copy, &format) == 0 && wioCopyInfo(copy.get(), block.get()) == 0 &&
        wioCreateWaveFile(copy.get(), scratchName) == 0) {
        const int32_t frameBytes = format.nBlockAlign;
        if (frameBytes <= static_cast<int32_t>(buffer.size()))
            wioWrite(copy.get(), buffer.data(), frameBytes);
        wioCloseFile(copy.get());
        std::unique_ptr<WaveIOBlock> reread;
        wioReadWaveHeader(reread, scratchName);
        wioDeleteFile(scratchName);
    }
    wioFreeBlock(copy);
    wioFreeBlock(block);
    return result;
}

} // namespace cantrevo::fuzzing

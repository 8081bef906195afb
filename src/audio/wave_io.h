#pragma once
// The lowest layer between the audio components and RIFF WAVE files: parse a file into a block,
// read its samples in whole sample frames, write new files, convert between bytes, samples and
// milliseconds, name and describe formats. Answers with result codes and never raises, except the
// MulDivError of a conversion given an unusable format and std::bad_alloc of a format copy.
// A block belongs to one holder and is used on its thread; the free functions are safe anywhere.

#include "audio/riff.h"
#include "platform/files/mmio.h"
#include "platform/wave_format.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cantrevo {

constexpr int wioErrNoFormat = 101;    // no usable format; also a failed list copy, a buffer on a closed file
constexpr int wioErrBadArgument = 104; // a required argument is missing
constexpr int wioErrFile = 106; // cannot open, no RIFF WAVE, or a read, write, seek or chunk step failed
constexpr int wioErrNoMemory = 107;

constexpr uint32_t wioSourceFile = 1; // the name is a file name; the only source kind there is
constexpr FourCC fourccWAVE = MakeFourCC('W', 'A', 'V', 'E');

// One parsed or created WAVE file. Positions and lengths count whole sample frames ("samples");
// byte values are whole frames too.
struct WaveIOBlock {
    uint32_t sourceFlags = 0;       // the flags the file was parsed with; 0 for a created block
    std::unique_ptr<MmioFile> file; // open only between wioOpenForRead / wioCreateWaveFile and wioCloseFile
    ChunkInfo riffChunk;
    ChunkInfo dataChunk;
    int64_t fileSize = 0;
    int32_t dataLength = 0; // bytes of sample data (written so far, for a file being written)
    int64_t dataOffset = 0; // file offset of the first sample byte
    int32_t totalSamples = 0;
    // The length of a compressed file is a count (its 'fact' count, or its blocks' samples): bytes
    // and samples then scale by dataLength to totalSamples, not by the format's average byte rate.
    bool lengthFromCount = false;
    int32_t rangeStart = 0; // first readable sample; always 0
    int32_t rangeEnd = 0;   // end of the readable range (exclusive); equals totalSamples
    int32_t bytesLeft = 0;  // readable from the position to the range end
    int32_t position = 0;   // current sample, from rangeStart
    std::string fileName;
    std::unique_ptr<RIFFDispList> dispList;
    std::unique_ptr<RIFFInfoList> infoList;
    // A parsed block keeps the whole 'fmt ' chunk (at least 18 bytes, its cbSize never claiming more
    // than was stored); a created one the record and, for a non-PCM format, its extra bytes.
    WaveFormatBuffer format;
};

// 0 with block set to a new block whose file is closed again, or a failure code with block null.
int wioReadWaveHeader(std::unique_ptr<WaveIOBlock>& block, const std::string& name,
                      FourCC formType = fourccWAVE, uint32_t flags = wioSourceFile);
bool wioIsWaveFile(const std::string& name, uint32_t flags = wioSourceFile);
// format holds its cbSize extra bytes unless it is PCM. 101 for a format with a zero rate, channel
// count or block alignment.
int wioCreateBlock(std::unique_ptr<WaveIOBlock>& block, const WaveFormatEx* format);
int wioCopyInfo(WaveIOBlock* dest, const WaveIOBlock* source);
// Creates (or truncates) name and writes the head; on failure a file this call opened is deleted.
int wioCreateWaveFile(WaveIOBlock* block, const std::string& name);
// Appends sample bytes; the count written, -1 for a missing or closed block, count <= 0, or a file
// that would outgrow the 32-bit lengths.
int32_t wioWrite(WaveIOBlock* block, const void* buffer, int32_t count);
// A file being written is finished first (data size, 'fact', DISP, LIST INFO, RIFF size).
int wioCloseFile(WaveIOBlock* block);
int wioOpenForRead(WaveIOBlock* block);
int wioSetIOBuffer(WaveIOBlock* block, int32_t bytes);
int wioSeek(WaveIOBlock* block, int32_t sample);
// Up to count bytes from the position; -1 once nothing is left or for a missing or closed block.
int32_t wioRead(WaveIOBlock* block, void* buffer, int32_t count);
int wioFreeBlock(std::unique_ptr<WaveIOBlock>& block);

// Conversions, all rounded with MulDivRound; byte results are whole sample frames.
int32_t wioBytesToSamples(const WaveFormatEx& format, int32_t bytes);
int32_t wioSamplesToBytes(const WaveFormatEx& format, int32_t samples);
int32_t wioBytesToMs(const WaveFormatEx& format, int32_t bytes);
int32_t wioSamplesToMs(const WaveFormatEx& format, int32_t samples);
int32_t wioMsToSamples(const WaveFormatEx& format, int32_t ms);
// The same for the data of one parsed file: the format's, unless its length is a count.
int32_t wioBlockBytesToSamples(const WaveIOBlock& block, int32_t bytes);
int32_t wioBlockSamplesToBytes(const WaveIOBlock& block, int32_t samples);

// 0 for no record, 18 for PCM, 18 + cbSize otherwise.
uint32_t wioSizeOfWaveFormat(const WaveFormatEx* format);
// An owned copy of wioSizeOfWaveFormat bytes (cbSize 0 for PCM); empty for no record.
WaveFormatBuffer wioCopyWaveFormat(const WaveFormatEx* format);
std::string wioGetFormatName(const WaveFormatEx* format);
// "44.100 kHz, 16 Bit, Stereo" with the separators of the user's locale.
std::string wioGetFormatDescription(const WaveFormatEx* format);

bool wioQualifyFileName(std::string& name);
bool wioFileExists(const std::string& name);
bool wioDeleteFile(const std::string& name);
// Cuts name just behind its last "/".
void wioStripFileName(std::string& name);
// Replaces name (a path, or empty for the temporary folder) by a new file "wNN.TMP" in its folder.
// The file is created empty and exclusively, so the name is ours; the caller deletes it.
bool wioGetTempFileName(std::string& name);

} // namespace cantrevo

#pragma once
// The wave object: one WAVE file that the program reads. Setting FileName parses the file; the
// object then reports its format and lengths and, once opened, reads its samples through the play
// list from a settable position. Failures raise EMMWaveError with the message texts.
// Threads: not locked; used on the main thread only (the file player's buffer loads run there).

#include "audio/audio_types.h"
#include "audio/cut_list.h"
#include "audio/object.h"
#include "audio/observer.h"
#include "platform/wave_format.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace cantrevo {

struct WaveIOBlock;
class MMWave;

class EMMWaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EMMWaveError with message text n of the audio components.
[[noreturn]] void RaiseWaveError(int message);

// Setting cancel stops the operation that reports its progress.
using MMWaveProgress = std::function<void(MMWave& sender, int64_t curByte, int64_t numBytes, bool& cancel)>;

// Positions, lengths and DataSize are in TimeFormat units; "samples" are sample frames.
class MMWave : public MMObject {
public:
    static constexpr int32_t defaultIOBufferSize = 32768;
    static constexpr int32_t minIOBufferSize = 8192;

    MMWave();
    ~MMWave() override;

    MMTimeFormats TimeFormat() const { return timeFormat_; }
    void setTimeFormat(MMTimeFormats format);
    bool FileMustExist() const { return fileMustExist_; }
    void setFileMustExist(bool value) { fileMustExist_ = value; }

    // Always a full path. Setting it loads the file, or raises and keeps what was loaded. Setting the
    // same name again reloads only when the file's size or modification time changed.
    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& name);
    void LoadFromFile(const std::string& name) { setFileName(name); }

    // Format facts; without a format 0, mMono, 0, "Unknown" and 11025.
    uint16_t BitLength() const;
    MMMode Mode() const;
    uint16_t FormatTag() const;
    std::string FormatString() const;
    int32_t SampleRate() const;
    // The file's size when it was parsed; 0 when nothing is loaded.
    int64_t FileSize() const;
    // The whole data chunk.
    int32_t DataSize() const;
    int32_t IOBufferSize() const { return ioBufferSize_; }
    // At least minIOBufferSize; while open the file takes the new size at once.
    void setIOBufferSize(int32_t bytes);

    // Empties the wave, with one change notice when a name or a file was loaded.
    void Clear();
    bool IsEmpty() const { return DataSize() == 0; }
    // The play list's length.
    int32_t SampleLength() const;
    int32_t ByteLength() const;
    int32_t Length() const;
    int32_t BytesLeft() const { return bytesLeft_; }

    // -1 when nothing is loaded. Written while open it positions the file (clamped into the play
    // list, though reading Position gives the value written); before OpenFile it chooses where
    // reading starts.
    int32_t Position() const;
    virtual void setPosition(int32_t position);

    // Reads up to count bytes (at least one sample frame) from the play list; -1 when nothing is
    // loaded or left, 0 for a count below 1. A file that yields less than it promised ends its data
    // with one frame of silence.
    int32_t Read(void* buffer, int32_t count);
    // Appends sample bytes to a file made by CreateFile; -1 when nothing is loaded.
    int32_t Write(const void* buffer, int32_t count);
    // Makes a new WAVE file of that format (an existing one is replaced) to be written through Write
    // and finished by CloseFile.
    void CreateFile(const std::string& name, const WaveFormatEx* format);

    void AddObserver(MMObserver* observer) { observable_.AddObserver(observer); }
    void RemoveObserver(MMObserver* observer) { observable_.RemoveObserver(observer); }

    // Unloads without a change notice.
    void FreeWave();
    void BuildPlayList();
    const MMCutList& PlayList() const { return playList_; }

    // The format record of the loaded file; nullptr when nothing is loaded.
    virtual const WaveFormatEx* PWaveFormat() const;
    virtual int32_t SamplesToBytes(int32_t samples) const;
    virtual int32_t BytesToSamples(int32_t bytes) const;
    virtual int32_t SamplesToTimeFormat(int32_t samples) const;
    virtual int32_t TimeFormatToSamples(int32_t value) const;

    // Ranges to skip while reading; not owned, nullptr for none.
    virtual void SetCutList(MMCutList* list);
    MMCutList* CutList() const { return cutList_; }

    // Hook called with 0 when reading starts and with 1 before each positioning.
    virtual void DoReset(int what);

    // Opens the loaded file for reading at Position; nothing when nothing is loaded.
    virtual void OpenFile();
    // Closes the file (finishing one made by CreateFile) and zeroes Position and BytesLeft; the
    // description stays loaded. False when a file being written could not be finished.
    virtual bool CloseFile();
    bool IsOpen() const { return open_; }

    // Takes over another wave's file or format, time format, range, position, buffer size and cut
    // list, with one change notice; any other object throws as MMObject::Assign does.
    void Assign(const MMObject& source) override;

    // Tells OnChange (outside an update bracket) and every observer, whatever the update count.
    void Changed() override;
    virtual void DoProgress(int64_t curByte, int64_t numBytes, bool& cancel);

    // One handler, may be unset.
    MMWaveProgress OnProgress;

protected:
    virtual int32_t ReadBlock(void* buffer, int32_t count);
    // Map a wave position into the play range and back; both keep the position as it is.
    virtual int32_t MapPosition(int32_t position) const { return position; }
    virtual int32_t UnmapPosition(int32_t position) const { return position; }

private:
    friend void ConvertWaveFile(MMWave& wave, const std::string& fileName, const WaveFormatEx* targetFormat);

    // Holds block as the loaded description, with a change notice; nothing when it is the current one.
    void TakeOverBlock(std::unique_ptr<WaveIOBlock> block, const std::string& name,
                       const timespec& modifiedTime);
    // True when name still names the file that was parsed: same size and modification time.
    bool IsUnchangedOnDisk(const std::string& name) const;
    // Seeks the file to a sample, once more when the first try fails.
    bool SeekFile(int32_t sample);

    std::unique_ptr<WaveIOBlock> ioBlock_;
    std::string fileName_;
    bool fileMustExist_ = true;
    int32_t ioBufferSize_ = defaultIOBufferSize;
    MMTimeFormats timeFormat_ = tfSample;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t position_ = 0;
    int32_t bytesLeft_ = 0;
    int32_t playBytes_ = 0;
    MMCutList* cutList_ = nullptr;
    MMCutList playList_;
    int32_t segment_ = -1;
    int32_t segmentBytesLeft_ = -1;
    bool open_ = false;
    bool inAssign_ = false;
    bool changePending_ = false;
    // Set when a read found the file shorter than its description.
    bool dataEndedEarly_ = false;
    timespec modifiedTime_{};
    MMObservable observable_;
};

} // namespace cantrevo

/*
 * Loads one WAVE file's description into ioBlock_ and streams its samples through a play list,
 * which is the loaded range minus the cuts. setFileName and CreateFile prepare a block and hand it
 * to TakeOverBlock, which resets the object, adopts the block's range and sends the change notice.
 * OpenFile then builds the play list and positions the file, and Read walks the segments from
 * there. Range and position are kept in sample frames, while the byte counters bytesLeft_ and
 * segmentBytesLeft_ steer reading. Positioning before OpenFile just stores the value, since open_
 * gates the seek.
 */
#include "audio/wave.h"

#include "audio/pcm_sup.h"
#include "audio/utils.h"
#include "audio/wave_io.h"

#include <algorithm>
#include <sys/stat.h>

namespace cantrevo {

namespace {

// Nanoseconds count too, so a rewrite within the same second shows as a change where the file
// system records them.
bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

void RaiseWaveError(int message) {
    throw EMMWaveError(MMLoadStr(message));
}

MMWave::MMWave() = default;

MMWave::~MMWave() {
    FreeWave();
}

void MMWave::setTimeFormat(MMTimeFormats format) {
    if (format == timeFormat_)
        return;
    timeFormat_ = format;
    BuildPlayList();
}

bool MMWave::IsUnchangedOnDisk(const std::string& name) const {
    struct stat status {};
    if (!ioBlock_ || ::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return status.st_size == ioBlock_->fileSize && sameTime(status.st_mtim, modifiedTime_);
}

void MMWave::setFileName(const std::string& name) {
    std::string fullName = name;
    if (!fullName.empty() && !wioQualifyFileName(fullName))
        RaiseWaveError(msgErrorReading);
    if (fullName == fileName_ && IsUnchangedOnDisk(fullName))
        return;
    if (fullName.empty()) {
        Clear();
        return;
    }
    // One look tells whether the file exists (a folder is none) and, taken before the parse, when it
    // was written, so that a change made while parsing shows at the next look.
    struct stat status {};
    if (::stat(fullName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        // Parsed into a local block first: a file that fails to parse raises here while the loaded
        // wave is still untouched.
        std::unique_ptr<WaveIOBlock> block;
        if (wioReadWaveHeader(block, fullName) != 0)
            RaiseWaveError(msgInvalidWaveFile);
        TakeOverBlock(std::move(block), fullName, status.st_mtim);
        return;
    }
    if (fileMustExist_)
        RaiseWaveError(msgErrorReading);
    // With fileMustExist_ off, a missing file leaves the wave with a name but no block, so the
    // format getters fall back to their defaults.
    FreeWave();
    fileName_ = fullName;
    Changed();
}

// name must not refer to fileName_, because FreeWave clears that string before name is copied. The
// notice comes last, when range, name and play list already belong to the new block.
void MMWave::TakeOverBlock(std::unique_ptr<WaveIOBlock> block, const std::string& name,
                           const timespec& modifiedTime) {
    if (block == ioBlock_)
        return;
    FreeWave();
    ioBlock_ = std::move(block);
    start_ = ioBlock_->rangeStart;
    end_ = ioBlock_->rangeEnd;
    position_ = ioBlock_->position;
    bytesLeft_ = ioBlock_->bytesLeft;
    fileName_ = name;
    modifiedTime_ = modifiedTime;
    BuildPlayList();
    Changed();
}

// Closing comes first because it works on the block that is freed below. The cut list, time format
// and buffer size survive, so they apply to the next file as well.
void MMWave::FreeWave() {
    // FreeWave also runs from the destructor, where no derived CloseFile can answer.
    MMWave::CloseFile();
    fileName_.clear();
    if (ioBlock_)
        wioFreeBlock(ioBlock_);
    playList_.Clear();
    start_ = end_ = position_ = bytesLeft_ = playBytes_ = 0;
    dataEndedEarly_ = false;
    modifiedTime_ = {};
}

void MMWave::Clear() {
    if (fileName_.empty() && !ioBlock_)
        return;
    FreeWave();
    Changed();
}

const WaveFormatEx* MMWave::PWaveFormat() const {
    return ioBlock_ ? ioBlock_->format.get() : nullptr;
}

uint16_t MMWave::BitLength() const {
    const WaveFormatEx* format = PWaveFormat();
    return format ? format->wBitsPerSample : 0;
}

// Any channel count other than 2 reads as mMono.
MMMode MMWave::Mode() const {
    const WaveFormatEx* format = PWaveFormat();
    return format && format->nChannels == 2 ? mStereo : mMono;
}

uint16_t MMWave::FormatTag() const {
    const WaveFormatEx* format = PWaveFormat();
    return format ? format->wFormatTag : 0;
}

std::string MMWave::FormatString() const {
    const WaveFormatEx* format = PWaveFormat();
    return format ? wioGetFormatName(format) : MMLoadStr(msgUnknown);
}

int32_t MMWave::SampleRate() const {
    const WaveFormatEx* format = PWaveFormat();
    return format ? static_cast<int32_t>(format->nSamplesPerSec) : 11025;
}

int64_t MMWave::FileSize() const {
    return ioBlock_ ? ioBlock_->fileSize : 0;
}

int32_t MMWave::DataSize() const {
    return ioBlock_ ? SamplesToTimeFormat(ioBlock_->totalSamples) : 0;
}

void MMWave::setIOBufferSize(int32_t bytes) {
    if (bytes == ioBufferSize_)
        return;
    // A request of 4096 is raised to 8192. With no open file the size is just stored, and OpenFile
    // applies it.
    ioBufferSize_ = std::max(bytes, minIOBufferSize);
    if (ioBlock_ && ioBlock_->file && wioSetIOBuffer(ioBlock_.get(), ioBufferSize_) != 0)
        RaiseWaveError(msgIOBuffer);
}

// An empty play list means the whole range counts, which is why BuildPlayList adds a segment even
// when the cuts leave nothing to play.
int32_t MMWave::SampleLength() const {
    if (!ioBlock_)
        return 0;
    if (playList_.Count() == 0)
        return end_ - start_;
    int64_t samples = 0;
    for (int32_t i = 0; i < playList_.Count(); ++i)
        samples += playList_.Items(i)->Length;
    return static_cast<int32_t>(samples);
}

int32_t MMWave::ByteLength() const {
    return SamplesToBytes(SampleLength());
}

int32_t MMWave::Length() const {
    return SamplesToTimeFormat(SampleLength());
}

// Through the loaded file's own conversions: a compressed file's length may be a count of samples.
int32_t MMWave::SamplesToBytes(int32_t samples) const {
    return ioBlock_ ? wioBlockSamplesToBytes(*ioBlock_, samples) : 0;
}

int32_t MMWave::BytesToSamples(int32_t bytes) const {
    return ioBlock_ ? wioBlockBytesToSamples(*ioBlock_, bytes) : 0;
}

int32_t MMWave::SamplesToTimeFormat(int32_t samples) const {
    const WaveFormatEx* format = PWaveFormat();
    if (!format)
        return 0;
    switch (timeFormat_) {
    case tfMillisecond:
        return wioSamplesToMs(*format, samples);
    case tfByte:
        return SamplesToBytes(samples);
    case tfSample:
        break;
    }
    return samples;
}

int32_t MMWave::TimeFormatToSamples(int32_t value) const {
    const WaveFormatEx* format = PWaveFormat();
    if (!format)
        return 0;
    switch (timeFormat_) {
    case tfMillisecond:
        return wioMsToSamples(*format, value);
    case tfByte:
        return BytesToSamples(value);
    case tfSample:
        break;
    }
    return value;
}

void MMWave::SetCutList(MMCutList* list) {
    cutList_ = list;
    BuildPlayList();
}

// Turns the range and the cuts into the segments to play. With range 0 to 100 and cuts 10+20 and
// 50+10 (start+length) the segments are 0+10, 30+20 and 60+40, 70 samples in all. The walk relies
// on cuts ordered by Start: the first one starting at or behind the range's end stops it.
void MMWave::BuildPlayList() {
    playList_.Clear();
    if (!PWaveFormat())
        return;
    int32_t from = MapPosition(start_);
    const int32_t to = MapPosition(end_);
    const auto addSegment = [this](int32_t start, int32_t length) {
        playList_.InsertSorted(MMCutSegment{start, SamplesToBytes(start), length, SamplesToBytes(length), 0});
    };
    if (!cutList_ || cutList_->Count() == 0) {
        addSegment(from, to - from);
        return;
    }
    // Summed in 64 bits, as Start plus Length could pass the int32_t limit.
    const auto endOf = [](const MMCutSegment& cut) { return static_cast<int64_t>(cut.Start) + cut.Length; };
    int32_t cut = 0;
    while (cut < cutList_->Count() && endOf(*cutList_->Items(cut)) < from)
        ++cut;
    // A range that begins inside a cut starts at the cut's end: from 15 with cut 10+20 becomes 30.
    // The loop then meets the same cut again, gets a negative gap of 10 - 30 and adds nothing.
    if (cut < cutList_->Count() && cutList_->Items(cut)->Start <= from)
        from = static_cast<int32_t>(std::max<int64_t>(from, endOf(*cutList_->Items(cut))));
    bool added = false;
    for (;; ++cut) {
        const bool last = cut >= cutList_->Count() || cutList_->Items(cut)->Start >= to;
        const int32_t gap = (last ? to : cutList_->Items(cut)->Start) - from;
        if (gap > 0) {
            addSegment(from, gap);
            added = true;
        }
        if (last)
            break;
        // Cuts may overlap: the play position never moves back.
        from = static_cast<int32_t>(std::max<int64_t>(from, endOf(*cutList_->Items(cut))));
    }
    // Everything is cut. Without this empty segment SampleLength would report the full range and
    // setPosition would find no segment and raise.
    if (!added)
        addSegment(from, 0);
}

void MMWave::DoReset(int) {}

void MMWave::OpenFile() {
    if (!ioBlock_)
        return;
    if (wioOpenForRead(ioBlock_.get()) != 0)
        RaiseWaveError(msgUnableToOpen);
    if (wioSetIOBuffer(ioBlock_.get(), ioBufferSize_) != 0)
        RaiseWaveError(msgIOBuffer);
    BuildPlayList();
    DoReset(0);
    // Must be set before setPosition, which otherwise stores the value without seeking and leaves
    // BytesLeft at 0.
    open_ = true;
    dataEndedEarly_ = false;
    setPosition(Position());
}

// Position and counters are reset even when closing fails; the result alone carries the failure.
// With no block loaded it is true.
bool MMWave::CloseFile() {
    bool finished = true;
    if (ioBlock_)
        finished = wioCloseFile(ioBlock_.get()) == 0;
    open_ = false;
    position_ = 0;
    bytesLeft_ = 0;
    segment_ = -1;
    segmentBytesLeft_ = -1;
    return finished;
}

int32_t MMWave::Position() const {
    return ioBlock_ ? SamplesToTimeFormat(position_) : -1;
}

bool MMWave::SeekFile(int32_t sample) {
    return wioSeek(ioBlock_.get(), sample) == 0 || wioSeek(ioBlock_.get(), sample) == 0;
}

// Finds the segment holding the play position and seeks inside it. With segments 0+10 and 30+20,
// position 12 passes the first (10 < 12); the second reaches 30, so 18 samples lie behind the
// position and the seek goes to 30 + 20 - 18 = 32.
void MMWave::setPosition(int32_t position) {
    if (!ioBlock_)
        return;
    position_ = TimeFormatToSamples(position);
    if (!open_)
        return;
    const int32_t playSample = IntClamp(MapPosition(position_), 0, SampleLength());
    playBytes_ = ByteLength();
    bytesLeft_ = playBytes_ - SamplesToBytes(playSample);
    segment_ = -1;
    segmentBytesLeft_ = -1;
    DoReset(1);
    int64_t reached = 0;
    for (int32_t i = 0; i < playList_.Count(); ++i) {
        const MMCutSegment& segment = *playList_.Items(i);
        reached += segment.Length;
        // A position exactly on a segment's end stays in that segment with 0 bytes left; Read then
        // steps to the next one and seeks there.
        if (reached < playSample)
            continue;
        const auto behind = static_cast<int32_t>(reached - playSample);
        if (!SeekFile(UnmapPosition(segment.Start + segment.Length - behind)))
            RaiseWaveError(msgErrorSeeking);
        segmentBytesLeft_ = SamplesToBytes(behind);
        segment_ = i;
        return;
    }
    // The clamp keeps playSample within the summed lengths, so the loop falls through when the
    // play list is empty.
    RaiseWaveError(msgErrorSeeking);
}

int32_t MMWave::ReadBlock(void* buffer, int32_t count) {
    return wioRead(ioBlock_.get(), buffer, count);
}

// One call may span several segments. At one byte per sample with segments 0+10 and 30+20, a
// request for 16 bytes takes 10 from the first, seeks to 30, takes 6 more and leaves 14 in the
// second.
int32_t MMWave::Read(void* buffer, int32_t count) {
    if (!ioBlock_ || bytesLeft_ <= 0)
        return -1;
    // A buffer without room takes nothing, not even the frame of silence that ends the data.
    if (count < 1)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    int32_t wanted = std::min(count, bytesLeft_);
    int32_t done = 0;
    while (wanted > 0) {
        if (segmentBytesLeft_ > 0) {
            const int32_t got = ReadBlock(bytes + done, std::min(wanted, segmentBytesLeft_));
            // Bytes already gathered are still returned; if the next call gets nothing either, it
            // delivers the closing silence.
            if (got < 1)
                break;
            wanted -= got;
            segmentBytesLeft_ -= got;
            done += got;
        } else if (segment_ + 1 < playList_.Count()) {
            ++segment_;
            const MMCutSegment& segment = *playList_.Items(segment_);
            segmentBytesLeft_ = segment.LengthBytes;
            // Reading on from the wrong place would give wrong samples; a failed seek ends the data.
            if (!SeekFile(UnmapPosition(segment.Start))) {
                bytesLeft_ = 0;
                dataEndedEarly_ = true;
                break;
            }
        } else {
            bytesLeft_ = 0;
            break;
        }
    }
    if (done == 0) {
        // A file that yields less than its description promised ends with one frame of silence,
        // which a player can play without a click.
        auto filled = static_cast<int32_t>(
            pcmFillSilence(PWaveFormat(), buffer, std::min<int32_t>(count, PWaveFormat()->nBlockAlign)));
        // pcmFillSilence fills whole frames, so a count smaller than one frame gives 0. A single
        // zero byte then stands in, keeping the result above 0.
        if (filled < 1) {
            bytes[0] = 0;
            filled = 1;
        }
        bytesLeft_ = 0;
        segmentBytesLeft_ = 0;
        position_ = SampleLength();
        dataEndedEarly_ = true;
        return filled;
    }
    // The loop may have zeroed bytesLeft_ already to end the data, and subtracting done would make
    // it negative.
    bytesLeft_ = std::max(bytesLeft_ - done, 0);
    position_ = UnmapPosition(BytesToSamples(playBytes_ - bytesLeft_));
    return done;
}

int32_t MMWave::Write(const void* buffer, int32_t count) {
    return ioBlock_ ? wioWrite(ioBlock_.get(), buffer, count) : -1;
}

void MMWave::CreateFile(const std::string& name, const WaveFormatEx* format) {
    if (name.empty() || !format)
        return;
    std::string fullName = name;
    if (!wioQualifyFileName(fullName))
        RaiseWaveError(msgUnableToCreate);
    std::unique_ptr<WaveIOBlock> block;
    // format may belong to the current block, so it is used here, before TakeOverBlock releases
    // that block.
    if (wioCreateBlock(block, format) != 0)
        RaiseWaveError(msgUnableToCreate);
    if (wioFileExists(fullName))
        wioDeleteFile(fullName);
    if (wioCreateWaveFile(block.get(), fullName) != 0) {
        wioFreeBlock(block);
        RaiseWaveError(msgUnableToCreate);
    }
    // The zero time differs from an ordinary file's time, so setting this name again later parses
    // the file anew.
    TakeOverBlock(std::move(block), fullName, timespec{});
    if (wioSetIOBuffer(ioBlock_.get(), ioBufferSize_) != 0)
        RaiseWaveError(msgIOBuffer);
}

void MMWave::Assign(const MMObject& source) {
    const auto* wave = dynamic_cast<const MMWave*>(&source);
    if (!wave) {
        MMObject::Assign(source);
        return;
    }
    // Assigning to itself must stop here, as FreeWave would wipe the source.
    if (wave == this)
        return;
    FreeWave();
    fileMustExist_ = wave->fileMustExist_;
    // While this is set, Changed just records the notice, so loading and copying end in a single
    // one.
    inAssign_ = true;
    try {
        if (!wave->fileName_.empty()) {
            setFileName(wave->fileName_);
        } else if (wave->PWaveFormat()) {
            std::unique_ptr<WaveIOBlock> block;
            if (wioCreateBlock(block, wave->PWaveFormat()) == 0)
                TakeOverBlock(std::move(block), std::string(), timespec{});
            else
                Changed();
        } else {
            Changed();
        }
        // These follow the load because TakeOverBlock sets the range and position from the file.
        // SetCutList comes last, as it rebuilds the play list from the copied range.
        timeFormat_ = wave->timeFormat_;
        start_ = wave->start_;
        end_ = wave->end_;
        position_ = wave->position_;
        ioBufferSize_ = wave->ioBufferSize_;
        SetCutList(wave->cutList_);
    } catch (...) {
        // The old content is gone already; observers learn that before the failure goes on.
        inAssign_ = false;
        Changed();
        throw;
    }
    inAssign_ = false;
    if (changePending_)
        Changed();
}

void MMWave::Changed() {
    if (inAssign_) {
        changePending_ = true;
        return;
    }
    changePending_ = false;
    MMObject::Changed();
    observable_.Notify(this);
}

// Without a handler cancel keeps the caller's value.
void MMWave::DoProgress(int64_t curByte, int64_t numBytes, bool& cancel) {
    if (OnProgress)
        OnProgress(*this, curByte, numBytes, cancel);
}

} // namespace cantrevo

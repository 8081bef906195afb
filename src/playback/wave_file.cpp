/*
 * Moves sample data between one owned wave and the playback chain, in a direction set by Input:
 * without one BufferLoad reads the wave, with one the passing buffers are written to the wave's
 * file. Opened sets fileOpen_ and Started sets started_; recording needs both, and reading without
 * started_ gives silence. Changes in the wave come back through observer_ to DoChanged, which
 * hands the new format to the chain. Closed stops first, then closes the file.
 */
#include "playback/wave_file.h"

#include "audio/utils.h"
#include "playback/wave_out.h"

#include <cstring>

namespace cantrevo {

namespace {

// Room a recording keeps free beyond the file's buffer and the buffer being written.
constexpr int64_t spareRecordingBytes = 10240;
// What a recording that received nothing is given, so that its data chunk is not empty.
constexpr int32_t emptyRecordingBytes = 4;

} // namespace

MMCustomWaveFile::MMCustomWaveFile(QObject* owner)
    : MMDSPComponent(owner), wave_(std::make_unique<MMWave>()) {
    observer_.OnNotify = [this](MMObserver&, void*) { WaveChanged(); };
    AttachWave(wave_.get());
}

MMCustomWaveFile::~MMCustomWaveFile() {
    markDestroying();
    // While this class is destroyed only its own versions of the virtual calls can run; the
    // qualified calls say so.
    try {
        MMCustomWaveFile::Closed();
    } catch (const EMMWaveError& failure) {
        chainShowError(failure.what());
    }
    wave_->OnChange = nullptr;
    // observer_ is declared after wave_ and so is destroyed before it; detaching here keeps the
    // wave from holding a pointer to a dead observer.
    AttachWave(nullptr);
}

void MMCustomWaveFile::setWave(const MMWave& wave) {
    if (&wave != wave_.get())
        wave_->Assign(wave);
}

void MMCustomWaveFile::AttachWave(MMWave* wave) {
    if (wave == attached_)
        return;
    if (attached_)
        attached_->RemoveObserver(&observer_);
    attached_ = wave;
    if (attached_)
        attached_->AddObserver(&observer_);
}

void MMCustomWaveFile::WaveChanged() {
    DoChanged();
}

void MMCustomWaveFile::DoChanged() {
    if (OnChange)
        OnChange(*this);
    try {
        // A wave that may name a missing file keeps the chain's format until it has one of its own.
        if (wave_->FileMustExist() || wave_->PWaveFormat())
            ChangePWaveFormat(wave_->PWaveFormat());
    } catch (...) {
        // OnChanged follows OnChange even when passing on the format throws; the error travels on
        // afterwards.
        if (OnChanged)
            OnChanged(*this);
        throw;
    }
    if (OnChanged)
        OnChanged(*this);
}

void MMCustomWaveFile::ChangePWaveFormat(const WaveFormatEx* format) {
    MMDSPComponent::ChangePWaveFormat(format);
    const WaveFormatEx* own = PWaveFormat();
    // 8-bit PCM samples are unsigned with their middle at 128; wider PCM is signed and rests at 0.
    silence_ = own && own->wFormatTag == WAVE_FORMAT_PCM && own->wBitsPerSample == 8 ? 128 : 0;
}

void MMCustomWaveFile::DoOpen() {
    if (OnOpen)
        OnOpen(*this);
}

void MMCustomWaveFile::DoClose() {
    if (OnClose)
        OnClose(*this);
}

void MMCustomWaveFile::Opened() {
    MMDSPComponent::Opened();
    if (fileOpen_)
        return;
    if (!Input()) {
        if (!wave_->IsEmpty()) {
            wave_->OpenFile();
            // Remembered so that each later Started returns here: a stop followed by a start plays
            // from the same place, not from where reading ended.
            startPosition_ = wave_->Position();
            fileOpen_ = true;
        }
    } else {
        ChangePWaveFormat(Input()->PWaveFormat());
        // Without a format or a file name fileOpen_ stays false, and Started and record then leave
        // the wave alone.
        if (PWaveFormat() && !wave_->FileName().empty()) {
            wave_->CreateFile(wave_->FileName(), PWaveFormat());
            bytesRecorded_ = 0;
            fileOpen_ = true;
        }
    }
    if (fileOpen_ && OnOpen)
        DSPSynchronize([this] { DoOpen(); });
}

void MMCustomWaveFile::Started() {
    MMDSPComponent::Started();
    if (started_ || !fileOpen_)
        return;
    started_ = true;
    if (!Input())
        wave_->setPosition(startPosition_);
    wave_->DoReset(0);
}

void MMCustomWaveFile::Stopped() {
    if (fileOpen_ && started_)
        started_ = false;
    MMDSPComponent::Stopped();
}

void MMCustomWaveFile::Closed() {
    bool finished = true;
    if (fileOpen_) {
        // Closed also runs from the destructor, where no derived Stopped can answer.
        MMCustomWaveFile::Stopped();
        if (Input() && bytesRecorded_ == 0) {
            const uint8_t silence[emptyRecordingBytes] = {};
            wave_->Write(silence, emptyRecordingBytes);
        }
        finished = wave_->CloseFile();
        fileOpen_ = false;
        if (OnClose)
            DSPSynchronize([this] { DoClose(); });
    }
    MMDSPComponent::Closed();
    // Raised last, after fileOpen_ is cleared and the base is closed, so a caller that catches it
    // holds a closed component and a second Closed does not touch the file again.
    if (!finished)
        RaiseWaveError(msgUnableToCreate);
}

void MMCustomWaveFile::BufferLoad(WaveHdr* header, bool& moreBuffers) {
    if (Input()) {
        MMDSPComponent::BufferLoad(header, moreBuffers);
        record(*header);
        return;
    }
    fillFromWave(*header, moreBuffers);
}

void MMCustomWaveFile::BufferReady(WaveHdr* header) {
    if (Input())
        record(*header);
    MMDSPComponent::BufferReady(header);
}

void MMCustomWaveFile::fillFromWave(WaveHdr& header, bool& moreBuffers) {
    if (wave_->IsEmpty()) {
        header.dwBytesRecorded = 0;
        return;
    }
    if (!started_ || !enabled_) {
        // Playback goes on silently; the wave does not move.
        std::memset(header.lpData, SilenceByte(), header.dwBufferLength);
        header.dwBytesRecorded = header.dwBufferLength;
        moreBuffers = true;
        return;
    }
    // A negative result is clamped to 0, as the unsigned field would turn -1 into 4294967295
    // bytes.
    const int32_t read = IntMax(wave_->Read(header.lpData, static_cast<int32_t>(header.dwBufferLength)), 0);
    header.dwBytesRecorded = static_cast<uint32_t>(read);
    if (read == 0)
        return;
    if (wave_->BytesLeft() > 0) {
        moreBuffers = true;
        return;
    }
    MMWaveHdr* buffer = asMMWaveHdr(&header);
    if (buffer->looping == 0)
        return;
    // A loopCount of 0 loops without end. Otherwise loopsLeft 1 drops to 0 and the wave wraps once
    // more, while loopsLeft 0 drops to -1 and the data ends with this buffer.
    if (buffer->loopCount > 0)
        --buffer->loopsLeft;
    if (buffer->loopCount != 0 && buffer->loopsLeft < 0)
        return;
    wave_->setPosition(0);
    if (OnLooping)
        OnLooping(*this);
    moreBuffers = true;
    buffer->wrapped = -1;
}

void MMCustomWaveFile::record(const WaveHdr& header) {
    if (!fileOpen_ || !started_ || !enabled_ || wave_->FileName().empty() || header.dwBytesRecorded == 0)
        return;
    // With an I/O buffer of 32768 bytes and 4096 bytes to write, 47104 bytes must be free.
    const int64_t needed =
        wave_->IOBufferSize() + static_cast<int64_t>(header.dwBytesRecorded) + spareRecordingBytes;
    const auto count = static_cast<int32_t>(header.dwBytesRecorded);
    if (!HasFreeDiskSpace(wave_->FileName(), needed) || wave_->Write(header.lpData, count) != count) {
        // Closed clears fileOpen_, so later buffers still flow through the chain but are no longer
        // recorded.
        Closed();
        return;
    }
    bytesRecorded_ += count;
}

} // namespace cantrevo

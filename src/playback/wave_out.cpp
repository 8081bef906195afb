/*
 * Plays a chain's sound through an output device with a ring of buffers. Open readies the chain
 * and the device, Start allocates and fills the ring, Stop takes the buffers back and frees them,
 * and Close releases the handle. Opening and closing are complete only when the state in state_
 * changes, so both wait for it in short steps. A Stop or Close asked while the output is busy with
 * its own work is noted in stopRequested_ and closePending_ and carried out once that work
 * returns. Failing calls go through Error, which tells OnError and throws; Close swallows the
 * exception.
 */
#include "playback/wave_out.h"

#include "audio/object.h"
#include "playback/wave_out_buffers_p.h"

namespace cantrevo {

namespace {

constexpr int32_t smallestBufferBytes = 32;
// Open and close notices and the end of a stop are awaited in 10 ms steps, 5 s at most.
constexpr int waitStepMs = 10;
constexpr int noticeWaits = 500;
// Reset waits 1 s at most, 100 steps of 10 ms, and does not treat running out of them as an error.
constexpr int resetWaits = 100;
// A ring larger than this shows the busy cursor while it is filled.
constexpr int64_t busyRingBytes = 100000;

const char* const openCall = "WaveOutOpen";

// value·mul / div rounded to nearest, halves away from zero, over 128 bits so that any 64-bit
// position converts.
int64_t scaleRounded(int64_t value, int64_t mul, int64_t div) {
    if (div == 0)
        return 0;
    // Adding half the divisor before truncation rounds: 1000 samples at 44100 Hz give (1000000 +
    // 22050) / 44100 = 23 ms, and -1000 samples give -23.
    const __int128 product = static_cast<__int128>(value) * mul;
    const __int128 half = div / 2;
    return static_cast<int64_t>(product >= 0 ? (product + half) / div : (product - half) / div);
}

int64_t samplesToMs(const WaveFormatEx& format, int64_t samples) {
    return scaleRounded(samples, 1000, format.nSamplesPerSec);
}

// Whole sample blocks, rounded up.
int64_t samplesToBytes(const WaveFormatEx& format, int64_t samples) {
    const int64_t bytes = scaleRounded(samples, format.nAvgBytesPerSec, format.nSamplesPerSec);
    const int64_t blockBytes = format.nBlockAlign;
    // For 100 samples at 8000 Hz, 4000 bytes per second and blocks of 36 bytes, 50 bytes become
    // 72, two whole blocks. A block size of 0 skips the rounding.
    return blockBytes > 0 ? (bytes + blockBytes - 1) / blockBytes * blockBytes : bytes;
}

// Which capability bit answers for a PCM format; 0 when the table has no entry for it.
uint32_t capabilityBit(const WaveFormatEx& format) {
    static constexpr uint32_t bits[3][4] = {
        {WAVE_FORMAT_1M08, WAVE_FORMAT_1S08, WAVE_FORMAT_1M16, WAVE_FORMAT_1S16},
        {WAVE_FORMAT_2M08, WAVE_FORMAT_2S08, WAVE_FORMAT_2M16, WAVE_FORMAT_2S16},
        {WAVE_FORMAT_4M08, WAVE_FORMAT_4S08, WAVE_FORMAT_4M16, WAVE_FORMAT_4S16},
    };
    const uint32_t rate = format.nSamplesPerSec % 65536;
    int band = -1;
    if (rate >= 8000 && rate <= 11025)
        band = 0;
    else if (rate >= 11026 && rate <= 22050)
        band = 1;
    else if (rate >= 22051 && rate <= 48000)
        band = 2;
    if (band < 0 || (format.nChannels != 1 && format.nChannels != 2) ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
        return 0;
    // Columns run 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo; 44100 Hz in 16-bit stereo
    // is band 2, column 3, WAVE_FORMAT_4S16.
    const int column = (format.wBitsPerSample == 16 ? 2 : 0) + (format.nChannels == 2 ? 1 : 0);
    return bits[band][column];
}

// Puts the remembered cursor back however the ring filling ends.
class BusyCursor {
public:
    explicit BusyCursor(bool busy) : busy_(busy) {
        if (busy_)
            chainBusyCursor(true);
    }
    ~BusyCursor() {
        if (busy_)
            chainBusyCursor(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool busy_;
};

} // namespace

MMWaveOut::MMWaveOut(QObject* owner) : MMCustomSoundComponent(owner) {
    publishLinks();
    // Must come before setDeviceID, which checks the id against numDevs_; with no devices even id
    // 0 becomes badDeviceId.
    numDevs_ = soundOutGetNumDevs();
    setDeviceID(0);
}

MMWaveOut::~MMWaveOut() {
    markDestroying();
    // Nothing is deferred any more: the device must be closed before its window goes.
    doneNesting_ = 0;
    stopRequested_ = false;
    if (handle_ != 0)
        Close();
    window_.reset();
}

void MMWaveOut::fireError() {
    if (OnError)
        OnError(*this);
}

// OnError runs before the exception leaves. The catch blocks of Open, Start and others call it
// again, so one failure can reach the handler more than once.
void MMWaveOut::Error(const std::string& message) {
    fireError();
    throw EMMWaveOutError(message);
}

void MMWaveOut::check(SoundResult result, const char* callName) {
    if (result == SoundResult::Ok)
        return;
    std::string text;
    if (soundOutGetErrorText(result, text) != SoundResult::Ok)
        text = MMLoadStr(msgUnknownError);
    Error(std::string(callName) + ":\n\r" + text);
}

bool MMWaveOut::waitSteps(int maxWaits, const std::function<bool()>& done) {
    for (int waits = 0; waits < maxWaits; ++waits) {
        // The wait comes before the test, so even a condition already met costs one step. Running
        // out of steps raises nothing here; the caller decides what false means.
        MMWait(waitStepMs, !IsWin95 && !IsWin98 && !IsWinNT4);
        if (done())
            return true;
    }
    return false;
}

int32_t MMWaveOut::BufferSize() const {
    return MMCustomSoundComponent::BufferSize();
}

void MMWaveOut::setBufferSize(int32_t bytes) {
    if (bytes == BufferSize())
        return;
    if (deviceOpen())
        Error(MMLoadStr(msgChangeWhileOpen));
    MMCustomSoundComponent::setBufferSize(IntMax(bytes, smallestBufferBytes));
}

void MMWaveOut::setNumBuffers(int32_t count) {
    if (count == numBuffers_ || count <= 1)
        return;
    if (deviceOpen())
        Error(MMLoadStr(msgChangeWhileOpen));
    numBuffers_ = IntMin(count, maxBuffers);
}

void MMWaveOut::setDeviceID(MMDeviceId id) {
    if (deviceOpen())
        Error(MMLoadStr(msgChangeWhileOpen));
    productName_ = MMLoadStr(msgNoDevice);
    const bool inRange = id >= MapperId && id < numDevs_;
    SoundOutCaps caps;
    if (numDevs_ > 0 && inRange && soundOutGetDevCaps(id, caps) == SoundResult::Ok)
        productName_ = caps.productName;
    // An id out of range is not refused here but stored as badDeviceId, which Open turns into an
    // error. An id in range whose capabilities cannot be read is kept, with the no-device name.
    deviceId_ = inRange ? id : badDeviceId;
}

void MMWaveOut::setCallBackMode(MMCBMode mode) {
    if (deviceOpen())
        Error(MMLoadStr(msgChangeWhileOpen));
    if (mode == callBackMode_)
        return;
    // Buffer work at the device's own callback time is refused: it would run off the main thread.
    if (mode == cmCallback && !IsWin95) {
        chainMessageBox("TMMWaveOut", "\"CallBacks\" are called at interrupt time !\n\r"
                                      "This is currently only supported under Windows 95");
        return;
    }
    callBackMode_ = mode;
}

void MMWaveOut::setLooping(bool looping) {
    if (looping == looping_)
        return;
    looping_ = looping;
    loopsLeft_ = loopCount_;
}

void MMWaveOut::setLoopCount(uint16_t count) {
    if (count == loopCount_)
        return;
    loopCount_ = count;
    loopsLeft_ = count;
}

bool MMWaveOut::QueryFormat(MMDeviceId id, const WaveFormatEx* format) const {
    if (id >= numDevs_ || id < MapperId || !format)
        return false;
    if (soundOutOpen(nullptr, id, format, {}, SoundOpenMode::QueryFormat) != SoundResult::Ok)
        return false;
    SoundOutCaps caps;
    if (soundOutGetDevCaps(id, caps) != SoundResult::Ok)
        return false;
    if (format->wFormatTag != WAVE_FORMAT_PCM)
        return true;
    const uint32_t bit = capabilityBit(*format);
    // A bit of 0 means the table cannot judge, so the answer of the query open stands: 24-bit PCM
    // passes on it alone, while 44100 Hz 16-bit stereo must also have its bit in dwFormats.
    return bit == 0 || (caps.dwFormats & bit) != 0;
}

void MMWaveOut::ChangePWaveFormat(const WaveFormatEx* format) {
    Close();
    MMCustomSoundComponent::ChangePWaveFormat(format);
}

void MMWaveOut::Open() {
    if (numDevs_ == 0)
        Error(MMLoadStr(msgNoDevice));
    if (deviceId_ == badDeviceId)
        Error(MMLoadStr(msgInvalidDeviceId));
    if (!PWaveFormat())
        Error(std::string(openCall) + ":\n\r" + MMLoadStr(msgInvalidFormat));
    if (deviceOpen())
        Close();
    // Close can leave the device open when the stop inside it was deferred; opening again would
    // then overwrite a handle still in use.
    if (deviceOpen() || closing_)
        return;
    closing_ = resetting_ = stopping_ = false;
    try {
        openGuarded();
    } catch (...) {
        fireError();
        // Close returns at once unless the device counts as open. Forcing the state lets it undo a
        // half-finished open: the chain gets Closed, the completion thread is stopped and a
        // handle, if one was obtained, is released.
        state_ = wosOpen;
        Close();
        state_ = wosClosed;
        throw;
    }
}

void MMWaveOut::openGuarded() {
    if (!QueryFormat(deviceId_, PWaveFormat()))
        Error(std::string(openCall) + ":\n\r" + MMLoadStr(msgCantPlayFormat));
    if (!window_)
        window_ =
            std::make_unique<HiddenWindow>([this](const WindowMessage& message) { WaveOutWndProc(message); });
    handle_ = 0;
    closePending_ = false;
    // The chain opens before the device does, so a component that throws here leaves no device
    // handle behind.
    MMCustomSoundComponent::Opened();
    if (callBackMode_ == cmThread)
        StartCompletionThread();
    check(
        soundOutOpen(&handle_, deviceId_, PWaveFormat(), SoundNotify{window_.get(), {}}, SoundOpenMode::Play),
        openCall);
    if (!waitSteps(noticeWaits, [this] { return deviceOpen(); }))
        Error(std::string(openCall) + ":\n\r" + MMLoadStr(msgUnableToOpenDevice));
    if (OnOpen)
        OnOpen(*this);
}

void MMWaveOut::Start() {
    // While a stop or a close waits for the device, starting again would use a handle on its way out.
    if (finishingStop_ || closing_)
        return;
    try {
        if (!deviceOpen())
            Open();
        if (deviceOpen() && !(state_ & wosPlaying))
            startGuarded();
    } catch (...) {
        fireError();
        // Marked as playing wherever the failure came, so that Close, if the device is open, goes
        // through Stop and the headers prepared so far are freed.
        state_ |= wosPlaying;
        Close();
        state_ = wosClosed;
        throw;
    }
}

void MMWaveOut::startGuarded() {
    bytesPlayed_ = bytesLoaded_ = carriedPosition_ = loopPosition_ = 0;
    loopsLeft_ = loopCount_;
    pendingDones_ = 0;
    stopRequested_ = resetting_ = stopping_ = false;
    ringIndex_ = 0;
    queued_ = 0;
    {
        const BusyCursor cursor(showHourGlass_ &&
                                static_cast<int64_t>(BufferSize()) * numBuffers_ > busyRingBytes);
        // Paused while the first buffers go in, so that the device does not run dry between them.
        check(soundOutPause(handle_), "WaveOutPause");
        // Playing from here on, so that a Stop or Close asked by a handler while the ring fills is
        // taken, and carried out once the start has returned.
        state_ |= wosPlaying;
        const OwnWork work(*this);
        MMCustomSoundComponent::Started();
        fillRing(numBuffers_, true);
    }
    // A stop asked while the ring filled is not a failed start, even with no buffer queued;
    // ownWorkDone below carries it out.
    if (buffersInUse_ > 0 || stopRequested_) {
        {
            const OwnWork work(*this);
            // Pause before Start leaves wosPaused set; the device then stays paused with its ring
            // filled until Restart.
            if (!(state_ & wosPaused) && !stopRequested_)
                check(soundOutRestart(handle_), "WaveOutRestart");
            if (OnStart)
                OnStart(*this);
        }
        ownWorkDone(false);
        return;
    }
    MMCustomSoundComponent::Stopped();
    try {
        Error("WaveOutStart:\n\r" + MMLoadStr(msgUnableToStart));
    } catch (...) {
        Close();
        throw;
    }
}

void MMWaveOut::fillRing(int32_t slotCount, bool allocate) {
    moreData_ = true;
    // slotCount is a copy, so Reset can pass buffersInUse_ itself. If the second of four slots
    // brings the last data, slots 0 and 1 are queued and the count ends at 2.
    buffersInUse_ = 0;
    for (int32_t slot = 0; slot < slotCount && moreData_ && !stopRequested_; ++slot) {
        if (allocate) {
            AllocWaveHdr(slot);
            PrepareWaveHdr(headers_[slot]);
        }
        if (LoadWaveHdr(headers_[slot]) <= 0 || stopRequested_)
            break;
        QueueWaveHdr(headers_[slot]);
        buffersInUse_ = slot + 1;
    }
}

void MMWaveOut::Pause() {
    if (finishingStop_ || closing_)
        return;
    try {
        if (!deviceOpen())
            Open();
        if (!deviceOpen() || (state_ & wosPaused))
            return;
        if (state_ & wosPlaying) {
            check(soundOutPause(handle_), "WaveOutPause");
            state_ |= wosPaused;
            // The position is read before the reset, which sets the device's own count back. A
            // pause at 30000 samples carries 30000 over, so 5000 samples after the restart count
            // as 35000.
            if (Chained()) {
                // The upstream device refeeds this one, so what it queued goes back now.
                carriedPosition_ += DeviceSamplePosition();
                resetting_ = true;
                check(soundOutReset(handle_), "WaveOutReset");
                ringIndex_ = 0;
            }
        }
        state_ |= wosPaused;
        MMCustomSoundComponent::Paused();
        if (OnPause)
            OnPause(*this);
    } catch (...) {
        fireError();
        Close();
        throw;
    }
}

void MMWaveOut::Restart() {
    if (!(state_ & wosPlaying) || !(state_ & wosPaused) || closing_)
        return;
    try {
        resetting_ = false;
        check(soundOutRestart(handle_), "WaveOutRestart");
        state_ &= static_cast<uint8_t>(~wosPaused);
        MMCustomSoundComponent::Restarted();
        if (OnRestart)
            OnRestart(*this);
    } catch (...) {
        fireError();
        Close();
        throw;
    }
}

void MMWaveOut::Stop() {
    if (!playingOrPaused())
        return;
    try {
        // Both flags are up before the reset, because the reset sends the queued buffers back and
        // their return belongs to the stop, not to normal playing.
        stopping_ = true;
        resetting_ = true;
        check(soundOutReset(handle_), "WaveOutReset");
        FinishStop();
    } catch (...) {
        fireError();
        Close();
        throw;
    }
}

void MMWaveOut::FinishStop() {
    if (!playingOrPaused())
        return;
    if (doneNesting_ > 0) {
        // Inside the output's own work: it ends the playback when it returns.
        stopRequested_ = true;
        return;
    }
    {
        // Start, Pause and Reset return at once while this is set, since they can be called during
        // the wait below. The local struct clears it even when a step throws.
        finishingStop_ = true;
        struct Finished {
            bool& flag;
            ~Finished() { flag = false; }
        } finished{finishingStop_};
        state_ &= static_cast<uint8_t>(~(wosPlaying | wosPaused));
        waitSteps(noticeWaits, [this] { return queued_ == 0; });
        MMCustomSoundComponent::Stopped();
        UnprepareWaveHdrs();
        FreeWaveHdrs();
        buffersInUse_ = 0;
        queued_ = 0;
        ringIndex_ = 0;
        pendingDones_ = 0;
        stopRequested_ = false;
    }
    // finishingStop_ is down again here, so a handler may call Start, unless a close is under way.
    if (!destroying() && OnStop)
        OnStop(*this);
    if (closePending_)
        Close();
}

void MMWaveOut::Close() {
    if (!deviceOpen() || (closing_ && !closePending_))
        return;
    try {
        closing_ = true;
        const SoundOutHandle closingHandle = handle_;
        if (playingOrPaused())
            Stop();
        // That stop may have carried out a close deferred earlier, and its OnClose may have opened
        // the device again: neither is for this close.
        if (handle_ != closingHandle || !deviceOpen())
            return;
        // The stop was deferred, so the close is too. closing_ stays set, which keeps Start and
        // Pause out, and closePending_ lets FinishStop call Close again past the check at the top.
        if (stopRequested_) {
            closePending_ = true;
            return;
        }
        closePending_ = false;
        SoundResult closeResult = SoundResult::Ok;
        bool noticeMissing = false;
        // handle_ is 0 when an open failed before the device was reached; then just the chain and
        // the completion thread are wound down.
        if (handle_ != 0) {
            // The device is released whatever the result says; its close notice follows unless the
            // handle was already gone.
            closeResult = soundOutClose(handle_);
            if (closeResult == SoundResult::InvalidHandle)
                state_ = wosClosed;
            else
                noticeMissing = !waitSteps(noticeWaits, [this] { return (state_ & wosClosed) != 0; });
        } else {
            state_ = wosClosed;
        }
        MMCustomSoundComponent::Closed();
        StopCompletionThread();
        handle_ = 0;
        closing_ = false;
        if (!destroying() && OnClose)
            OnClose(*this);
        // Judged after the handle, the thread and the chain are done with, so an error reported
        // here does not leave the output half closed.
        check(closeResult, "WaveOutClose");
        if (noticeMissing)
            Error("WaveOutClose:\n\r" + MMLoadStr(msgUnableToCloseDevice));
    } catch (...) {
        // Close never raises: OnError has reported the failure already.
        closing_ = false;
    }
}

void MMWaveOut::Reset() {
    if (!playingOrPaused() || resetting_ || finishingStop_)
        return;
    try {
        resetting_ = true;
        pendingDones_ = 0;
        check(soundOutReset(handle_), "WaveOutReset");
        waitSteps(resetWaits, [this] { return queued_ == 0; });
        resetting_ = false;
        ringIndex_ = 0;
        queued_ = 0;
        carriedPosition_ = loopPosition_ = 0;
        {
            const OwnWork work(*this);
            MMCustomSoundComponent::Resetting();
            check(soundOutPause(handle_), "WaveOutPause");
            fillRing(buffersInUse_, false);
        }
        // No data came after the reset, so the playback ends as a normal stop instead of an error,
        // unlike in Start.
        if (buffersInUse_ == 0 && !stopRequested_) {
            Stop();
            return;
        }
        if (!(state_ & wosPaused) && !stopRequested_)
            check(soundOutRestart(handle_), "WaveOutRestart");
        ownWorkDone(false);
    } catch (...) {
        fireError();
        Close();
        throw;
    }
}

int64_t MMWaveOut::Position() {
    const WaveFormatEx* format = PWaveFormat();
    if (!deviceOpen() || !format || closing_)
        return 0;
    // At 5000 device samples with 30000 carried and a loop position of 20000 the result is 15000
    // samples, or 340 ms at 44100 Hz.
    const int64_t samples = DeviceSamplePosition() + carriedPosition_ - loopPosition_;
    switch (timeFormat_) {
    case tfMillisecond:
        return samplesToMs(*format, samples);
    case tfByte:
        return samplesToBytes(*format, samples);
    case tfSample:
        break;
    }
    return samples;
}

} // namespace cantrevo

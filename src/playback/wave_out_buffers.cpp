// The buffers of the wave output: allocation, loading from the source, queueing, the device's
// notices, the work for every finished buffer and the end of the data.
#include "audio/object.h"
#include "audio/pcm_sup.h"
#include "playback/wave_out.h"
#include "playback/wave_out_buffers_p.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace cantrevo {

namespace {

// Posted by the output to its own window when the data has run out or a deferred stop is due.
constexpr uint32_t endOfDataMessage = 0x8001;
// How often a flag the device sets is looked at before it is taken as set.
constexpr int flagPolls = 65000;
constexpr int threadReadyMs = 5000;

// A header still on the device is refused when written again, which reports it.
void waitForDone(const WaveHdr& header) {
    for (int poll = 0; poll < flagPolls && !(header.dwFlags & WHDR_DONE); ++poll)
        std::this_thread::yield();
}

} // namespace

void MMWaveOut::AllocWaveHdr(int slot) {
    if (headers_[slot])
        return;
    const auto dataBytes = static_cast<std::size_t>(BufferSize());
    try {
        headerBlocks_[slot] = GlobalAllocMem(sizeof(MMWaveHdr) + dataBytes);
    } catch (const std::bad_alloc&) {
        Error(MMLoadStr(msgHeaderMemory));
    }
    auto* header = new (headerBlocks_[slot].data()) MMWaveHdr;
    header->wh.lpData = header->data();
    header->wh.dwBufferLength = static_cast<uint32_t>(dataBytes);
    headers_[slot] = header;
}

void MMWaveOut::PrepareWaveHdr(MMWaveHdr* header) {
    // A header the device could not prepare is refused when it is written, which reports it.
    if (header)
        soundOutPrepareHeader(handle_, &header->wh);
}

void MMWaveOut::BufferLoad(WaveHdr* header, bool& moreBuffers) {
    MMWaveHdr* buffer = asMMWaveHdr(header);
    const auto capacity = static_cast<uint32_t>(BufferSize());
    header->dwBufferLength = capacity;
    header->dwBytesRecorded = 0;
    buffer->looping = looping_ ? -1 : 0;
    if (looping_) {
        buffer->loopCount = loopCount_;
        buffer->loopsLeft = loopsLeft_;
        buffer->wrapped = 0;
    }
    MMCustomSoundComponent::BufferLoad(header, moreBuffers);
    // A converter behind the device gives out what it holds with the last buffer of the data.
    if (moreBuffers)
        header->dwFlags &= ~WHDR_ENDOFDATA;
    else
        header->dwFlags |= WHDR_ENDOFDATA;
    const uint32_t recorded = std::min(header->dwBytesRecorded, capacity);
    header->dwBytesRecorded = recorded;
    // The device plays whole sample blocks: a block cut short at the end of a file is played as a
    // block of silence, which the aligned capacity always has room for.
    const WaveFormatEx* format = PWaveFormat();
    const uint32_t blockBytes = format && format->nBlockAlign > 0 ? format->nBlockAlign : 1;
    const uint32_t partial = recorded % blockBytes;
    uint32_t playBytes = recorded;
    if (partial != 0 && recorded - partial + blockBytes <= capacity) {
        playBytes = recorded - partial + blockBytes;
        pcmFillSilence(format, header->lpData + recorded - partial, blockBytes);
    }
    header->dwBufferLength = playBytes;
    if (looping_)
        loopsLeft_ = buffer->loopsLeft;
}

int32_t MMWaveOut::LoadWaveHdr(MMWaveHdr* header) {
    moreData_ = false;
    if (!header)
        return 0;
    BufferLoad(&header->wh, moreData_);
    const auto loaded = static_cast<int32_t>(header->wh.dwBytesRecorded);
    if (loaded <= 0)
        moreData_ = false;
    else
        bytesLoaded_ += loaded;
    return loaded;
}

void MMWaveOut::QueueWaveHdr(MMWaveHdr* header) {
    if (OnBufferFilled)
        OnBufferFilled(*this, &header->wh);
    if (stopping_)
        return;
    check(soundOutWrite(handle_, &header->wh), "WaveOutWrite");
    ++queued_;
}

void MMWaveOut::UnprepareWaveHdrs() {
    // Every buffer the device may still hold goes back first, so that none is freed under it.
    bool held = false;
    for (const MMWaveHdr* header : headers_)
        held = held || (header && (header->wh.dwFlags & WHDR_INQUEUE));
    if (held && handle_ != 0)
        check(soundOutReset(handle_), "WaveOutReset");
    // A buffer handed back is marked done before its notice, so none needs waiting for here.
    for (MMWaveHdr* header : headers_) {
        if (header && (header->wh.dwFlags & WHDR_PREPARED))
            // The header is released with its memory, whatever the device answers.
            soundOutUnprepareHeader(handle_, &header->wh);
    }
}

void MMWaveOut::FreeWaveHdrs() {
    for (int slot = 0; slot < maxBuffers; ++slot) {
        if (!headers_[slot])
            continue;
        headers_[slot]->~MMWaveHdr();
        headers_[slot] = nullptr;
        GlobalFreeMem(headerBlocks_[slot]);
    }
}

void MMWaveOut::ReportBuffer(MMWaveHdr* header) {
    ringIndex_ = ringIndex_ + 1 >= buffersInUse_ ? 0 : ringIndex_ + 1;
    header->nowPlaying = headers_[ringIndex_];
    MMCustomSoundComponent::BufferReady(&header->wh);
}

bool MMWaveOut::BufferDone() {
    if (!(state_ & wosPlaying) || resetting_ || stopping_)
        return false;
    // Buffers come back in the order they were queued.
    MMWaveHdr* header = headers_[ringIndex_];
    bytesPlayed_ += header->wh.dwBufferLength;
    try {
        ReportBuffer(header);
        // A pass ends here also when the rest of the data was loaded before it was heard.
        if (header->wrapped != 0 && !stopRequested_) {
            loopPosition_ = DeviceSamplePosition();
            header->wrapped = 0;
            if (OnLooping)
                OnLooping(*this);
        }
        if (moreData_ && !stopRequested_) {
            waitForDone(header->wh);
            if (LoadWaveHdr(header) <= 0 && !stopRequested_)
                Error(MMLoadStr(msgErrorFilling));
            if (!stopRequested_)
                QueueWaveHdr(header);
        }
    } catch (...) {
        fireError();
        throw;
    }
    return true;
}

void MMWaveOut::runBufferDones() {
    bool ran = false;
    std::exception_ptr failure;
    {
        const OwnWork work(*this);
        try {
            while (pendingDones_ > 0) {
                --pendingDones_;
                ran = BufferDone() || ran;
            }
        } catch (...) {
            failure = std::current_exception();
            pendingDones_ = 0;
            ran = true;
        }
    }
    ownWorkDone(ran);
    if (failure)
        std::rethrow_exception(failure);
}

void MMWaveOut::ownWorkDone(bool buffersFinished) {
    if (doneNesting_ > 0)
        return;
    if (stopRequested_ || (buffersFinished && queued_ == 0)) {
        stopping_ = true;
        check(soundOutPause(handle_), "WaveOutPause");
        window_->post({endOfDataMessage, handle_, 0});
    } else if (pendingDones_ > 0) {
        // Buffers that finished while a handler of the start ran the event loop.
        runBufferDones();
    }
}

int64_t MMWaveOut::DeviceSamplePosition() {
    if (!deviceOpen() || handle_ == 0)
        return 0;
    SoundPosition position;
    check(soundOutGetPosition(handle_, position), "WaveOutGetPosition");
    return static_cast<int64_t>(position.samples);
}

void MMWaveOut::WaveOutWndProc(const WindowMessage& message) {
    // Notices of an earlier device, or an end of data posted before it closed, are not ours.
    if (handle_ == 0 || message.param1 != handle_)
        return;
    try {
        switch (message.message) {
        case MM_WOM_OPEN:
            state_ = wosOpen;
            break;
        case MM_WOM_CLOSE:
            state_ = wosClosed;
            break;
        case MM_WOM_DONE:
            if (--queued_ <= 0 && resetting_) {
                resetting_ = false;
                break;
            }
            if (resetting_ || stopping_)
                break;
            // A buffer finished while a buffer-done call runs the event loop waits for it to return.
            ++pendingDones_;
            if (doneNesting_ == 0)
                runBufferDones();
            break;
        case endOfDataMessage:
            Stop();
            break;
        default:
            break;
        }
    } catch (const std::exception& failure) {
        fireError();
        Close();
        chainShowError(failure.what());
    } catch (...) {
        fireError();
        Close();
        chainShowError(MMLoadStr(msgUnknown));
    }
}

void MMWaveOut::StartCompletionThread() {
    thread_ = std::make_unique<CompletionThread>(this);
    thread_->start(QThread::HighPriority);
    if (!thread_->waitReady(threadReadyMs))
        Error("WaveOut:\n\r" + MMLoadStr(msgCantCreateThread));
}

void MMWaveOut::StopCompletionThread() {
    if (!thread_)
        return;
    thread_->requestEnd();
    thread_->waitReady(threadReadyMs);
    thread_->wait();
    thread_.reset();
}

bool MMWaveOut::CompletionThread::waitReady(int ms) {
    std::unique_lock lock(mutex_);
    const bool ready = changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ready_; });
    ready_ = false;
    return ready;
}

void MMWaveOut::CompletionThread::requestEnd() {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    changed_.notify_all();
}

void MMWaveOut::CompletionThread::run() {
    std::unique_lock lock(mutex_);
    ready_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return quit_; });
    ready_ = true;
    changed_.notify_all();
}

} // namespace cantrevo

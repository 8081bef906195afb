#include "platform/sound/sound_device_p.h"

#include <algorithm>
#include <pthread.h>

namespace cantrevo {

namespace {

constexpr uint64_t nanosecondsPerSecond = 1'000'000'000;
// How long close waits for a device thread before leaving it to end on its own.
constexpr auto threadEndLimit = std::chrono::seconds(1);
// Notices waiting at once without growing the lists: a full ring of the largest size and more.
constexpr std::size_t noticeReserve = 1024;

// A private copy of a format record; PCM copies carry no extra bytes.
WaveFormatBuffer copyOfFormat(const WaveFormatEx& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return WaveFormatBuffer(&format, sizeof(WaveFormatEx) + format.cbSize);
    WaveFormatBuffer copy(&format, sizeof(WaveFormatEx));
    copy->cbSize = 0;
    return copy;
}

} // namespace

bool isPlayablePcm(const WaveFormatEx& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    const uint16_t bits = format.wBitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (format.nChannels < 1 || format.nChannels > 8)
        return false;
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 384000)
        return false;
    const uint32_t bytesPerFrame = format.nChannels * (bits / 8u);
    return format.nBlockAlign == bytesPerFrame &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * bytesPerFrame;
}

PacedClock::PacedClock(uint32_t bytesPerFrame, uint32_t framesPerSecond, SoundClock::time_point start)
    : bytesPerFrame_(bytesPerFrame), framesPerSecond_(framesPerSecond), anchorTime_(start) {}

uint64_t framesIn(SoundClock::duration elapsed, uint32_t framesPerSecond) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    if (ns <= 0)
        return 0;
    // Whole seconds and the rest apart, so that the products stay inside 64 bits for any run.
    const uint64_t seconds = static_cast<uint64_t>(ns) / nanosecondsPerSecond;
    const uint64_t restNs = static_cast<uint64_t>(ns) % nanosecondsPerSecond;
    return seconds * framesPerSecond + restNs * framesPerSecond / nanosecondsPerSecond;
}

SoundClock::duration durationOf(uint64_t frames, uint32_t framesPerSecond) {
    const uint64_t seconds = frames / framesPerSecond;
    const uint64_t restFrames = frames % framesPerSecond;
    // Rounded up, so that the clock has surely reached the frames at the time given.
    const uint64_t restNs = (restFrames * nanosecondsPerSecond + framesPerSecond - 1) / framesPerSecond;
    return std::chrono::duration_cast<SoundClock::duration>(
        std::chrono::nanoseconds(seconds * nanosecondsPerSecond + restNs));
}

uint64_t PacedClock::played(SoundClock::time_point now, uint64_t queuedBytes) const {
    if (!running_ || anchorBytes_ >= queuedBytes)
        return std::min(anchorBytes_, queuedBytes);
    return std::min(anchorBytes_ + framesIn(now - anchorTime_, framesPerSecond_) * bytesPerFrame_,
                    queuedBytes);
}

SoundClock::time_point PacedClock::reaching(uint64_t bytes) const {
    if (bytes <= anchorBytes_)
        return anchorTime_;
    const uint64_t frames = (bytes - anchorBytes_ + bytesPerFrame_ - 1) / bytesPerFrame_;
    return anchorTime_ + durationOf(frames, framesPerSecond_);
}

void PacedClock::dataArrived(SoundClock::time_point now, uint64_t queuedBefore) {
    // A clock that had played everything stood still since; it goes on from now.
    if (running_ && played(now, queuedBefore) >= queuedBefore) {
        anchorBytes_ = queuedBefore;
        anchorTime_ = now;
    }
}

void PacedClock::pause(SoundClock::time_point now, uint64_t queuedBytes) {
    if (!running_)
        return;
    anchorBytes_ = played(now, queuedBytes);
    running_ = false;
}

void PacedClock::resume(SoundClock::time_point now) {
    if (running_)
        return;
    anchorTime_ = now;
    running_ = true;
}

void PacedClock::reset(SoundClock::time_point now) {
    anchorBytes_ = 0;
    anchorTime_ = now;
}

SoundOutDevice::SoundOutDevice(SoundDeviceSetup setup)
    : handle_(setup.handle), bytesPerFrame_(setup.pcmFormat->nBlockAlign),
      framesPerSecond_(setup.pcmFormat->nSamplesPerSec), sourceFormat_(copyOfFormat(*setup.sourceFormat)),
      notify_(std::move(setup.notify)), converter_(std::move(setup.converter)) {
    pending_.reserve(noticeReserve);
    delivering_.reserve(noticeReserve);
}

SoundOutDevice::~SoundOutDevice() = default;

void SoundOutDevice::start(std::shared_ptr<SoundOutDevice> self) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({MM_WOM_OPEN, handle_, 0});
    }
    thread_ = std::thread(&SoundOutDevice::run, this, std::move(self));
    // Named, so that a look at the process tells this thread from the sound system's own.
    pthread_setname_np(thread_.native_handle(), deviceThreadName);
}

void SoundOutDevice::run(std::shared_ptr<SoundOutDevice> self) {
    deliverNotices();
    std::unique_lock lock(mutex_);
    while (!closing_) {
        const auto wake = step(lock);
        if (closing_)
            break;
        if (!pending_.empty()) {
            lock.unlock();
            deliverNotices();
            lock.lock();
        }
        if (!poked_) {
            if (wake == SoundClock::time_point::max())
                changed_.wait(lock, [this] { return poked_ || closing_; });
            else
                changed_.wait_until(lock, wake, [this] { return poked_ || closing_; });
        }
        poked_ = false;
    }
    // The buffers close handed back and the close notice.
    lock.unlock();
    deliverNotices();
    release();
    lock.lock();
    threadDone_ = true;
    threadEnded_.notify_all();
    lock.unlock();
    // The last owner may be this thread, when close has stopped waiting for it.
    self.reset();
}

void SoundOutDevice::poke() {
    poked_ = true;
    changed_.notify_one();
}

const uint8_t* SoundOutDevice::playData(const WaveHdr& header) const {
    return converter_ ? converted_.at(&header).pcm.data() : header.lpData;
}

SoundResult SoundOutDevice::prepare(WaveHdr& header) {
    if (converter_) {
        std::lock_guard lock(mutex_);
        if (header.dwFlags & WHDR_INQUEUE)
            return SoundResult::StillPlaying;
        converted_[&header].pcm.resize(converter_->pcmBytesFor(header.dwBufferLength));
    }
    header.dwFlags |= WHDR_PREPARED;
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::unprepare(WaveHdr& header) {
    std::lock_guard lock(mutex_);
    if (header.dwFlags & WHDR_INQUEUE)
        return SoundResult::StillPlaying;
    if (converter_)
        converted_.erase(&header);
    header.dwFlags &= ~WHDR_PREPARED;
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::write(WaveHdr& header) {
    const uint32_t flags = header.dwFlags;
    if (!(flags & WHDR_PREPARED))
        return SoundResult::Unprepared;
    if (flags & WHDR_INQUEUE)
        return SoundResult::StillPlaying;
    if (!header.lpData && header.dwBufferLength > 0)
        return SoundResult::InvalidParam;
    if (sourceFormat_->nBlockAlign == 0 || header.dwBufferLength % sourceFormat_->nBlockAlign != 0)
        return SoundResult::InvalidParam;
    uint32_t playBytes = header.dwBufferLength;
    if (converter_) {
        // Converted here, on the caller's thread: the device only ever plays PCM.
        Converted* converted = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto found = converted_.find(&header);
            if (found == converted_.end() || found->second.pcm.size() < converter_->pcmBytesFor(playBytes))
                return SoundResult::Unprepared;
            converted = &found->second;
        }
        playBytes = converter_->convert(header.lpData, header.dwBufferLength, (flags & WHDR_ENDOFDATA) != 0,
                                        converted->pcm.data());
        if (playBytes % bytesPerFrame_ != 0 || playBytes > converted->pcm.size())
            return SoundResult::Failed;
        converted->bytes = playBytes;
    }
    std::lock_guard lock(mutex_);
    if (closing_)
        return SoundResult::InvalidHandle;
    if (failure_ != SoundResult::Ok)
        return failure_;
    const uint64_t queuedBefore = queuedEnd_;
    queuedEnd_ += playBytes;
    header.reserved = queuedEnd_;
    header.lpNext = nullptr;
    header.dwFlags = (header.dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    const bool wasIdle = head_ == nullptr;
    if (tail_)
        tail_->lpNext = &header;
    else
        head_ = &header;
    tail_ = &header;
    dataQueued(SoundClock::now(), queuedBefore);
    if (wasIdle || needsWakeFor(queuedBefore))
        poke();
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::pause() {
    std::lock_guard lock(mutex_);
    if (failure_ != SoundResult::Ok)
        return failure_;
    if (!paused_) {
        paused_ = true;
        paused(SoundClock::now());
        poke();
    }
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::restart() {
    std::lock_guard lock(mutex_);
    if (failure_ != SoundResult::Ok)
        return failure_;
    if (paused_) {
        paused_ = false;
        restarted(SoundClock::now());
        poke();
    }
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::reset() {
    if (onDeviceThread())
        return SoundResult::InsideNotice;
    {
        std::lock_guard lock(mutex_);
        const auto now = SoundClock::now();
        handingBack(now);
        handBackQueue();
        queuedEnd_ = 0;
        ++epoch_;
        streamReset(now);
        poke();
    }
    // The data written from now on does not go on from what the converter was given before; the
    // buffers handed back may be written again from their notices.
    if (converter_)
        converter_->reset();
    deliverNotices();
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::position(SoundPosition& position) {
    std::lock_guard lock(mutex_);
    const uint64_t frames = playedBytes(SoundClock::now()) / bytesPerFrame_;
    position.samples = frames;
    if (converter_) {
        // Bytes of the source format, at its average rate.
        const unsigned __int128 bytes = static_cast<unsigned __int128>(frames) *
                                        sourceFormat_->nAvgBytesPerSec / sourceFormat_->nSamplesPerSec;
        position.bytes = static_cast<uint64_t>(bytes);
    } else {
        position.bytes = frames * bytesPerFrame_;
    }
    return SoundResult::Ok;
}

SoundResult SoundOutDevice::close() {
    {
        std::lock_guard lock(mutex_);
        handingBack(SoundClock::now());
        handBackQueue();
        closing_ = true;
        pending_.push_back({MM_WOM_CLOSE, handle_, 0});
        poke();
    }
    bool ended = false;
    {
        std::unique_lock lock(mutex_);
        ended = threadEnded_.wait_for(lock, threadEndLimit, [this] { return threadDone_; });
    }
    if (ended) {
        thread_.join();
    } else {
        // A thread held up inside the sound system keeps the device alive until it returns; it
        // holds no buffer of the caller's, and its notices are sent from here.
        deliverNotices();
        thread_.detach();
    }
    return finishClose();
}

void SoundOutDevice::completeUpTo(uint64_t playedBytes) {
    while (head_ && head_->reserved <= playedBytes) {
        WaveHdr* done = head_;
        head_ = done->lpNext;
        if (!head_)
            tail_ = nullptr;
        done->lpNext = nullptr;
        done->dwFlags = (done->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        pending_.push_back({MM_WOM_DONE, handle_, reinterpret_cast<uintptr_t>(done)});
    }
}

void SoundOutDevice::handBackQueue() {
    completeUpTo(UINT64_MAX);
}

void SoundOutDevice::deliverNotices() {
    // One deliverer at a time, taking the notices in the order they were recorded.
    std::lock_guard delivery(deliveryMutex_);
    {
        std::lock_guard lock(mutex_);
        std::swap(pending_, delivering_);
    }
    for (const WindowMessage& message : delivering_) {
        if (notify_.window)
            notify_.window->post(message);
        else if (notify_.callback)
            notify_.callback(message);
    }
    delivering_.clear();
}

} // namespace cantrevo

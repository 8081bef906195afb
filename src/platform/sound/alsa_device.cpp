// The ALSA device: ALSA's "default" PCM, so that sound servers play too, opened non-blocking so
// that a busy or stuck device never holds up the caller. The device thread copies the queued
// buffers into the device's ring and hands a buffer back once the device's delay shows that its
// last frame has been heard. All ALSA calls are made on the device thread, from its own copy of
// the data, so that reset and close can take the buffers back at any moment.
//
// Sound servers reached through ALSA plugins do not behave like a sound card: a stream that has
// played everything may sit in XRUN with a small delay that never goes away, a call may fail once
// after a recovery and work the next time, and a server that has died may leave the stream
// RUNNING while it takes nothing. So the end of the data is also found by the time elapsed,
// errors are retried for a while before the device counts as gone, and a stream that neither
// takes data nor moves for several seconds while it should play counts as gone too.
//
// A server also starts a new stream late (an idle sink may hold a second or more of latency),
// stalls under load and resumes suspended sinks slowly, and it may report a stream as run dry
// while its sink still holds the last of the data. So frames still in the ring are never taken
// as heard, a stream that has not yet moved is given the same long time, and the end of the
// data waits until the delay last measured has run out.
#include "platform/sound/sound_device_p.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace cantrevo {

namespace {

constexpr const char* pcmName = "default";
constexpr unsigned ringTimeUs = 200000;
constexpr unsigned periodTimeUs = 50000;

// A stream that should play but neither takes data nor moves on for this long, counted from the
// last write it took or the last move of its position or free room, has stopped working. Longer
// than a server takes to start a stream on an idle sink or to come back from a stall.
constexpr auto stallLimit = std::chrono::seconds(4);
// The device thread comes back before this share of what the ring still holds has played, so
// that it tops the ring up in time whatever period the server keeps; but not sooner than this.
constexpr int wakeFractionOfFill = 4;
constexpr auto shortestFillWait = std::chrono::milliseconds(5);
// The last buffer is handed back this long after the delay says it has been heard: a server's
// delay is interpolated between its timing reports and runs a few milliseconds short when the
// machine is busy, and what is dropped after the end is lost.
constexpr auto endMargin = std::chrono::milliseconds(5);
// Errors are retried this often, and the device is given up once they have lasted this long and
// this many tries in a row have failed.
constexpr auto errorRetryWait = std::chrono::milliseconds(10);
constexpr auto errorLimit = std::chrono::milliseconds(250);
constexpr int errorTriesLimit = 4;
// Underruns recovered within one visit to the stream; more wait for the next visit.
constexpr int recoveriesPerVisit = 2;
constexpr auto shortestWait = std::chrono::milliseconds(1);

// Every failure comes back to the caller as a result; ALSA's own printing to stderr adds nothing.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(silentAlsaError); });
}

snd_pcm_format_t alsaSampleFormat(uint16_t bitsPerSample) {
    switch (bitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S32_LE;
    }
}

struct RingSetup {
    snd_pcm_uframes_t ringFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    bool canPause = false;
};

// Sets the format, a ring of about 200 ms in 50 ms periods, and a start at the first period.
int configure(snd_pcm_t* pcm, const WaveFormatEx& format, RingSetup& ring) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, hw, alsaSampleFormat(format.wBitsPerSample));
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, hw, format.nChannels);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate(pcm, hw, format.nSamplesPerSec, 0);
    if (err < 0)
        return err;
    unsigned ringUs = ringTimeUs;
    unsigned periodUs = periodTimeUs;
    int dir = 0;
    err = snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &ringUs, &dir);
    if (err >= 0)
        err = snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, &dir);
    if (err >= 0)
        err = snd_pcm_hw_params(pcm, hw);
    if (err >= 0)
        err = snd_pcm_hw_params_get_buffer_size(hw, &ring.ringFrames);
    if (err >= 0)
        err = snd_pcm_hw_params_get_period_size(hw, &ring.periodFrames, &dir);
    if (err < 0)
        return err;
    ring.canPause = snd_pcm_hw_params_can_pause(hw) == 1;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    err = snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0)
        err = snd_pcm_sw_params_set_start_threshold(pcm, sw, ring.periodFrames);
    if (err >= 0)
        err = snd_pcm_sw_params_set_avail_min(pcm, sw, ring.periodFrames);
    if (err >= 0)
        err = snd_pcm_sw_params(pcm, sw);
    return err;
}

// What one visit to the stream found, with the lock released.
struct Visit {
    int err = 0;
    uint64_t heard = 0;
    uint64_t framesTaken = 0;
    bool running = false;
    snd_pcm_sframes_t avail = 0;
};

class AlsaDevice : public SoundOutDevice {
public:
    AlsaDevice(SoundDeviceSetup setup, snd_pcm_t* pcm, const RingSetup& ring)
        : SoundOutDevice(std::move(setup)), pcm_(pcm), ringFrames_(ring.ringFrames),
          periodFrames_(ring.periodFrames), canPause_(ring.canPause),
          staging_(ring.ringFrames * bytesPerFrame_),
          periodTime_(durationOf(ring.periodFrames, framesPerSecond_)), playedAt_(SoundClock::now()) {}

    ~AlsaDevice() override {
        if (pcm_)
            snd_pcm_close(pcm_);
    }

private:
    SoundClock::time_point step(std::unique_lock<std::mutex>& lock) override;
    uint64_t playedBytes(SoundClock::time_point now) override;
    // The ring held everything before this write and may run dry before the next planned visit.
    bool needsWakeFor(uint64_t queuedBefore) const override { return fedEnd_ >= queuedBefore; }
    // A sound server that has stopped answering holds up the close of its stream for long.
    void release() override {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
    void paused(SoundClock::time_point now) override;
    void restarted(SoundClock::time_point now) override;
    void streamReset(SoundClock::time_point now) override;

    SoundClock::time_point stepReset(std::unique_lock<std::mutex>& lock);
    SoundClock::time_point stepPaused(std::unique_lock<std::mutex>& lock);
    SoundClock::time_point stepPlaying(std::unique_lock<std::mutex>& lock);
    SoundClock::time_point retryOrFail(int alsaError, SoundClock::time_point now);
    SoundClock::time_point settle(const Visit& visit, SoundClock::time_point now);
    Visit pauseStream();
    Visit playStream(uint64_t queuedEnd);
    void stage();
    int writeStaged(uint64_t& framesTaken);
    int recover();
    int measureHeard(uint64_t& heard, snd_pcm_sframes_t& avail);
    void dropStream(uint64_t playOnFrom);
    void fail(int alsaError);
    uint64_t writtenEnd() const { return streamBase_ + framesWritten_ * bytesPerFrame_; }
    uint64_t framesOf(uint64_t bytes) const { return bytes / bytesPerFrame_; }
    // How long the stream bytes from..to take to play; none when to is not beyond from.
    SoundClock::duration timeBetween(uint64_t from, uint64_t to) const {
        return to > from ? durationOf(framesOf(to - from), framesPerSecond_) : SoundClock::duration::zero();
    }

    snd_pcm_t* pcm_;
    const snd_pcm_uframes_t ringFrames_;
    const snd_pcm_uframes_t periodFrames_;
    const bool canPause_;

    // Device thread only. The ALSA stream began at offset streamBase_ of ours when it was last
    // prepared; staged bytes follow the frames written since.
    std::vector<uint8_t> staging_;
    std::size_t stagedOffset_ = 0;
    std::size_t stagedBytes_ = 0;
    uint64_t streamBase_ = 0;
    uint64_t framesWritten_ = 0;
    uint64_t heard_ = 0;
    uint64_t seenEpoch_ = 0;
    // The error the stream must be recovered from before it takes data: -EPIPE after it ran dry
    // or was dropped (preparing it again is enough), -ESTRPIPE after a suspend; 0 when ready.
    int recoverFrom_ = 0;
    bool streamPaused_ = false;
    bool pauseHandled_ = false;
    bool failed_ = false;
    const SoundClock::duration periodTime_;
    // When the heard position or the free room last moved and the stream last took data, while
    // it should play.
    bool watching_ = false;
    uint64_t movedHeard_ = 0;
    uint64_t startHeard_ = 0;
    snd_pcm_sframes_t movedAvail_ = 0;
    SoundClock::time_point movedAt_;
    SoundClock::time_point tookAt_;
    SoundClock::time_point changedAt_;
    bool movedSinceTook_ = false;
    // Since when everything written counts as heard.
    bool endReached_ = false;
    SoundClock::time_point endReachedAt_;
    // The frames of the stream that were still to be heard at the last measurement, and when.
    uint64_t lastWaiting_ = 0;
    SoundClock::time_point measuredAt_;
    // The first of the errors in a row, and how many.
    SoundClock::time_point failingSince_;
    int failedTries_ = 0;

    // Under mutex_: the last measurement, from which position() runs on in between.
    uint64_t played_ = 0;
    SoundClock::time_point playedAt_;
    bool running_ = false;
    uint64_t fedEnd_ = 0;
    uint64_t reported_ = 0;
};

void AlsaDevice::fail(int alsaError) {
    // A device that stopped working plays nothing more: its buffers come back now, and the next
    // call that asks it to play reports the failure.
    failed_ = true;
    failure_ =
        alsaResult(alsaError) == SoundResult::NoMemory ? SoundResult::NoMemory : SoundResult::DeviceFailed;
    completeUpTo(queuedEnd_);
}

void AlsaDevice::stage() {
    const uint64_t from = writtenEnd();
    if (stagedBytes_ > 0 || from >= queuedEnd_)
        return;
    const uint64_t to = std::min<uint64_t>(queuedEnd_, from + staging_.size());
    std::size_t filled = 0;
    visitQueued(from, to, [&](const uint8_t* data, std::size_t size) {
        std::memcpy(staging_.data() + filled, data, size);
        filled += size;
    });
    stagedOffset_ = 0;
    stagedBytes_ = filled;
}

int AlsaDevice::recover() {
    const int err = snd_pcm_recover(pcm_, recoverFrom_, 1);
    if (err < 0)
        return err;
    // The prepared stream starts empty, behind everything written so far.
    recoverFrom_ = 0;
    lastWaiting_ = 0;
    streamBase_ = writtenEnd();
    framesWritten_ = 0;
    return 0;
}

int AlsaDevice::writeStaged(uint64_t& framesTaken) {
    for (int recoveries = 0; stagedBytes_ > 0;) {
        if (recoverFrom_ != 0) {
            // A stream that runs dry again at once after each recovery, taking nothing, has lost
            // its server (PipeWire's plugin says so only this way); the failure is retried as
            // any other.
            if (recoveries++ == recoveriesPerVisit)
                return framesTaken == 0 ? -EPIPE : 0;
            if (const int err = recover(); err < 0)
                return err;
        }
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm_, staging_.data() + stagedOffset_, stagedBytes_ / bytesPerFrame_);
        if (written == -EAGAIN || written == 0)
            return 0;
        if (written == -EPIPE || written == -ESTRPIPE) {
            // An underrun (or a suspend): the ring ran empty before it was topped up, so all
            // that was written has been heard, and playing goes on after a gap.
            recoverFrom_ = static_cast<int>(written);
            continue;
        }
        if (written < 0)
            return static_cast<int>(written);
        framesTaken += static_cast<uint64_t>(written);
        framesWritten_ += static_cast<uint64_t>(written);
        stagedOffset_ += static_cast<std::size_t>(written) * bytesPerFrame_;
        stagedBytes_ -= static_cast<std::size_t>(written) * bytesPerFrame_;
    }
    return 0;
}

int AlsaDevice::measureHeard(uint64_t& heard, snd_pcm_sframes_t& avail) {
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_XRUN || state == SND_PCM_STATE_SETUP)
        recoverFrom_ = -EPIPE;
    else if (state == SND_PCM_STATE_SUSPENDED)
        recoverFrom_ = -ESTRPIPE;
    if (recoverFrom_ == 0 && framesWritten_ > 0) {
        snd_pcm_sframes_t delayFrames = 0;
        const int err = snd_pcm_avail_delay(pcm_, &avail, &delayFrames);
        if (err == -EPIPE || err == -ESTRPIPE) {
            recoverFrom_ = err;
        } else if (err < 0) {
            return err;
        } else {
            // What is still in the ring has not been heard, whatever delay a stream that has not
            // yet started reports.
            const uint64_t inRing =
                ringFrames_ - std::min<uint64_t>(avail < 0 ? 0 : static_cast<uint64_t>(avail), ringFrames_);
            const uint64_t delay = delayFrames < 0 ? 0 : static_cast<uint64_t>(delayFrames);
            const uint64_t waiting = std::min<uint64_t>(std::max(delay, inRing), framesWritten_);
            lastWaiting_ = waiting;
            measuredAt_ = SoundClock::now();
            heard_ = std::max(heard_, streamBase_ + (framesWritten_ - waiting) * bytesPerFrame_);
            heard = heard_;
            return 0;
        }
    }
    // A stream that ran dry has its whole ring free, but what the server took last may still be
    // playing: it is heard when the delay measured last has run out. A stream that was dropped
    // or holds nothing has played everything written to it.
    avail = static_cast<snd_pcm_sframes_t>(ringFrames_);
    uint64_t stillPlaying = 0;
    if (framesWritten_ > 0) {
        const uint64_t since = framesIn(SoundClock::now() - measuredAt_, framesPerSecond_);
        stillPlaying = lastWaiting_ > since ? lastWaiting_ - since : 0;
    }
    heard_ = std::max(heard_, writtenEnd() - stillPlaying * bytesPerFrame_);
    heard = heard_;
    return 0;
}

void AlsaDevice::dropStream(uint64_t playOnFrom) {
    snd_pcm_drop(pcm_);
    recoverFrom_ = -EPIPE;
    streamPaused_ = false;
    streamBase_ = playOnFrom;
    framesWritten_ = 0;
    stagedBytes_ = 0;
    lastWaiting_ = 0;
}

Visit AlsaDevice::pauseStream() {
    Visit visit;
    if (recoverFrom_ == 0 && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) {
        if (canPause_ && snd_pcm_pause(pcm_, 1) == 0) {
            streamPaused_ = true;
        } else {
            // The ring cannot hold still: it is dropped, the buffers keep its data, and playing
            // goes on from the frame heard last.
            visit.err = measureHeard(visit.heard, visit.avail);
            if (visit.err >= 0)
                dropStream(visit.heard);
            return visit;
        }
    }
    visit.err = measureHeard(visit.heard, visit.avail);
    return visit;
}

Visit AlsaDevice::playStream(uint64_t queuedEnd) {
    Visit visit;
    if (streamPaused_) {
        streamPaused_ = false;
        if (snd_pcm_pause(pcm_, 0) < 0)
            dropStream(heard_);
    }
    // Measured first, and written only where there is room, so that a visit asks the device
    // as little as it can: a sound server's plugin does real work for every call.
    int err = measureHeard(visit.heard, visit.avail);
    const auto stagedFrames = static_cast<snd_pcm_sframes_t>(stagedBytes_ / bytesPerFrame_);
    if (err >= 0 && stagedFrames > 0 &&
        (recoverFrom_ != 0 || visit.avail >= std::min<snd_pcm_sframes_t>(stagedFrames, periodFrames_)))
        err = writeStaged(visit.framesTaken);
    // A short stream never reaches the start threshold by itself.
    if (err >= 0 && stagedBytes_ == 0 && writtenEnd() >= queuedEnd && framesWritten_ > 0 &&
        snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED)
        err = snd_pcm_start(pcm_);
    visit.err = err;
    visit.running = snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
    // What the writes took is no longer free.
    visit.avail -=
        std::min<snd_pcm_sframes_t>(visit.avail, static_cast<snd_pcm_sframes_t>(visit.framesTaken));
    return visit;
}

SoundClock::time_point AlsaDevice::retryOrFail(int alsaError, SoundClock::time_point now) {
    if (failedTries_++ == 0)
        failingSince_ = now;
    if (failedTries_ >= errorTriesLimit && now - failingSince_ >= errorLimit) {
        fail(alsaError);
        return SoundClock::time_point::max();
    }
    return now + errorRetryWait;
}

SoundClock::time_point AlsaDevice::step(std::unique_lock<std::mutex>& lock) {
    if (failed_) {
        completeUpTo(queuedEnd_);
        return SoundClock::time_point::max();
    }
    if (seenEpoch_ != epoch_)
        return stepReset(lock);
    if (paused_)
        return stepPaused(lock);
    return stepPlaying(lock);
}

SoundClock::time_point AlsaDevice::stepReset(std::unique_lock<std::mutex>& lock) {
    // What the ring holds belongs to buffers already handed back. A stream that holds nothing is
    // kept, so that a sound server is not asked for a stream of its own each time.
    seenEpoch_ = epoch_;
    const bool holdsData = framesWritten_ > 0 || streamPaused_;
    streamBase_ = 0;
    framesWritten_ = 0;
    stagedBytes_ = 0;
    heard_ = 0;
    pauseHandled_ = false;
    watching_ = false;
    if (holdsData) {
        lock.unlock();
        dropStream(0);
        lock.lock();
    }
    return SoundClock::now();
}

SoundClock::time_point AlsaDevice::stepPaused(std::unique_lock<std::mutex>& lock) {
    watching_ = false;
    if (pauseHandled_)
        return SoundClock::time_point::max();
    const uint64_t epoch = epoch_;
    lock.unlock();
    const Visit visit = pauseStream();
    const auto now = SoundClock::now();
    lock.lock();
    if (closing_ || epoch != epoch_)
        return now;
    if (visit.err < 0)
        return retryOrFail(visit.err, now);
    failedTries_ = 0;
    pauseHandled_ = true;
    played_ = visit.heard;
    playedAt_ = now;
    running_ = false;
    fedEnd_ = visit.heard;
    completeUpTo(visit.heard);
    return paused_ ? SoundClock::time_point::max() : now;
}

SoundClock::time_point AlsaDevice::stepPlaying(std::unique_lock<std::mutex>& lock) {
    pauseHandled_ = false;
    stage();
    const uint64_t epoch = epoch_;
    const uint64_t queuedEnd = queuedEnd_;
    lock.unlock();
    const Visit visit = playStream(queuedEnd);
    const auto now = SoundClock::now();
    lock.lock();
    // Measured for a stream that has since been paused, reset or closed.
    if (closing_ || epoch != epoch_ || paused_)
        return now;
    if (visit.err < 0)
        return retryOrFail(visit.err, now);
    failedTries_ = 0;
    return settle(visit, now);
}

SoundClock::time_point AlsaDevice::settle(const Visit& visit, SoundClock::time_point now) {
    if (!watching_) {
        watching_ = true;
        movedHeard_ = startHeard_ = visit.heard;
        movedAvail_ = visit.avail;
        movedAt_ = tookAt_ = changedAt_ = now;
        movedSinceTook_ = false;
        endReached_ = false;
    }
    const bool moved = visit.heard > movedHeard_;
    if (moved) {
        movedHeard_ = visit.heard;
        movedAt_ = now;
    }
    // A server that still frees room in the ring, or still takes data, is alive.
    if (moved || visit.framesTaken > 0 || visit.avail != movedAvail_)
        changedAt_ = now;
    movedAvail_ = visit.avail;
    // A visit measures before it writes.
    if (moved)
        movedSinceTook_ = true;
    if (visit.framesTaken > 0) {
        tookAt_ = now;
        movedSinceTook_ = false;
    }
    const uint64_t written = writtenEnd();
    const bool allWritten = stagedBytes_ == 0 && written >= queuedEnd_;
    uint64_t heard = visit.heard;
    // Everything is written, the position has moved since the last write and has then stood
    // still for longer than what it still had to play: the stream has ended, by the frames
    // written and the time elapsed. A stream that has not moved yet has not started.
    if (allWritten && heard < written && movedSinceTook_ && now - movedAt_ >= timeBetween(heard, written))
        heard = written;
    heard_ = std::max(heard_, heard);
    const bool atEnd = allWritten && written > 0 && heard >= written;
    if (atEnd && !endReached_)
        endReachedAt_ = now;
    endReached_ = atEnd;
    // The last frame stays in hand for the margin.
    if (atEnd && now - endReachedAt_ < endMargin)
        heard = written - bytesPerFrame_;

    played_ = heard;
    playedAt_ = now;
    // The position runs on between visits only once the stream has begun to move: a server may
    // take a second or more to start a new stream.
    running_ = visit.running && movedHeard_ > startHeard_;
    fedEnd_ = written;
    completeUpTo(heard);
    if (queueEmpty()) {
        watching_ = false;
        return SoundClock::time_point::max();
    }
    if (now - std::max(changedAt_, tookAt_) > stallLimit) {
        fail(-EIO);
        return SoundClock::time_point::max();
    }

    // Back when the oldest buffer should have been heard, counted from the last time the
    // position moved, and in time to top up the ring.
    SoundClock::time_point wake = movedAt_ + timeBetween(movedHeard_, headEnd());
    if (endReached_) {
        wake = endReachedAt_ + endMargin;
    } else if (allWritten) {
        if (wake <= now)
            wake = movedAt_ + timeBetween(movedHeard_, written);
    } else if (recoverFrom_ != 0) {
        // Ran dry with more to play: recovered and fed at once.
        wake = now;
    } else {
        // When there is room for a period again and the ring is down to half.
        const uint64_t fillFrames = written > heard ? framesOf(written - heard) : 0;
        const uint64_t roomWanted =
            visit.avail < 0 ? periodFrames_ : periodFrames_ - std::min<uint64_t>(visit.avail, periodFrames_);
        const uint64_t overHalf = fillFrames > ringFrames_ / 2 ? fillFrames - ringFrames_ / 2 : 0;
        wake = std::min(wake, now + durationOf(std::max(roomWanted, overHalf), framesPerSecond_));
    }
    // A stream that stands still is looked at again no sooner than half a period.
    if (!moved && visit.framesTaken == 0 && !endReached_)
        wake = std::max(wake, now + periodTime_ / 2);
    // Whatever the period, back before the ring can run dry; also once everything queued is
    // written, since the buffers heard meanwhile come back, and are queued again, only when the
    // thread looks (after a restart the server may hold far more than the ring).
    if (!endReached_ && recoverFrom_ == 0) {
        const uint64_t fillFrames = written > heard ? framesOf(written - heard) : 0;
        const auto fillWait = std::max<SoundClock::duration>(
            durationOf(fillFrames, framesPerSecond_) / wakeFractionOfFill, shortestFillWait);
        wake = std::min(wake, now + fillWait);
    }
    return std::max(wake, now + shortestWait);
}

uint64_t AlsaDevice::playedBytes(SoundClock::time_point now) {
    uint64_t estimate = played_;
    if (running_ && !paused_)
        estimate = std::min(played_ + framesIn(now - playedAt_, framesPerSecond_) * bytesPerFrame_, fedEnd_);
    reported_ = std::max(reported_, estimate);
    return reported_;
}

void AlsaDevice::paused(SoundClock::time_point now) {
    played_ = playedBytes(now);
    running_ = false;
}

void AlsaDevice::restarted(SoundClock::time_point now) {
    playedAt_ = now;
}

void AlsaDevice::streamReset(SoundClock::time_point now) {
    played_ = 0;
    playedAt_ = now;
    running_ = false;
    fedEnd_ = 0;
    reported_ = 0;
}

} // namespace

SoundResult alsaResult(int alsaError) {
    switch (-alsaError) {
    case 0:
        return SoundResult::Ok;
    case EBUSY:
        return SoundResult::InUse;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    // A sound server that is not running, or not reachable: there is no device to play on.
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
        return SoundResult::NoDevice;
    case ENOMEM:
        return SoundResult::NoMemory;
    default:
        return SoundResult::DeviceFailed;
    }
}

std::shared_ptr<SoundOutDevice> openAlsaDevice(SoundDeviceSetup setup, SoundResult& result) {
    quietAlsa();
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        result = alsaResult(err);
        return nullptr;
    }
    RingSetup ring;
    err = configure(pcm, *setup.pcmFormat, ring);
    if (err < 0 || ring.ringFrames == 0 || ring.periodFrames == 0) {
        snd_pcm_close(pcm);
        result = err == -EINVAL || err >= 0 ? SoundResult::BadFormat : alsaResult(err);
        return nullptr;
    }
    result = SoundResult::Ok;
    return std::make_shared<AlsaDevice>(std::move(setup), pcm, ring);
}

bool alsaDevicePresent(std::string& whyNot) {
    quietAlsa();
    snd_pcm_t* pcm = nullptr;
    const int err = snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err == 0) {
        snd_pcm_close(pcm);
        return true;
    }
    if (err == -EBUSY)
        return true;
    whyNot = snd_strerror(err);
    return false;
}

std::string alsaProductName() {
    quietAlsa();
    // The card the default device plays on; else the first card; else a name of ours.
    int card = -1;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0) {
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        if (snd_pcm_info(pcm, info) == 0)
            card = snd_pcm_info_get_card(info);
        snd_pcm_close(pcm);
    }
    char* name = nullptr;
    if (card < 0 || snd_card_get_name(card, &name) < 0) {
        card = -1;
        if (snd_card_next(&card) < 0 || card < 0 || snd_card_get_name(card, &name) < 0)
            return "ALSA default device";
    }
    std::string productName = name;
    std::free(name);
    return productName;
}

} // namespace cantrevo

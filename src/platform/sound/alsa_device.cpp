// The ALSA device: ALSA's "default" PCM, so that sound servers play too, opened non-blocking so
// that a busy or stuck device never holds up the caller. The device thread copies the queued
// buffers into the device's ring and hands a buffer back once the device's delay shows that its
// last frame has been heard. All ALSA calls are made on the device thread, from its own copy of
// the data, so that reset and close can take the buffers back at any moment.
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
constexpr unsigned periodTimeUs = 20000;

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

// Sets the format, a ring of about 200 ms in 20 ms periods, and a start at the first period.
int configure(snd_pcm_t* pcm, const WaveFormatEx& format, snd_pcm_uframes_t& ringFrames,
              snd_pcm_uframes_t& periodFrames) {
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
        err = snd_pcm_hw_params_get_buffer_size(hw, &ringFrames);
    if (err >= 0)
        err = snd_pcm_hw_params_get_period_size(hw, &periodFrames, &dir);
    if (err < 0)
        return err;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    err = snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0)
        err = snd_pcm_sw_params_set_start_threshold(pcm, sw, periodFrames);
    if (err >= 0)
        err = snd_pcm_sw_params_set_avail_min(pcm, sw, periodFrames);
    if (err >= 0)
        err = snd_pcm_sw_params(pcm, sw);
    return err;
}

class AlsaDevice : public SoundOutDevice {
public:
    AlsaDevice(SoundDeviceSetup setup, snd_pcm_t* pcm, snd_pcm_uframes_t ringFrames,
               snd_pcm_uframes_t periodFrames)
        : SoundOutDevice(std::move(setup)), pcm_(pcm), staging_(ringFrames * bytesPerFrame_),
          periodTime_(durationOf(periodFrames, framesPerSecond_)), playedAt_(SoundClock::now()) {}

    ~AlsaDevice() override { snd_pcm_close(pcm_); }

private:
    SoundClock::time_point step(std::unique_lock<std::mutex>& lock) override;
    uint64_t playedBytes(SoundClock::time_point now) override;
    bool wakesOnEveryWrite() const override { return true; }
    void paused(SoundClock::time_point now) override;
    void restarted(SoundClock::time_point now) override;
    void streamReset(SoundClock::time_point now) override;

    SoundClock::time_point stepPaused(std::unique_lock<std::mutex>& lock);
    void stage();
    int writeStaged();
    int measureHeard(uint64_t& heard);
    int restartStream();
    void fail(int alsaError);
    uint64_t writtenEnd() const { return streamBase_ + framesWritten_ * bytesPerFrame_; }

    // Device thread only. The ALSA stream began at offset streamBase_ of ours at its last
    // prepare; staged bytes follow the frames written since.
    snd_pcm_t* const pcm_;
    std::vector<uint8_t> staging_;
    std::size_t stagedOffset_ = 0;
    std::size_t stagedBytes_ = 0;
    uint64_t streamBase_ = 0;
    uint64_t framesWritten_ = 0;
    uint64_t seenEpoch_ = 0;
    bool streamPaused_ = false;
    bool failed_ = false;
    const SoundClock::duration periodTime_;

    // Under mutex_: the last measurement, from which position() runs on in between.
    uint64_t played_ = 0;
    SoundClock::time_point playedAt_;
    bool running_ = false;
    uint64_t fedEnd_ = 0;
    uint64_t reported_ = 0;
};

int AlsaDevice::restartStream() {
    snd_pcm_drop(pcm_);
    return snd_pcm_prepare(pcm_);
}

void AlsaDevice::fail(int alsaError) {
    // A device that stopped working plays nothing more: its buffers come back now, and the next
    // write reports the failure.
    failed_ = true;
    failure_ =
        alsaResult(alsaError) == SoundResult::NoDevice ? SoundResult::NoDevice : SoundResult::DeviceFailed;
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

int AlsaDevice::writeStaged() {
    while (stagedBytes_ > 0) {
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm_, staging_.data() + stagedOffset_, stagedBytes_ / bytesPerFrame_);
        if (written == -EAGAIN || written == 0)
            return 0;
        if (written == -EPIPE || written == -ESTRPIPE) {
            // An underrun (or a suspend): the ring ran empty before it was topped up, so all
            // that was written has been heard. Recovering prepares the stream again and playing
            // goes on after a gap.
            const int err = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
            if (err < 0)
                return err;
            streamBase_ = writtenEnd();
            framesWritten_ = 0;
            continue;
        }
        if (written < 0)
            return static_cast<int>(written);
        framesWritten_ += static_cast<uint64_t>(written);
        stagedOffset_ += static_cast<std::size_t>(written) * bytesPerFrame_;
        stagedBytes_ -= static_cast<std::size_t>(written) * bytesPerFrame_;
    }
    return 0;
}

int AlsaDevice::measureHeard(uint64_t& heard) {
    snd_pcm_sframes_t delayFrames = 0;
    const int err = snd_pcm_delay(pcm_, &delayFrames);
    if (err == -EPIPE || err == -ESTRPIPE) {
        // The stream ran dry after its last frame; it is prepared again for what comes next.
        streamBase_ = writtenEnd();
        framesWritten_ = 0;
        heard = streamBase_;
        return snd_pcm_recover(pcm_, err, 1);
    }
    if (err < 0)
        return err;
    const uint64_t waiting = std::min<uint64_t>(delayFrames < 0 ? 0 : delayFrames, framesWritten_);
    heard = streamBase_ + (framesWritten_ - waiting) * bytesPerFrame_;
    return 0;
}

SoundClock::time_point AlsaDevice::stepPaused(std::unique_lock<std::mutex>& lock) {
    if (streamPaused_)
        return SoundClock::time_point::max();
    // Pausing drops what the ring holds; the buffers keep it, and playing goes on from the
    // frame heard last.
    const uint64_t epoch = epoch_;
    lock.unlock();
    uint64_t heard = 0;
    int err = measureHeard(heard);
    const int restartErr = restartStream();
    if (err >= 0)
        err = restartErr;
    const auto now = SoundClock::now();
    lock.lock();
    if (closing_ || epoch != epoch_)
        return now;
    if (err < 0) {
        fail(err);
        return SoundClock::time_point::max();
    }
    streamBase_ = heard;
    framesWritten_ = 0;
    stagedBytes_ = 0;
    played_ = heard;
    playedAt_ = now;
    running_ = false;
    fedEnd_ = heard;
    streamPaused_ = true;
    completeUpTo(heard);
    return SoundClock::time_point::max();
}

SoundClock::time_point AlsaDevice::step(std::unique_lock<std::mutex>& lock) {
    if (failed_) {
        completeUpTo(queuedEnd_);
        return SoundClock::time_point::max();
    }
    if (seenEpoch_ != epoch_) {
        // Reset: what the ring holds belongs to buffers already handed back.
        seenEpoch_ = epoch_;
        streamBase_ = 0;
        framesWritten_ = 0;
        stagedBytes_ = 0;
        streamPaused_ = paused_;
        lock.unlock();
        const int err = restartStream();
        lock.lock();
        if (err < 0 && !closing_)
            fail(err);
        return SoundClock::now();
    }
    if (paused_)
        return stepPaused(lock);
    streamPaused_ = false;

    stage();
    const bool moreToStage = writtenEnd() + stagedBytes_ < queuedEnd_;
    const uint64_t epoch = epoch_;
    lock.unlock();
    int err = writeStaged();
    // A short stream never reaches the start threshold by itself.
    if (err >= 0 && stagedBytes_ == 0 && !moreToStage && framesWritten_ > 0 &&
        snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED)
        err = snd_pcm_start(pcm_);
    uint64_t heard = 0;
    if (err >= 0)
        err = measureHeard(heard);
    const bool running = snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
    const auto now = SoundClock::now();
    lock.lock();
    // Measured for a stream that has since been paused, reset or closed.
    if (closing_ || epoch != epoch_ || paused_)
        return now;
    if (err < 0) {
        fail(err);
        return SoundClock::time_point::max();
    }
    played_ = heard;
    playedAt_ = now;
    running_ = running;
    fedEnd_ = writtenEnd();
    completeUpTo(heard);
    if (queueEmpty())
        return SoundClock::time_point::max();
    // Back when the oldest buffer should have been heard, and in time to top up the ring.
    auto wait = durationOf((headEnd() - heard) / bytesPerFrame_, framesPerSecond_);
    if (stagedBytes_ > 0 || writtenEnd() < queuedEnd_)
        wait = std::min<SoundClock::duration>(wait, periodTime_ / 2);
    return now + std::max<SoundClock::duration>(wait, std::chrono::milliseconds(1));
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
    snd_pcm_uframes_t ringFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    err = configure(pcm, *setup.pcmFormat, ringFrames, periodFrames);
    if (err < 0 || ringFrames == 0 || periodFrames == 0) {
        snd_pcm_close(pcm);
        result = err == -EINVAL || err >= 0 ? SoundResult::BadFormat : alsaResult(err);
        return nullptr;
    }
    result = SoundResult::Ok;
    return std::make_shared<AlsaDevice>(std::move(setup), pcm, ringFrames, periodFrames);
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

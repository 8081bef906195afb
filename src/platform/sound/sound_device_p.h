#pragma once
// Internals of the sound device layer, shared by its backends; nothing outside src/platform and
// its tests includes this. SoundOutDevice's public calls are safe from any thread; its backend
// hooks run with mutex_ held, step() on the device thread only.

#include "platform/sound/sound_device.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace cantrevo {

using SoundClock = std::chrono::steady_clock;

// The name every device thread carries (at most 15 characters, as the kernel keeps them).
constexpr const char* deviceThreadName = "sound device";

// PCM that our devices play: 8, 16, 24 or 32 bits, 1 to 8 channels, 1000 to 384000 Hz, with the
// block size and byte rate that these give.
bool isPlayablePcm(const WaveFormatEx& format);

// Whole frames played in elapsed at the rate given, and how long frames take (rounded up); exact
// in 64 bits for any run length.
uint64_t framesIn(SoundClock::duration elapsed, uint32_t framesPerSecond);
SoundClock::duration durationOf(uint64_t frames, uint32_t framesPerSecond);

// A play clock that runs in real time while it has data and is not paused: the bytes heard are
// whole frames, counted from an anchor. When it runs dry it stops and starts again with new data.
class PacedClock {
public:
    PacedClock(uint32_t bytesPerFrame, uint32_t framesPerSecond, SoundClock::time_point start);

    // Bytes heard by now, never more than the bytes queued so far.
    uint64_t played(SoundClock::time_point now, uint64_t queuedBytes) const;
    // When the bytes heard reach bytes, the clock running and having the data.
    SoundClock::time_point reaching(uint64_t bytes) const;
    bool running() const { return running_; }

    void dataArrived(SoundClock::time_point now, uint64_t queuedBefore);
    void pause(SoundClock::time_point now, uint64_t queuedBytes);
    void resume(SoundClock::time_point now);
    void reset(SoundClock::time_point now);

private:
    const uint32_t bytesPerFrame_;
    const uint32_t framesPerSecond_;
    SoundClock::time_point anchorTime_;
    uint64_t anchorBytes_ = 0;
    bool running_ = true;
};

// What a backend is opened with: the format written to it and, through a converter, the PCM
// format it plays (the same record when no converter is needed).
struct SoundDeviceSetup {
    SoundOutHandle handle = 0;
    const WaveFormatEx* sourceFormat = nullptr;
    const WaveFormatEx* pcmFormat = nullptr;
    SoundNotify notify;
    std::unique_ptr<SoundFormatConverter> converter;
};

// One open device: the queue of written headers, the notices, and the device thread that plays
// the queue through a backend. Queued headers are linked through lpNext; reserved holds the
// offset in the device's byte stream where each one ends. A header leaves the queue only under
// mutex_, marked done, and the device never touches it again.
class SoundOutDevice {
public:
    virtual ~SoundOutDevice();
    SoundOutDevice(const SoundOutDevice&) = delete;
    SoundOutDevice& operator=(const SoundOutDevice&) = delete;

    // Starts the device thread, which sends the open notice. self is this device.
    void start(std::shared_ptr<SoundOutDevice> self);

    SoundResult prepare(WaveHdr& header);
    SoundResult unprepare(WaveHdr& header);
    SoundResult write(WaveHdr& header);
    SoundResult pause();
    SoundResult restart();
    SoundResult reset();
    SoundResult position(SoundPosition& position);
    SoundResult close();
    // True on the device thread, that is inside a notice callback.
    bool onDeviceThread() const { return std::this_thread::get_id() == thread_.get_id(); }

protected:
    explicit SoundOutDevice(SoundDeviceSetup setup);

    // Device thread: plays what is due, completes the buffers heard, and says when to come back
    // (time_point::max() for "when something changes"). May release the lock meanwhile.
    virtual SoundClock::time_point step(std::unique_lock<std::mutex>& lock) = 0;
    // Bytes of the stream heard since open or the last reset, whole frames.
    virtual uint64_t playedBytes(SoundClock::time_point now) = 0;
    virtual void dataQueued(SoundClock::time_point /*now*/, uint64_t /*queuedBefore*/) {}
    // Whether a write that queued behind queuedBefore bytes needs the device thread now; it is
    // woken anyway when the queue was empty. A paced device wakes for its oldest buffer anyway.
    virtual bool needsWakeFor(uint64_t /*queuedBefore*/) const { return false; }
    virtual void paused(SoundClock::time_point /*now*/) {}
    virtual void restarted(SoundClock::time_point /*now*/) {}
    // Reset or close is about to hand the queue back: the last moment its data may be used.
    virtual void handingBack(SoundClock::time_point /*now*/) {}
    // The stream starts again at offset 0.
    virtual void streamReset(SoundClock::time_point /*now*/) {}
    // Device thread, after its last notice: releases what it plays on, which may take long with a
    // device that is stuck, since close no longer waits for it by then.
    virtual void release() {}
    // The device thread has ended; the result of the close.
    virtual SoundResult finishClose() { return SoundResult::Ok; }

    // Marks every queued buffer that ends at or before playedBytes as done, in order.
    void completeUpTo(uint64_t playedBytes);
    // Calls use(data, size) for the stream bytes from..to, which must still be queued.
    template <class Use>
    void visitQueued(uint64_t from, uint64_t to, Use&& use) const;
    // Where the oldest queued buffer ends; 0 with none queued.
    uint64_t headEnd() const { return head_ ? head_->reserved : 0; }
    bool queueEmpty() const { return head_ == nullptr; }

    const SoundOutHandle handle_;
    const uint32_t bytesPerFrame_;
    const uint32_t framesPerSecond_;
    std::mutex mutex_;
    bool paused_ = false;
    bool closing_ = false;
    uint64_t queuedEnd_ = 0;
    uint64_t epoch_ = 0;
    // A failure the backend met while playing; later writes, pauses and restarts report it.
    SoundResult failure_ = SoundResult::Ok;

private:
    struct Converted {
        std::vector<uint8_t> pcm;
        uint32_t bytes = 0;
    };

    void run(std::shared_ptr<SoundOutDevice> self);
    void poke();
    void handBackQueue();
    void deliverNotices();
    const uint8_t* playData(const WaveHdr& header) const;

    const WaveFormatBuffer sourceFormat_;
    const SoundNotify notify_;
    const std::unique_ptr<SoundFormatConverter> converter_;
    std::unordered_map<const WaveHdr*, Converted> converted_;
    std::condition_variable changed_;
    std::condition_variable threadEnded_;
    bool poked_ = false;
    bool threadDone_ = false;
    WaveHdr* head_ = nullptr;
    WaveHdr* tail_ = nullptr;
    std::vector<WindowMessage> pending_;
    std::mutex deliveryMutex_;
    std::vector<WindowMessage> delivering_;
    std::thread thread_;
};

template <class Use>
void SoundOutDevice::visitQueued(uint64_t from, uint64_t to, Use&& use) const {
    for (const WaveHdr* header = head_; header && from < to; header = header->lpNext) {
        const uint64_t end = header->reserved;
        if (end <= from)
            continue;
        const uint64_t begin = end - (converter_ ? converted_.at(header).bytes : header->dwBufferLength);
        const uint64_t stop = end < to ? end : to;
        use(playData(*header) + (from - begin), static_cast<std::size_t>(stop - from));
        from = stop;
    }
}

// A device that plays in real time by the monotonic clock, to nowhere; heard(from, to) sees the
// stream bytes from..to as they are heard, before their buffers are handed back.
class PacedDevice : public SoundOutDevice {
public:
    explicit PacedDevice(SoundDeviceSetup setup);

protected:
    virtual void heard(uint64_t /*from*/, uint64_t /*to*/) {}

private:
    SoundClock::time_point step(std::unique_lock<std::mutex>& lock) override;
    uint64_t playedBytes(SoundClock::time_point now) override;
    void dataQueued(SoundClock::time_point now, uint64_t queuedBefore) override;
    void paused(SoundClock::time_point now) override;
    void restarted(SoundClock::time_point now) override;
    void handingBack(SoundClock::time_point now) override;
    void streamReset(SoundClock::time_point now) override;
    void hearUpTo(uint64_t played);

    PacedClock clock_;
    uint64_t heardEnd_ = 0;
};

// The backends. Each opens its device for setup.pcmFormat or gives the reason it cannot.
std::shared_ptr<SoundOutDevice> openNullDevice(SoundDeviceSetup setup, SoundResult& result);
std::shared_ptr<SoundOutDevice> openFileDevice(SoundDeviceSetup setup, const std::string& path,
                                               SoundResult& result);
std::shared_ptr<SoundOutDevice> openAlsaDevice(SoundDeviceSetup setup, SoundResult& result);

// Whether ALSA's default device can be opened now (a busy device counts as present); why not.
bool alsaDevicePresent(std::string& whyNot);
// The name of the sound card behind ALSA's default device.
std::string alsaProductName();
// The result that stands for an ALSA error code.
SoundResult alsaResult(int alsaError);

} // namespace cantrevo

// The null device: plays to nowhere, in real time by the monotonic clock. The device thread
// sleeps until the oldest buffer has been heard, hands it back and sleeps again.
#include "platform/sound/sound_device_p.h"

namespace cantrevo {

PacedDevice::PacedDevice(SoundDeviceSetup setup)
    : SoundOutDevice(std::move(setup)), clock_(bytesPerFrame_, framesPerSecond_, SoundClock::now()) {}

void PacedDevice::hearUpTo(uint64_t played) {
    if (played <= heardEnd_)
        return;
    heard(heardEnd_, played);
    heardEnd_ = played;
}

SoundClock::time_point PacedDevice::step(std::unique_lock<std::mutex>& /*lock*/) {
    const uint64_t played = clock_.played(SoundClock::now(), queuedEnd_);
    hearUpTo(played);
    completeUpTo(played);
    if (queueEmpty() || !clock_.running())
        return SoundClock::time_point::max();
    return clock_.reaching(headEnd());
}

uint64_t PacedDevice::playedBytes(SoundClock::time_point now) {
    return clock_.played(now, queuedEnd_);
}

void PacedDevice::dataQueued(SoundClock::time_point now, uint64_t queuedBefore) {
    clock_.dataArrived(now, queuedBefore);
}

void PacedDevice::paused(SoundClock::time_point now) {
    clock_.pause(now, queuedEnd_);
}

void PacedDevice::restarted(SoundClock::time_point now) {
    clock_.resume(now);
}

void PacedDevice::handingBack(SoundClock::time_point now) {
    hearUpTo(clock_.played(now, queuedEnd_));
}

void PacedDevice::streamReset(SoundClock::time_point now) {
    clock_.reset(now);
    heardEnd_ = 0;
}

std::shared_ptr<SoundOutDevice> openNullDevice(SoundDeviceSetup setup, SoundResult& result) {
    result = SoundResult::Ok;
    return std::make_shared<PacedDevice>(std::move(setup));
}

} // namespace cantrevo

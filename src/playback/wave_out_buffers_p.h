#pragma once
// Private to the wave output: its completion thread, and the count of its own work. Where the device
// reports to the hidden window, as on every system this runs on, the thread has no buffer work and
// only waits to be told to end.
// Threads: created, started and ended from the main thread; run() is the thread itself.

#include "playback/wave_out.h"

#include <condition_variable>
#include <mutex>

namespace cantrevo {

class MMWaveOut::CompletionThread : public MMDSPThread {
public:
    using MMDSPThread::MMDSPThread;

    // Waits up to ms for the thread to say it is ready (once after starting, once after ending).
    bool waitReady(int ms);
    void requestEnd();

protected:
    void run() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool quit_ = false;
};

// Counts a stretch of the output's own work, however it ends: a buffer-done call, or the filling of
// the ring by Start or Reset with the events around it, whose handlers may ask for a stop or a close.
class MMWaveOut::OwnWork {
public:
    explicit OwnWork(MMWaveOut& out) : out_(out) { ++out_.doneNesting_; }
    ~OwnWork() { --out_.doneNesting_; }
    OwnWork(const OwnWork&) = delete;
    OwnWork& operator=(const OwnWork&) = delete;

private:
    MMWaveOut& out_;
};

} // namespace cantrevo

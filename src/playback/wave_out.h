#pragma once
// The wave output engine: the sound device of the playback chain. It opens the device with the chain's
// format, pulls buffers from its Input, queues them, reports every played buffer to its Output and
// refills it, until the source runs dry; then it stops and, on request, closes the device.
// Threads: every call, property and event belongs to the main thread, where the hidden window receives
// the device's notices. Stop and Close asked while Start or Reset fills the buffers or a finished buffer
// is handled (from their events, the chain's calls or OnStart) run once that has returned; while a stop
// or a close waits, Start, Pause and Restart are ignored.

#include "audio/audio_types.h"
#include "audio/utils.h"
#include "platform/events/hidden_window.h"
#include "platform/sound/sound_device.h"
#include "playback/dsp_obj.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace cantrevo {

class EMMWaveOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A playback buffer: the device's header, then the words the source and the consumers share, then
// the sample data directly behind.
struct MMWaveHdr {
    WaveHdr wh;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    // The header the device plays after this one; set when this one is reported as finished.
    MMWaveHdr* nowPlaying = nullptr;
    // -1 while the output loops, else 0.
    int32_t looping = 0;
    // The output's LoopCount; 0 loops without end.
    int32_t loopCount = 0;
    // Loops still allowed; the source lowers it at each wrap.
    int32_t loopsLeft = 0;
    // The source sets -1 when this buffer ends a pass and the next one starts the data again.
    int32_t wrapped = 0;

    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// The playback buffer behind a header handed along the chain by the wave output.
inline MMWaveHdr* asMMWaveHdr(WaveHdr* header) {
    return reinterpret_cast<MMWaveHdr*>(header);
}

enum MMWaveOutStateBits : uint8_t { wosClosed = 1, wosOpen = 2, wosPlaying = 4, wosPaused = 8 };

class MMWaveOut : public MMCustomSoundComponent {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(MMWaveOut& sender)>;

    static constexpr int maxBuffers = 500;

    explicit MMWaveOut(QObject* owner = nullptr);
    ~MMWaveOut() override;

    int32_t BufferSize() const override;
    void setBufferSize(int32_t bytes) override;
    int32_t NumBuffers() const { return numBuffers_; }
    void setNumBuffers(int32_t count);
    MMDeviceId DeviceID() const { return deviceId_; }
    void setDeviceID(MMDeviceId id);
    const std::string& ProductName() const { return productName_; }
    MMTimeFormats TimeFormat() const { return timeFormat_; }
    void setTimeFormat(MMTimeFormats format) { timeFormat_ = format; }
    MMCBMode CallBackMode() const { return callBackMode_; }
    void setCallBackMode(MMCBMode mode);
    bool Looping() const { return looping_; }
    void setLooping(bool looping);
    uint16_t LoopCount() const { return loopCount_; }
    void setLoopCount(uint16_t count);
    bool ShowHourGlass() const { return showHourGlass_; }
    void setShowHourGlass(bool show) { showHourGlass_ = show; }

    // The state bits (MMWaveOutStateBits).
    uint8_t State() const { return state_; }
    // Play position in TimeFormat units; restarts near 0 at each wrap of the source.
    int64_t Position();
    // Bytes of every buffer finished since Start, loops included.
    int64_t BytesPlayed() const { return bytesPlayed_; }
    // Bytes the source delivered since Start.
    int64_t BytesLoaded() const { return bytesLoaded_; }

    void Open();
    void Start();
    void Pause();
    void Restart();
    void Stop();
    // Never raises: a failure fires OnError and ends here.
    void Close();
    // Hands every buffer back and refills them from the source.
    void Reset();

    void Opened() override { Open(); }
    void Closed() override { Close(); }
    void Started() override { Start(); }
    void Paused() override { Pause(); }
    void Restarted() override { Restart(); }
    void Stopped() override { Stop(); }
    // A push from upstream ends here; the output reports its own buffers.
    void BufferReady(WaveHdr*) override {}
    void BufferLoad(WaveHdr* header, bool& moreBuffers) override;

    // One handler each, may be unset.
    NotifyEvent OnError;
    NotifyEvent OnOpen;
    NotifyEvent OnStart;
    NotifyEvent OnPause;
    NotifyEvent OnRestart;
    NotifyEvent OnStop;
    NotifyEvent OnClose;
    NotifyEvent OnLooping;
    BufferEvent OnBufferFilled;

protected:
    void ChangePWaveFormat(const WaveFormatEx* format) override;

private:
    class CompletionThread;
    class OwnWork;

    // Fires OnError, then raises EMMWaveOutError with message.
    [[noreturn]] void Error(const std::string& message);
    // Raises the failure of a device call: its name, LF CR, and the device's text for result.
    void check(SoundResult result, const char* callName);
    void fireError();
    bool deviceOpen() const { return state_ & wosOpen; }
    bool playingOrPaused() const { return state_ & (wosPlaying | wosPaused); }
    bool QueryFormat(MMDeviceId id, const WaveFormatEx* format) const;
    void openGuarded();
    void startGuarded();
    void fillRing(int32_t slotCount, bool allocate);
    void FinishStop();
    // Waits in 10 ms steps, running the event loop, until done() holds or maxWaits steps passed;
    // at least one step. False when it never held.
    bool waitSteps(int maxWaits, const std::function<bool()>& done);

    // The buffers (wave_out_buffers.cpp).
    void AllocWaveHdr(int slot);
    void PrepareWaveHdr(MMWaveHdr* header);
    int32_t LoadWaveHdr(MMWaveHdr* header);
    void QueueWaveHdr(MMWaveHdr* header);
    void UnprepareWaveHdrs();
    void FreeWaveHdrs();
    void ReportBuffer(MMWaveHdr* header);
    // One finished buffer: report, refill, requeue. False when it was not for this playback.
    bool BufferDone();
    // Runs the finished buffers noted so far, one at a time, then turns an end of data into a stop.
    void runBufferDones();
    // Once no own work runs any more: a stop asked inside it, or the end of the data after finished
    // buffers, goes through the end-of-data message; buffers that finished meanwhile are run.
    void ownWorkDone(bool buffersFinished);
    int64_t DeviceSamplePosition();
    void WaveOutWndProc(const WindowMessage& message);
    void StartCompletionThread();
    void StopCompletionThread();

    std::unique_ptr<HiddenWindow> window_;
    MMDeviceId deviceId_ = 0;
    SoundOutHandle handle_ = 0;
    std::atomic<uint8_t> state_ = wosClosed;
    std::array<MemoryBlock, maxBuffers> headerBlocks_;
    std::array<MMWaveHdr*, maxBuffers> headers_{};
    int32_t ringIndex_ = 0;
    MMCBMode callBackMode_ = cmWindow;
    int32_t numDevs_ = 0;
    std::string productName_;
    // Stretches of the output's own work in progress (OwnWork); a stop asked inside one is deferred.
    int32_t doneNesting_ = 0;
    // Finished buffers noted while a buffer-done call was running; run when it returns.
    int32_t pendingDones_ = 0;
    bool stopRequested_ = false;
    bool closePending_ = false;
    bool stopping_ = false;
    bool closing_ = false;
    bool resetting_ = false;
    // Between the end of playing and the release of the buffers, nothing may queue them again.
    bool finishingStop_ = false;
    bool looping_ = false;
    uint16_t loopCount_ = 0;
    int32_t loopsLeft_ = 0;
    int64_t loopPosition_ = 0;
    int64_t carriedPosition_ = 0;
    int64_t bytesPlayed_ = 0;
    int64_t bytesLoaded_ = 0;
    bool moreData_ = false;
    int32_t numBuffers_ = 10;
    int32_t buffersInUse_ = 0;
    std::atomic<int32_t> queued_ = 0;
    MMTimeFormats timeFormat_ = tfByte;
    bool showHourGlass_ = true;
    std::unique_ptr<CompletionThread> thread_;
};

} // namespace cantrevo

#pragma once
// The level-meter connector: the end of the playback chain. It keeps a copy of every buffer the wave
// output reports (turned into PCM when the source is compressed) and hands the linked displays one
// chunk after another, each at the moment its sound is heard, paced by a refresh loop on the main
// thread; while paused a timer keeps feeding silence so that the displays fall back.
// Threads: main thread only, except the pause timer, which runs on a thread of its own under the
// connector's lock, and Trigger, which is safe from any thread.

#include "audio/utils.h"
#include "platform/events/periodic_timer.h"
#include "platform/wave_format.h"
#include "playback/codec_chain.h"
#include "playback/connector_display.h"
#include "playback/dsp_obj.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <QMetaObject>

namespace cantrevo {

class EMMConnectorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MMConnector : public MMDSPComponent {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(MMConnector& sender)>;

    explicit MMConnector(QObject* owner = nullptr);
    ~MMConnector() override;

    // Called by every refresh that runs, before anything is shown.
    NotifyEvent OnTrigger;

    // Feed the displays at all; switching off resets them.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Run a compressed source through a codec chain to PCM for the displays.
    bool AutoConvert() const { return autoConvert_; }
    void setAutoConvert(bool autoConvert) { autoConvert_ = autoConvert; }
    // The connector refreshes itself; when off the application calls Trigger.
    bool AutoTrigger() const { return autoTrigger_; }
    void setAutoTrigger(bool autoTrigger);
    // Time each chunk to the playback clock and take the buffer being heard.
    bool Synchronize() const { return synchronize_; }
    void setSynchronize(bool synchronize) { synchronize_ = synchronize; }
    // Pacing of the refresh loop, 1..5000: the lower, the more events are handled between refreshes.
    int Speed() const { return speed_; }
    void setSpeed(int speed);
    // Reset every display when the connector stops.
    bool RefreshOnStop() const { return refreshOnStop_; }
    void setRefreshOnStop(bool refreshOnStop) { refreshOnStop_ = refreshOnStop; }
    // Pace chunks by the refresh loop; when off each buffer is shown once as it arrives. Raises
    // EMMConnectorError while the component is open.
    bool RealTime() const { return realTime_; }
    void setRealTime(bool realTime);
    // One value for every connector: each pass of the refresh loop also handles one more round of
    // events.
    static bool EnterIdle();
    static void setEnterIdle(bool enterIdle);

    // The level displays; one display cannot be both.
    MMConnectorDisplay* Level1() const { return levels_[0]; }
    void setLevel1(MMConnectorDisplay* display) { setLevel(0, display); }
    MMConnectorDisplay* Level2() const { return levels_[1]; }
    void setLevel2(MMConnectorDisplay* display) { setLevel(1, display); }

    void ChangeDesigning(bool value) override;
    void Started() override;
    void Paused() override;
    void Restarted() override;
    void Stopped() override;
    void Resetting() override;
    void BufferReady(WaveHdr* header) override;
    void BufferLoad(WaveHdr* header, bool& moreBuffers) override;

    // A refresh on request, for AutoTrigger off.
    void Trigger();

    // The state of the current start.
    bool running() const { return running_; }
    bool triggering() const { return triggering_; }
    bool paused() const { return paused_; }
    const ACMChain* conversionChain() const { return chain_.get(); }
    bool pauseTimerRunning() const { return pauseTimer_.running(); }
    // The hidden window all connectors share, "TMMConnectorWindow"; nullptr while none is registered.
    static QObject* connectorWindow();
    // The refresh loop runs: a pass is queued, under way or waiting for the next chunk that is due.
    static bool refreshLoopRunning();

protected:
    void ChangePWaveFormat(const WaveFormatEx* format) override;

private:
    class Window;
    struct Shared;
    static Shared& shared();

    void RegisterConnector();
    void UnregisterConnector();
    static void UpdateMaxSpeed();
    void postStart();
    static void handleStart(uint64_t id);
    static void handleTrigger(uint64_t id);
    static MMConnector* registered(uint64_t id);
    // The refresh loop.
    static void startLoop();
    static void runTick();
    static void endFailedPass();
    static void ConnectorTick();
    bool refreshedByLoop() const;
    // Shows, in order, every chunk whose time has come, or with all every chunk left.
    void refreshWhatIsDue(bool all);
    // Tells the displays shown something since the last call that the shows are over for now.
    void endShows();
    // When the next chunk is due; false when nothing is.
    bool nextDue(int64_t& dueUs);
    // Leaves the count of the refresh loop; the loop stops with the last one counted.
    void countOut();
    static void stopLoop();
    void passAtArrival(bool all);

    void SetDisplayFormat();
    const WaveFormatEx* displayFormat() const;
    void TakeBuffer(WaveHdr* header);
    void RefreshDisplays();
    // One step of every due display kind, timed by the playback clock when timed and Synchronize
    // are set; false when no step could be taken.
    bool refresh(bool timed);
    // Ends the current start: its place in the refresh loop, its pause timer, chain and buffers.
    void endRun();
    void SetPauseTimer(bool on);
    void PauseTimerCallback();
    void fillSilence();
    void resetLinks();
    void setLevel(int index, MMConnectorDisplay* display);
    int levelChunkBytes() const;
    bool levelLinked() const { return levels_[0] != nullptr || levels_[1] != nullptr; }

    const uint64_t id_;
    bool registered_ = false;

    bool enabled_ = true;
    bool autoConvert_ = true;
    bool autoTrigger_ = true;
    bool synchronize_ = true;
    int speed_ = 5000;
    bool refreshOnStop_ = true;
    bool realTime_ = true;

    // Guards the data area, the data bytes, the chain, the links, the position, the due flag, the
    // arrival time and the paused state against the pause timer.
    std::recursive_timed_mutex lock_;
    PeriodicTimer pauseTimer_;
    uint8_t silence_ = 0;
    bool running_ = false;
    bool triggering_ = false;
    // In the count of connectors the refresh loop runs for.
    bool counted_ = false;
    bool paused_ = false;
    std::unique_ptr<ACMChain> chain_;
    // The suggested PCM format while converting; empty for a PCM source, which is shown as it is.
    WaveFormatBuffer convertedFormat_;
    int32_t displayCapacity_ = 0;
    int32_t dataBytes_ = 0;
    MemoryBlock copyBuffer_;
    uint8_t* data_ = nullptr;
    bool sourceIsPcm_ = false;
    bool converting_ = false;
    std::atomic<int32_t> pendingTriggers_ = 0;
    std::array<MMConnectorDisplay*, 2> levels_{};
    std::array<QMetaObject::Connection, 2> levelWatches_;
    int32_t levelPosition_ = 0;
    bool levelsDue_ = false;
    bool levelsShown_ = false;
    int64_t arrivalUs_ = 0;
};

} // namespace cantrevo

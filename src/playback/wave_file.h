#pragma once
// The file player: the source at the head of a playback chain. It owns one wave, hands the wave's
// format down the chain when the wave loads a new file, opens, positions and closes the wave as the
// chain opens, starts, stops and closes, and fills every buffer the sound device asks for: from the
// wave, looping as the device asks, or with silence while not started or disabled.
// With an Input it records instead: what flows through it is appended to the wave's file.
// Threads: not locked; its notices and buffer loads run where the device works (the main thread
// here); OnOpen and OnClose reach the main thread through DSPSynchronize.

#include "audio/observer.h"
#include "audio/wave.h"
#include "playback/dsp_obj.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cantrevo {

class MMCustomWaveFile : public MMDSPComponent {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(MMCustomWaveFile& sender)>;

    explicit MMCustomWaveFile(QObject* owner = nullptr);
    ~MMCustomWaveFile() override;

    MMWave& Wave() { return *wave_; }
    const MMWave& Wave() const { return *wave_; }
    // Copies another wave into the owned one; the owned wave itself changes nothing.
    void setWave(const MMWave& wave);
    // Raises the wave's loading errors, and any error of the chain while the new format travels.
    void LoadFromFile(const std::string& name) { wave_->LoadFromFile(name); }

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The byte silent buffers are filled with: 128 for 8-bit PCM, 0 for every other format.
    uint8_t SilenceByte() const { return static_cast<uint8_t>(silence_ & 0xFF); }

    void Opened() override;
    void Closed() override;
    void Started() override;
    void Stopped() override;
    void BufferReady(WaveHdr* header) override;
    void BufferLoad(WaveHdr* header, bool& moreBuffers) override;

    // One handler each, may be unset.
    NotifyEvent OnOpen;
    NotifyEvent OnClose;
    NotifyEvent OnChange;
    NotifyEvent OnChanged;
    NotifyEvent OnLooping;

protected:
    void ChangePWaveFormat(const WaveFormatEx* format) override;
    virtual void DoChanged();
    virtual void DoOpen();
    virtual void DoClose();

private:
    void AttachWave(MMWave* wave);
    void WaveChanged();
    void fillFromWave(WaveHdr& header, bool& moreBuffers);
    // Appends a buffer that flowed through to the file being recorded; a full disk or a failed
    // write closes the player.
    void record(const WaveHdr& header);

    std::unique_ptr<MMWave> wave_;
    MMObserver observer_;
    MMWave* attached_ = nullptr;
    int32_t startPosition_ = 0;
    uint16_t silence_ = 128;
    bool enabled_ = true;
    bool fileOpen_ = false;
    bool started_ = false;
    int64_t bytesRecorded_ = 0;
};

// The file player as the windows use it, with both links offered.
class MMWaveFile : public MMCustomWaveFile {
    Q_OBJECT
public:
    explicit MMWaveFile(QObject* owner = nullptr) : MMCustomWaveFile(owner) { publishLinks(); }
};

} // namespace cantrevo

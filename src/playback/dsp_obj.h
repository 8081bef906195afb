#pragma once
// The audio chain base: components joined by paired Input and Output links, each holding its own copy
// of the wave format, a buffer size, the open and started state and the seven chain notices; a sound
// device walks its notices through its part of the chain.
// Threads: links, formats, notices and the component list belong to the main thread; BufferLoad and
// BufferReady run on the thread the sound device reports on. DSPSynchronize is safe from any thread.

#include "audio/object.h"
#include "platform/wave_format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QThread>

namespace cantrevo {

struct WaveHdr;

class MMCustomDSPComponent : public MMNonVisualComponent {
    Q_OBJECT
public:
    using MMNonVisualComponent::MMNonVisualComponent;
};

class MMDSPComponent : public MMCustomDSPComponent {
    Q_OBJECT
public:
    using BufferEvent = std::function<void(MMDSPComponent& sender, WaveHdr* header)>;
    using BufferLoadEvent = std::function<void(MMDSPComponent& sender, WaveHdr* header, bool& moreBuffers)>;

    // The longest name a back link keeps.
    static constexpr std::size_t maxBackLinkLength = 20;

    explicit MMDSPComponent(QObject* owner = nullptr);
    ~MMDSPComponent() override;

    MMDSPComponent* Input() const { return input_; }
    MMDSPComponent* Output() const { return output_; }
    // Links this component behind (setInput) or before (setOutput) value, keeping both halves of every
    // pair pointing at each other; a link that would join a component to itself, make a loop or use a
    // side the partner does not offer is refused silently.
    void setInput(MMDSPComponent* value);
    void setOutput(MMDSPComponent* value);

    bool CanConnectInput(const MMDSPComponent* component) const;
    bool CanConnectOutput(const MMDSPComponent* component) const;

    // Own copy of the wave format; nullptr when there is none.
    const WaveFormatEx* PWaveFormat() const { return format_.get(); }
    void SetPWaveFormat(const WaveFormatEx* format) { ChangePWaveFormat(format); }

    // The block-aligned size while open, the requested size otherwise.
    virtual int32_t BufferSize() const;
    virtual void setBufferSize(int32_t bytes);
    int32_t AlignedBufferSize() const { return alignedBufferSize_; }

    bool IsOpen() const { return isOpen_; }
    bool IsStarted() const { return isStarted_; }

    // The chain notices.
    virtual void Opened();
    virtual void Closed();
    virtual void Started();
    virtual void Paused();
    virtual void Restarted();
    virtual void Stopped();
    virtual void Resetting();

    // Push of a played buffer downstream and pull of a buffer to fill upstream.
    virtual void BufferReady(WaveHdr* header);
    virtual void BufferLoad(WaveHdr* header, bool& moreBuffers);

    // While loading from a stored description formats are kept, not forwarded; Loaded ends the load
    // and forwards the own format once.
    void BeginLoading() { loading_ = true; }
    virtual void Loaded();
    bool loading() const { return loading_; }
    bool destroying() const { return destroying_; }

    const std::string& InputBackLink() const { return inputBackLink_; }
    const std::string& OutputBackLink() const { return outputBackLink_; }

    // One handler each, may be unset.
    BufferEvent OnBufferReady;
    BufferLoadEvent OnBufferLoad;

protected:
    virtual void ChangePWaveFormat(const WaveFormatEx* format);
    void UpdateFormat();
    // A partner announces that the link of Name on component is going away.
    void LinkChanged(MMDSPComponent* component, bool value, const std::string& name);
    // Raw stores, without notices or format changes.
    void SetInputLink(MMDSPComponent* component, const std::string& name);
    void SetOutputLink(MMDSPComponent* component, const std::string& name);

    // The concrete classes publish their links; a side may also be offered without publishing it.
    void publishLinks() { publishesInput_ = publishesOutput_ = true; }
    bool hasInputSide_ = false;
    bool hasOutputSide_ = false;

    // Set at the start of destruction: no format travels on, and stop and close events stay silent.
    void markDestroying() { destroying_ = true; }

private:
    // The value of the published link property named name of this component; false when this class
    // publishes no such property.
    bool publishedLink(const std::string& name, MMDSPComponent*& value) const;
    // Offers LinkChanged to every live component, from the first created.
    static void BroadcastLinkChanged(MMDSPComponent* component, bool value, const std::string& name);
    // Let go of the input or the output link, telling every component; the caller has stopped.
    void dropInput();
    void dropOutput();

    MMDSPComponent* input_ = nullptr;
    MMDSPComponent* output_ = nullptr;
    WaveFormatBuffer format_;
    int32_t bufferSize_ = 2048;
    int32_t alignedBufferSize_ = 2048;
    bool isOpen_ = false;
    bool isStarted_ = false;
    bool publishesInput_ = false;
    bool publishesOutput_ = false;
    bool loading_ = false;
    bool destroying_ = false;
    std::string inputBackLink_;
    std::string outputBackLink_;
};

// A sound device of the chain: its notices reach the other components of its part of the chain.
class MMCustomSoundComponent : public MMDSPComponent {
    Q_OBJECT
public:
    explicit MMCustomSoundComponent(QObject* owner = nullptr);

    // Another sound device lies upstream; set by Opened.
    bool Chained() const { return chained_; }

    void Opened() override;
    void Closed() override;
    void Started() override;
    void Paused() override;
    void Restarted() override;
    void Stopped() override;
    void Resetting() override;

private:
    enum class Notice { opened, closed, started, paused, restarted, stopped, resetting };

    // Opened, Started, Paused, Restarted, Resetting: from the start of the device's part to the next
    // device, which receives the notice last.
    void walkDownstream(Notice notice);
    // Closed, Stopped: the next device downstream first, then the device's own part.
    void walkUpstreamFirst(Notice notice);
    // The head of the chain, or this device when another device lies upstream.
    MMDSPComponent* walkStart(bool noteChained);
    void deliver(MMDSPComponent& component, Notice notice);
    void ownReaction(Notice notice);

    bool chained_ = false;
};

// A thread owned by a chain component; a method handed to DSPSynchronize on it runs on the main thread.
class MMDSPThread : public QThread {
    Q_OBJECT
public:
    // Created not running; registered until destroyed.
    explicit MMDSPThread(MMDSPComponent* owner);
    ~MMDSPThread() override;

    MMDSPComponent* owner() const { return owner_; }

private:
    MMDSPComponent* owner_;
};

// Runs method on the main thread when called from a registered chain thread (waiting until it has
// run); everywhere else it runs at once on the calling thread.
void DSPSynchronize(const std::function<void()>& method);

// How the chain shows what has no caller to catch it and asks for the busy cursor. The application
// installs its own; until then messages go to the log and the cursor stays. Main thread only.
struct ChainDisplay {
    std::function<void(const std::string& caption, const std::string& text)> messageBox;
    std::function<void(const std::string& text)> showError;
    std::function<void(bool busy)> setBusyCursor;
};
void setChainDisplay(ChainDisplay display);
void chainMessageBox(const std::string& caption, const std::string& text);
void chainShowError(const std::string& text);
void chainBusyCursor(bool busy);

// Every live chain component, in creation order. Main thread only.
const std::vector<MMDSPComponent*>& DSPComponentList();

} // namespace cantrevo

/*
 * Links audio components into a chain and carries formats, buffers and state notices along it.
 * Each link is stored at both ends, and changes to one end are broadcast over a global component
 * list so that the former partner lets go of its own. Formats and finished buffers travel from
 * input to output, requests for data from output to input. A sound component turns its own open,
 * start, stop and similar calls into a walk over its neighbours and reacts itself last. Opening
 * must come before starting, since a start is ignored on a closed component. Registered threads
 * can have work run on the main thread.
 */
#include "playback/dsp_obj.h"

#include "audio/utils.h"
#include "audio/wave_io.h"
#include "playback/dsp_obj_p.h"

#include <algorithm>
#include <mutex>

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

namespace cantrevo {

namespace {

// A link is identified by the partner and by which of these two names it holds the link under, so
// the back link of an input is "Output" and the reverse.
const std::string inputName = "Input";
const std::string outputName = "Output";

std::vector<MMDSPComponent*>& componentList() {
    static std::vector<MMDSPComponent*> list;
    return list;
}

// Threads register from the main thread but are searched from their own threads.
std::mutex threadListLock;
// Callers hold threadListLock for as long as they use the returned reference.
std::vector<MMDSPThread*>& threadList() {
    static std::vector<MMDSPThread*> list;
    return list;
}

bool isSoundComponent(const MMDSPComponent* component) {
    return dynamic_cast<const MMCustomSoundComponent*>(component) != nullptr;
}

ChainDisplay& display() {
    static ChainDisplay installed;
    return installed;
}

// Without an application object every thread counts as the main one, so DSPSynchronize then calls
// its method directly.
bool onMainThread() {
    const auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void setChainDisplay(ChainDisplay installed) {
    display() = std::move(installed);
}

// Falls back to the Qt log when no handler is installed, so the text is not lost.
void chainMessageBox(const std::string& caption, const std::string& text) {
    if (display().messageBox)
        display().messageBox(caption, text);
    else
        qWarning("%s: %s", caption.c_str(), text.c_str());
}

void chainShowError(const std::string& text) {
    if (display().showError)
        display().showError(text);
    else
        qCritical("%s", text.c_str());
}

void chainBusyCursor(bool busy) {
    if (display().setBusyCursor)
        display().setBusyCursor(busy);
}

const std::vector<MMDSPComponent*>& DSPComponentList() {
    return componentList();
}

MMDSPComponent::MMDSPComponent(QObject* owner) : MMCustomDSPComponent(owner) {
    componentList().push_back(this);
}

MMDSPComponent::~MMDSPComponent() {
    markDestroying();
    // Only this class's own versions of the virtual calls can run while it is destroyed; the calls
    // below on this object name them, so that nothing reads as if a derived class could answer.
    MMDSPComponent::Stopped();
    if (input_)
        dropInput();
    if (output_)
        dropOutput();
    // A partner that still holds a one-sided link to this component lets go of it.
    for (auto* component : std::vector<MMDSPComponent*>(componentList())) {
        // The loop runs over a copy because the calls below reach overridable methods of other
        // components, which may change the list itself.
        if (component->input_ == this)
            component->setInput(nullptr);
        else if (component->output_ == this)
            component->setOutput(nullptr);
    }
    format_.reset();
    auto& list = componentList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Handlers may change the list during the broadcast. The count taken at the start keeps components
// added meanwhile out of it, and the second bound ends the loop in time if the list has shrunk.
void MMDSPComponent::BroadcastLinkChanged(MMDSPComponent* component, bool value, const std::string& name) {
    const auto& list = componentList();
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && i < list.size(); ++i)
        list[i]->LinkChanged(component, value, name);
}

// The broadcast comes before the link is cleared: the partner drops its output only while it can
// still read this component as the holder of the other end.
void MMDSPComponent::dropInput() {
    BroadcastLinkChanged(this, false, inputName);
    SetInputLink(nullptr, {});
}

void MMDSPComponent::dropOutput() {
    BroadcastLinkChanged(this, true, outputName);
    // The broadcast cleared the partner's input, not output_ here, so the partner can still be
    // reached to take its format away.
    output_->SetPWaveFormat(nullptr);
    SetOutputLink(nullptr, {});
}

// Setting the present partner again, or one that CanConnectInput refuses, changes nothing and
// reports nothing.
void MMDSPComponent::setInput(MMDSPComponent* value) {
    if (value == input_ || (value && !CanConnectInput(value)))
        return;
    // Stopping comes first, while the old links still stand, so that a sound component's walk
    // reaches the chain it was running with.
    Stopped();
    if (input_) {
        dropInput();
        SetPWaveFormat(nullptr);
    }
    if (value) {
        // Frees the new partner from its previous output. With A feeding B, C.setInput(A) makes B
        // see that its input is A under "Output" and that A still points to B, so B clears its
        // input before A is linked to C.
        BroadcastLinkChanged(value, true, outputName);
        SetInputLink(value, outputName);
        value->SetOutputLink(this, inputName);
        UpdateFormat();
    }
}

void MMDSPComponent::setOutput(MMDSPComponent* value) {
    if (value == output_ || (value && !CanConnectOutput(value)))
        return;
    Stopped();
    if (output_)
        dropOutput();
    if (value) {
        BroadcastLinkChanged(value, false, inputName);
        SetOutputLink(value, inputName);
        value->SetInputLink(this, outputName);
        // Both ends must be linked by now: the format comes from this component's input if it has
        // one, otherwise its own is handed to the new output.
        UpdateFormat();
    }
}

// With value true the component's output is being changed, so the input link here is tested; with
// false it is the reverse. The link is cleared only if the component still publishes this object
// as its partner, which spares links that merely share the name.
void MMDSPComponent::LinkChanged(MMDSPComponent* component, bool value, const std::string& name) {
    MMDSPComponent* partnerLink = nullptr;
    if (value) {
        if (component == input_ && inputBackLink_ == name && component->publishedLink(name, partnerLink) &&
            partnerLink == this)
            SetInputLink(nullptr, {});
    } else {
        if (component == output_ && outputBackLink_ == name && component->publishedLink(name, partnerLink) &&
            partnerLink == this)
            SetOutputLink(nullptr, {});
    }
}

// Returns false and leaves value untouched when the name is unknown or that side is not published;
// a null link that is published still returns true.
bool MMDSPComponent::publishedLink(const std::string& name, MMDSPComponent*& value) const {
    if (name == inputName && publishesInput_) {
        value = input_;
        return true;
    }
    if (name == outputName && publishesOutput_) {
        value = output_;
        return true;
    }
    return false;
}

void MMDSPComponent::SetInputLink(MMDSPComponent* component, const std::string& name) {
    input_ = component;
    // LinkChanged compares this stored name with the full one, so the length limit must leave room
    // for "Output", six characters.
    inputBackLink_ = name.substr(0, maxBackLinkLength);
}

void MMDSPComponent::SetOutputLink(MMDSPComponent* component, const std::string& name) {
    output_ = component;
    outputBackLink_ = name.substr(0, maxBackLinkLength);
}

// Passing the question down the outputs also rules out loops. In a chain A to B to C, offering C
// as the input of A asks A, then B, then C, which finds itself and refuses.
bool MMDSPComponent::CanConnectInput(const MMDSPComponent* component) const {
    if (!component || component == this)
        return false;
    if (!component->publishesOutput_ && !component->hasOutputSide_)
        return false;
    return output_ ? output_->CanConnectInput(component) : true;
}

bool MMDSPComponent::CanConnectOutput(const MMDSPComponent* component) const {
    if (!component || component == this)
        return false;
    if (!component->publishesInput_ && !component->hasInputSide_)
        return false;
    return input_ ? input_->CanConnectOutput(component) : true;
}

void MMDSPComponent::ChangePWaveFormat(const WaveFormatEx* format) {
    // Compares addresses, not contents: an equal format in another record still stops the
    // component and is copied, while the stored record itself is just passed on to the output.
    if (format != format_.get()) {
        if (isStarted_)
            Stopped();
        format_ = wioCopyWaveFormat(format);
    }
    if (!loading_ && !destroying_ && output_)
        output_->SetPWaveFormat(format_.get());
}

void MMDSPComponent::UpdateFormat() {
    if (loading_ || destroying_)
        return;
    if (input_)
        SetPWaveFormat(input_->PWaveFormat());
    else if (output_)
        output_->SetPWaveFormat(PWaveFormat());
}

void MMDSPComponent::Loaded() {
    // Must be cleared before the next call, which passes no format downstream while loading_ is
    // set.
    loading_ = false;
    ChangePWaveFormat(PWaveFormat());
}

int32_t MMDSPComponent::BufferSize() const {
    return isOpen_ ? alignedBufferSize_ : bufferSize_;
}

void MMDSPComponent::setBufferSize(int32_t bytes) {
    if (bytes == bufferSize_)
        return;
    if (isStarted_)
        Stopped();
    // On an open component this changes just the requested size; BufferSize keeps returning the
    // aligned one until the component is closed and opened again.
    bufferSize_ = bytes;
}

void MMDSPComponent::Opened() {
    if (isOpen_)
        return;
    const WaveFormatEx* format = PWaveFormat();
    // A record without a block size cannot align anything; the requested size stands then.
    if (format && format->nBlockAlign > 0) {
        const int32_t blockBytes = format->nBlockAlign;
        // Rounds down to whole blocks but to no less than one: with blocks of 4 bytes, 4098
        // becomes 4096 and 2 becomes 4.
        alignedBufferSize_ = IntMax(bufferSize_ - bufferSize_ % blockBytes, blockBytes);
    } else {
        alignedBufferSize_ = bufferSize_;
    }
    isOpen_ = true;
}

void MMDSPComponent::Closed() {
    isOpen_ = false;
}

void MMDSPComponent::Started() {
    if (isOpen_)
        isStarted_ = true;
}

void MMDSPComponent::Paused() {}

void MMDSPComponent::Restarted() {}

void MMDSPComponent::Stopped() {
    isStarted_ = false;
}

void MMDSPComponent::Resetting() {}

// The handler runs before the buffer goes on, so changes it makes to the data are seen by the
// components downstream.
void MMDSPComponent::BufferReady(WaveHdr* header) {
    if (OnBufferReady)
        OnBufferReady(*this, header);
    if (output_)
        output_->BufferReady(header);
}

// Passes the request upstream with the same moreBuffers reference, so a component nearer the
// source can overwrite what the handler here has set.
void MMDSPComponent::BufferLoad(WaveHdr* header, bool& moreBuffers) {
    if (OnBufferLoad)
        OnBufferLoad(*this, header, moreBuffers);
    if (input_)
        input_->BufferLoad(header, moreBuffers);
}

MMCustomSoundComponent::MMCustomSoundComponent(QObject* owner) : MMDSPComponent(owner) {}

void MMCustomSoundComponent::Opened() {
    walkDownstream(Notice::opened);
}

void MMCustomSoundComponent::Closed() {
    walkUpstreamFirst(Notice::closed);
}

void MMCustomSoundComponent::Started() {
    walkDownstream(Notice::started);
}

void MMCustomSoundComponent::Paused() {
    walkDownstream(Notice::paused);
}

void MMCustomSoundComponent::Restarted() {
    walkDownstream(Notice::restarted);
}

void MMCustomSoundComponent::Stopped() {
    walkUpstreamFirst(Notice::stopped);
}

void MMCustomSoundComponent::Resetting() {
    walkDownstream(Notice::resetting);
}

// Finds the first component of the stretch this one is responsible for. If another sound component
// lies upstream, that one notifies the components in between, so the walk starts here instead;
// opening also records this in chained_.
MMDSPComponent* MMCustomSoundComponent::walkStart(bool noteChained) {
    MMDSPComponent* head = this;
    for (MMDSPComponent* component = Input(); component; component = component->Input()) {
        if (component != this && isSoundComponent(component)) {
            if (noteChained)
                chained_ = true;
            return this;
        }
        head = component;
    }
    return head;
}

// For sound components S and P with D between them, S notifies D, then P, and stops. P's own walk
// starts at P because S is upstream, covers what follows P, and ends with P's own reaction; S
// reacts last.
void MMCustomSoundComponent::walkDownstream(Notice notice) {
    const bool opened = notice == Notice::opened;
    if (opened)
        chained_ = false;
    for (MMDSPComponent* component = walkStart(opened); component; component = component->Output()) {
        if (component == this)
            continue;
        deliver(*component, notice);
        if (isSoundComponent(component))
            break;
    }
    ownReaction(notice);
}

// The next sound component downstream is told first and so finishes its own stretch before this
// one begins. With S, D and P as a chain, P ends first, then D, then S.
void MMCustomSoundComponent::walkUpstreamFirst(Notice notice) {
    for (MMDSPComponent* component = Output(); component; component = component->Output()) {
        if (component != this && isSoundComponent(component)) {
            deliver(*component, notice);
            break;
        }
    }
    for (MMDSPComponent* component = walkStart(false); component; component = component->Output()) {
        if (component == this)
            continue;
        if (isSoundComponent(component))
            break;
        deliver(*component, notice);
    }
    ownReaction(notice);
}

void MMCustomSoundComponent::deliver(MMDSPComponent& component, Notice notice) {
    switch (notice) {
    case Notice::opened:
        // The size must be set before Opened, which computes the aligned size from it. This
        // component opens itself last, so on a fresh opening it hands on the requested size and
        // each receiver aligns it to its own format.
        component.setBufferSize(BufferSize());
        component.Opened();
        break;
    case Notice::closed:
        component.Closed();
        break;
    case Notice::started:
        component.Started();
        break;
    case Notice::paused:
        component.Paused();
        break;
    case Notice::restarted:
        component.Restarted();
        break;
    case Notice::stopped:
        component.Stopped();
        break;
    case Notice::resetting:
        component.Resetting();
        break;
    }
}

// The calls name the base class on purpose: a virtual call would come back to the overrides above
// and start the same walk again without end.
void MMCustomSoundComponent::ownReaction(Notice notice) {
    switch (notice) {
    case Notice::opened:
        MMDSPComponent::Opened();
        break;
    case Notice::closed:
        MMDSPComponent::Closed();
        break;
    case Notice::started:
        MMDSPComponent::Started();
        break;
    case Notice::paused:
        MMDSPComponent::Paused();
        break;
    case Notice::restarted:
        MMDSPComponent::Restarted();
        break;
    case Notice::stopped:
        MMDSPComponent::Stopped();
        break;
    case Notice::resetting:
        MMDSPComponent::Resetting();
        break;
    }
}

MMDSPThread::MMDSPThread(MMDSPComponent* owner) : owner_(owner) {
    const std::lock_guard<std::mutex> guard(threadListLock);
    threadList().push_back(this);
}

MMDSPThread::~MMDSPThread() {
    const std::lock_guard<std::mutex> guard(threadListLock);
    auto& list = threadList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void DSPSynchronize(const std::function<void()>& method) {
    if (onMainThread()) {
        method();
        return;
    }
    bool registered = false;
    {
        // The lock covers the search alone. Held during the wait below, it would block a main
        // thread that is creating or destroying an MMDSPThread, and neither side could go on.
        const std::lock_guard<std::mutex> guard(threadListLock);
        const auto& list = threadList();
        registered = std::find(list.begin(), list.end(), QThread::currentThread()) != list.end();
    }
    // A thread that is not in the list runs the method itself, on its own thread.
    if (!registered) {
        method();
        return;
    }
    static MainThreadRunner runner;
    runner.runAndWait(method);
}

} // namespace cantrevo

/*
 * Builds short chains of components and checks what passes along them: links and their back links,
 * formats from head to tail, buffer calls both ways, and the notices a sound device spreads to its
 * neighbours. The probes append each notice to a shared log under their own name, so one
 * comparison covers both who was told and in what order. Linking can send notices too, so a test
 * clears the log after building its chain wherever those would blur the result. The last tests
 * check which thread a synchronized method runs on.
 */
#include "../named_cases.h"
#include "playback/dsp_obj.h"
#include "playback_test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

namespace cantrevo {
namespace {

using Log = std::vector<std::string>;

// A chain component that publishes both links and notes every notice it receives.
class Probe : public MMDSPComponent {
public:
    // Publishing the links is what makes a probe linkable; a component that does not do so is
    // refused as a partner. Without a log the probe stays silent.
    Probe(std::string name, Log* log = nullptr) : name_(std::move(name)), log_(log) { publishLinks(); }

    // The size is noted before the base class runs, so the log shows what the component holds when
    // the notice arrives, not yet cut to whole blocks.
    void Opened() override {
        note("Opened " + std::to_string(BufferSize()));
        MMDSPComponent::Opened();
    }
    void Closed() override {
        note("Closed");
        MMDSPComponent::Closed();
    }
    void Started() override {
        note("Started");
        MMDSPComponent::Started();
    }
    // Pausing, restarting and resetting are only noted. Opened, Closed, Started and Stopped go on
    // to the base class as well, because tests read IsOpen and IsStarted afterwards.
    void Paused() override { note("Paused"); }
    void Restarted() override { note("Restarted"); }
    void Stopped() override {
        note("Stopped");
        MMDSPComponent::Stopped();
    }
    void Resetting() override { note("Resetting"); }

    // Lets a test choose the back link name itself; setInput and setOutput supply their own.
    void storeInputLink(MMDSPComponent* component, const std::string& name) { SetInputLink(component, name); }

private:
    void note(const std::string& what) {
        if (log_)
            log_->push_back(name_ + " " + what);
    }
    std::string name_;
    // Not owned: the log has to outlive the probe, so tests declare it first.
    Log* log_;
};

// A component whose class offers neither link as a property.
class Unpublished : public MMDSPComponent {};

// A sound device: a notice delivered to it is only noted; walk() runs its own notice walk.
class SoundProbe : public MMCustomSoundComponent {
public:
    SoundProbe(std::string name, Log* log) : name_(std::move(name)), log_(log) { publishLinks(); }

    enum Which { opened, closed, started, paused, restarted, stopped, resetting };
    // The qualified calls bypass the overrides below, so the device runs its real walk without a
    // log line of its own. Lines under its name therefore come only from another device's walk.
    void walk(Which which) {
        switch (which) {
        case opened:
            MMCustomSoundComponent::Opened();
            break;
        case closed:
            MMCustomSoundComponent::Closed();
            break;
        case started:
            MMCustomSoundComponent::Started();
            break;
        case paused:
            MMCustomSoundComponent::Paused();
            break;
        case restarted:
            MMCustomSoundComponent::Restarted();
            break;
        case stopped:
            MMCustomSoundComponent::Stopped();
            break;
        case resetting:
            MMCustomSoundComponent::Resetting();
            break;
        }
    }

    // Goes to MMDSPComponent, not to the direct base, so the device becomes open without starting
    // a walk of its own. Otherwise a notice from D1 to D2 would run on to the components behind D2
    // and spoil the expected order.
    void Opened() override {
        log_->push_back(name_ + " Opened " + std::to_string(BufferSize()));
        MMDSPComponent::Opened();
    }
    // No base version runs for these, so the notice ends here with its log line.
    void Closed() override { log_->push_back(name_ + " Closed"); }
    void Started() override { log_->push_back(name_ + " Started"); }
    void Paused() override { log_->push_back(name_ + " Paused"); }
    void Restarted() override { log_->push_back(name_ + " Restarted"); }
    void Stopped() override { log_->push_back(name_ + " Stopped"); }
    void Resetting() override { log_->push_back(name_ + " Resetting"); }

private:
    std::string name_;
    Log* log_;
};

// A back link names the partner's property that points back: the player's output is held by the
// other side's "Input". Clearing the link from the consumer's side must empty both halves and both
// names.
TEST(ChainLinks, LinkingOneSideSetsBothHalvesAndTheirBackLinks) {
    Probe player("P"), waveOut("W");
    player.setOutput(&waveOut);
    EXPECT_EQ(player.Output(), &waveOut);
    EXPECT_EQ(waveOut.Input(), &player);
    EXPECT_EQ(player.OutputBackLink(), "Input");
    EXPECT_EQ(waveOut.InputBackLink(), "Output");
    waveOut.setInput(nullptr);
    EXPECT_EQ(player.Output(), nullptr);
    EXPECT_EQ(waveOut.Input(), nullptr);
    EXPECT_EQ(player.OutputBackLink(), "");
    EXPECT_EQ(waveOut.InputBackLink(), "");
}

// The name given has 36 characters; what is kept ends after "Than", the twentieth.
TEST(ChainLinks, BackLinkNamesKeepTwentyCharacters) {
    Probe a("A"), b("B");
    a.storeInputLink(&b, "ThisNameIsLongerThanTwentyCharacters");
    EXPECT_EQ(a.InputBackLink(), "ThisNameIsLongerThan");
}

struct RefusedLink {
    const char* name;
    bool asInput; // which property of the middle component is written
    int target;   // 0 itself, 1 upstream head, 2 downstream tail, 3 unpublished component
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const RefusedLink& c, std::ostream* os) {
    *os << c.name;
}

class RefusedLinks : public ::testing::TestWithParam<RefusedLink> {};

// The chain H -> M -> T stands before the write, so a refusal that first cut the old link would
// show up as a lost neighbour.
TEST_P(RefusedLinks, LeaveEveryLinkUnchanged) {
    Probe head("H"), middle("M"), tail("T");
    Unpublished stranger;
    head.setOutput(&middle);
    middle.setOutput(&tail);
    // The order has to match the numbers in RefusedLink::target.
    MMDSPComponent* targets[] = {&middle, &head, &tail, &stranger};
    MMDSPComponent* target = targets[GetParam().target];
    if (GetParam().asInput)
        middle.setInput(target);
    else
        middle.setOutput(target);
    EXPECT_EQ(head.Output(), &middle);
    EXPECT_EQ(middle.Input(), &head);
    EXPECT_EQ(middle.Output(), &tail);
    EXPECT_EQ(tail.Input(), &middle);
    EXPECT_EQ(stranger.Input(), nullptr);
    EXPECT_EQ(stranger.Output(), nullptr);
}

// Linking to itself or against the direction of the chain would close a loop: with T as its input,
// M would both feed T and be fed by it. The unpublished component has no property to link back
// with. H as input and T as output are missing because those links already exist.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedLinks,
                         ::testing::Values(RefusedLink{"InputItself", true, 0},
                                           RefusedLink{"InputDownstream", true, 2},
                                           RefusedLink{"InputWithoutOutputProperty", true, 3},
                                           RefusedLink{"OutputItself", false, 0},
                                           RefusedLink{"OutputUpstream", false, 1},
                                           RefusedLink{"OutputWithoutInputProperty", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both effects come from one write: the old partner loses its link and the format that came
// through it, and the new one receives the format without another SetPWaveFormat.
TEST(ChainLinks, RelinkingTheSourceOutputLeavesTheOldPartnerUnlinkedAndWithoutFormat) {
    Probe player("P"), waveOut("W"), other("C");
    player.setOutput(&waveOut);
    const WaveFormatEx format = test::pcmFormat(44100, 2, 16);
    player.SetPWaveFormat(&format);
    ASSERT_NE(waveOut.PWaveFormat(), nullptr);
    player.setOutput(&other);
    EXPECT_EQ(waveOut.Input(), nullptr);
    EXPECT_EQ(other.Input(), &player);
    EXPECT_EQ(waveOut.PWaveFormat(), nullptr);
    ASSERT_NE(other.PWaveFormat(), nullptr);
    EXPECT_EQ(other.PWaveFormat()->nSamplesPerSec, 44100u);
}

// The link is taken from the consumer's side. B, whose input changes, is stopped; the exact
// comparison also fails if S or A is notified.
TEST(ChainLinks, TakingOverASourceDropsItsOldPartnerWithoutNotice) {
    Log log;
    Probe source("S", &log), first("A", &log), second("B", &log);
    source.setOutput(&first);
    log.clear();
    second.setInput(&source);
    EXPECT_EQ(first.Input(), nullptr);
    EXPECT_EQ(source.Output(), &second);
    EXPECT_EQ(second.Input(), &source);
    EXPECT_EQ(log, (Log{"B Stopped"}));
}

TEST(ChainFormat, TravelsFromHeadToTailAsPrivateCopies) {
    Probe head("H"), middle("M"), tail("T");
    head.setOutput(&middle);
    middle.setOutput(&tail);
    WaveFormatEx format = test::pcmFormat(11025, 1, 8);
    // Claims 22 extra bytes that do not follow this local record. PCM has none, so each copy must
    // come out with 0 rather than carry the claim on.
    format.cbSize = 22;
    head.SetPWaveFormat(&format);
    for (const MMDSPComponent* component : {&head, &middle, &tail}) {
        ASSERT_NE(component->PWaveFormat(), nullptr);
        EXPECT_NE(component->PWaveFormat(), &format);
        EXPECT_EQ(component->PWaveFormat()->nSamplesPerSec, 11025u);
        EXPECT_EQ(component->PWaveFormat()->cbSize, 0);
    }
    // Separate storage lets one component replace its format without leaving its neighbour with a
    // dangling pointer.
    EXPECT_NE(head.PWaveFormat(), middle.PWaveFormat());
    EXPECT_NE(middle.PWaveFormat(), tail.PWaveFormat());
}

TEST(ChainFormat, NonPcmCopiesKeepTheirExtraBytes) {
    Probe head("H"), tail("T");
    head.setOutput(&tail);
    WaveFormatBuffer format(sizeof(WaveFormatEx) + 32);
    format->wFormatTag = WAVE_FORMAT_ADPCM;
    format->nChannels = 1;
    format->nSamplesPerSec = 22050;
    format->nBlockAlign = 256;
    format->cbSize = 32;
    // The mark is in the last of the 32 extra bytes, so a copy even one byte short is noticed.
    format.data()[sizeof(WaveFormatEx) + 31] = 0x5a;
    head.SetPWaveFormat(format.get());
    ASSERT_NE(tail.PWaveFormat(), nullptr);
    EXPECT_EQ(tail.PWaveFormat()->cbSize, 32);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(tail.PWaveFormat())[sizeof(WaveFormatEx) + 31], 0x5a);
}

// The format is set before either link exists. The sink pulls it when it sets its input; the
// source pushes it when it sets its output, and the first sink, displaced by that, loses its copy.
TEST(ChainFormat, LinkingTakesTheUpstreamFormatOrHandsTheOwnDownstream) {
    const WaveFormatEx format = test::pcmFormat(48000, 2, 16);
    Probe source("S"), sink("K");
    source.SetPWaveFormat(&format);
    sink.setInput(&source);
    ASSERT_NE(sink.PWaveFormat(), nullptr);
    EXPECT_EQ(sink.PWaveFormat()->nSamplesPerSec, 48000u);
    Probe lateSink("L");
    source.setOutput(&lateSink);
    ASSERT_NE(lateSink.PWaveFormat(), nullptr);
    EXPECT_EQ(sink.PWaveFormat(), nullptr);
}

TEST(ChainFormat, RemovingTheUpstreamLinkClearsTheOwnFormat) {
    const WaveFormatEx format = test::pcmFormat(48000, 2, 16);
    Probe source("S"), sink("K");
    source.setOutput(&sink);
    source.SetPWaveFormat(&format);
    sink.setInput(nullptr);
    EXPECT_EQ(sink.PWaveFormat(), nullptr);
    EXPECT_NE(source.PWaveFormat(), nullptr);
}

// The component must be opened before Started takes effect. The log then holds a stop and no
// Closed.
TEST(ChainFormat, ANewFormatStopsAStartedComponentFirst) {
    Log log;
    Probe component("C", &log);
    component.Opened();
    component.Started();
    ASSERT_TRUE(component.IsStarted());
    log.clear();
    const WaveFormatEx format = test::pcmFormat(8000, 1, 16);
    component.SetPWaveFormat(&format);
    EXPECT_FALSE(component.IsStarted());
    EXPECT_EQ(log, (Log{"C Stopped"}));
}

// The link is already in place when the format is set, so only the loading state can be holding it
// back from the tail.
TEST(ChainFormat, WhileLoadingFormatsStayAndLoadedForwardsThemOnce) {
    Probe head("H"), tail("T");
    head.setOutput(&tail);
    head.BeginLoading();
    const WaveFormatEx format = test::pcmFormat(8000, 1, 16);
    head.SetPWaveFormat(&format);
    EXPECT_EQ(tail.PWaveFormat(), nullptr);
    head.Loaded();
    ASSERT_NE(tail.PWaveFormat(), nullptr);
    EXPECT_FALSE(head.loading());
}

struct AlignCase {
    int32_t bufferSize;
    uint16_t blockAlign; // 0: no format
    int32_t aligned;
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.bufferSize << " bytes, block " << c.blockAlign;
}

class BufferAlignment : public ::testing::TestWithParam<AlignCase> {};

// The size in use is rounded down to whole blocks, but never to zero: 2048 bytes in blocks of 3
// give 682 blocks, or 2046 bytes, while 4 bytes in blocks of 6 are raised to one block of 6.
// Closing brings back the size that was asked for.
TEST_P(BufferAlignment, OpenedKeepsWholeBlocksAndAtLeastOne) {
    Probe component("C");
    component.setBufferSize(GetParam().bufferSize);
    WaveFormatEx format = test::pcmFormat(8000, 1, 8);
    format.nBlockAlign = GetParam().blockAlign;
    if (GetParam().blockAlign > 0)
        component.SetPWaveFormat(&format);
    component.Opened();
    EXPECT_EQ(component.AlignedBufferSize(), GetParam().aligned);
    EXPECT_EQ(component.BufferSize(), GetParam().aligned);
    component.Closed();
    EXPECT_EQ(component.BufferSize(), GetParam().bufferSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferAlignment,
                         ::testing::Values(AlignCase{2048, 0, 2048}, AlignCase{2048, 4, 2048},
                                           AlignCase{2048, 3, 2046}, AlignCase{2048, 6, 2046},
                                           AlignCase{4, 6, 6}, AlignCase{2049, 1, 2049}),
                         named_cases::PrintedName());

// With 2-byte blocks 1001 becomes 1000. Had the second Opened aligned again, the new request would
// have given 3000.
TEST(ChainState, SecondOpenedChangesNothing) {
    Probe component("C");
    const WaveFormatEx format = test::pcmFormat(8000, 1, 16);
    component.SetPWaveFormat(&format);
    component.setBufferSize(1001);
    component.Opened();
    EXPECT_EQ(component.AlignedBufferSize(), 1000);
    component.setBufferSize(3001);
    component.Opened();
    EXPECT_EQ(component.AlignedBufferSize(), 1000);
    EXPECT_TRUE(component.IsOpen());
}

// 2048 is the size a new component already has, so setting it is no change and stops nothing; 4096
// is a change.
TEST(ChainState, StartedNeedsOpenAndBufferSizeChangeStopsFirst) {
    Log log;
    Probe component("C", &log);
    component.Started();
    EXPECT_FALSE(component.IsStarted());
    component.Opened();
    component.Started();
    EXPECT_TRUE(component.IsStarted());
    log.clear();
    component.setBufferSize(2048);
    EXPECT_TRUE(log.empty());
    component.setBufferSize(4096);
    EXPECT_EQ(log, (Log{"C Stopped"}));
    EXPECT_FALSE(component.IsStarted());
}

// Each handler runs before the call is passed on, hence "load head" last although the head is
// where loading ends. The handlers ignore the buffer, so null will do.
TEST(ChainBuffers, LoadTravelsUpstreamAndReadyTravelsDownstream) {
    Probe head("H"), middle("M"), tail("T");
    head.setOutput(&middle);
    middle.setOutput(&tail);
    Log calls;
    for (Probe* component : {&head, &middle, &tail}) {
        component->OnBufferLoad = [&calls](MMDSPComponent& sender, WaveHdr*, bool& more) {
            calls.push_back(std::string("load ") + (sender.Input() ? "inner" : "head"));
            more = true;
        };
        component->OnBufferReady = [&calls](MMDSPComponent& sender, WaveHdr*) {
            calls.push_back(std::string("ready ") + (sender.Output() ? "inner" : "tail"));
        };
    }
    bool more = false;
    tail.BufferLoad(nullptr, more);
    EXPECT_TRUE(more);
    head.BufferReady(nullptr);
    EXPECT_EQ(calls,
              (Log{"load inner", "load inner", "load head", "ready inner", "ready inner", "ready tail"}));
}

// Only the device is given 4096, yet both neighbours log it on opening: its size reaches them no
// later than the notice. The device shows its own turn through IsOpen, as its walk leaves no log
// line.
TEST(SoundWalk, OneDeviceReachesTheSourceThenTheConsumerThenItself) {
    Log log;
    Probe player("P", &log), connector("C", &log);
    SoundProbe waveOut("W", &log);
    player.setOutput(&waveOut);
    waveOut.setOutput(&connector);
    waveOut.setBufferSize(4096);
    log.clear();
    waveOut.walk(SoundProbe::opened);
    EXPECT_EQ(log, (Log{"P Opened 4096", "C Opened 4096"}));
    EXPECT_TRUE(waveOut.IsOpen());
    EXPECT_FALSE(waveOut.Chained());
    log.clear();
    waveOut.walk(SoundProbe::stopped);
    waveOut.walk(SoundProbe::paused);
    EXPECT_EQ(log, (Log{"P Stopped", "C Stopped", "P Paused", "C Paused"}));
}

// The expected log belongs to the walk of D1 if upstreamDevice is set, otherwise to that of D2.
struct WalkCase {
    const char* name;
    bool upstreamDevice;
    SoundProbe::Which which;
    Log expected;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoDeviceWalk : public ::testing::TestWithParam<WalkCase> {};

// Chain: P -> D1 -> X -> D2 -> Y.
TEST_P(TwoDeviceWalk, ReachesTheRightComponentsInOrder) {
    Log log;
    Probe player("P", &log), middle("X", &log), tail("Y", &log);
    SoundProbe first("D1", &log), second("D2", &log);
    player.setOutput(&first);
    first.setOutput(&middle);
    middle.setOutput(&second);
    second.setOutput(&tail);
    log.clear();
    (GetParam().upstreamDevice ? first : second).walk(GetParam().which);
    EXPECT_EQ(log, GetParam().expected);
}

// D1 serves the source and everything up to and including D2, but not Y, which D2's own walk
// covers; D2 in turn leaves what lies before it to D1. Opening, starting, restarting and resetting
// reach D2 last. Stopping and closing reach it first, so the later device ends before the
// components that feed it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoDeviceWalk,
    ::testing::Values(
        WalkCase{"DownstreamOpened", false, SoundProbe::opened, {"Y Opened 2048"}},
        WalkCase{"DownstreamStopped", false, SoundProbe::stopped, {"Y Stopped"}},
        WalkCase{
            "UpstreamOpened", true, SoundProbe::opened, {"P Opened 2048", "X Opened 2048", "D2 Opened 2048"}},
        WalkCase{"UpstreamStarted", true, SoundProbe::started, {"P Started", "X Started", "D2 Started"}},
        WalkCase{
            "UpstreamRestarted", true, SoundProbe::restarted, {"P Restarted", "X Restarted", "D2 Restarted"}},
        WalkCase{
            "UpstreamResetting", true, SoundProbe::resetting, {"P Resetting", "X Resetting", "D2 Resetting"}},
        WalkCase{"UpstreamStopped", true, SoundProbe::stopped, {"D2 Stopped", "P Stopped", "X Stopped"}},
        WalkCase{"UpstreamClosed", true, SoundProbe::closed, {"D2 Closed", "P Closed", "X Closed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Chained depends on a device upstream: D1 is not chained although D2 follows it.
TEST(SoundWalk, DownstreamDeviceIsChainedAfterOpened) {
    Log log;
    Probe player("P", &log);
    SoundProbe first("D1", &log), second("D2", &log);
    player.setOutput(&first);
    first.setOutput(&second);
    second.walk(SoundProbe::opened);
    EXPECT_TRUE(second.Chained());
    first.walk(SoundProbe::opened);
    EXPECT_FALSE(first.Chained());
}

TEST(ChainLifetime, DestroyingAComponentUnlinksBothPartnersAndClearsTheDownstreamFormat) {
    Probe head("H"), tail("T");
    auto middle = std::make_unique<Probe>("M");
    head.setOutput(middle.get());
    middle->setOutput(&tail);
    const WaveFormatEx format = test::pcmFormat(44100, 2, 16);
    head.SetPWaveFormat(&format);
    ASSERT_NE(tail.PWaveFormat(), nullptr);
    // The list is shared by all components alive, so the test compares a difference, not a fixed
    // size.
    const auto countBefore = DSPComponentList().size();
    middle.reset();
    EXPECT_EQ(head.Output(), nullptr);
    EXPECT_EQ(tail.Input(), nullptr);
    EXPECT_EQ(tail.PWaveFormat(), nullptr);
    EXPECT_EQ(DSPComponentList().size(), countBefore - 1);
}

// Looks only at the end of the list, since other components may stand before these two.
TEST(ChainLifetime, ComponentsAreListedInCreationOrder) {
    Probe first("A"), second("B");
    const auto& list = DSPComponentList();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[list.size() - 2], &first);
    EXPECT_EQ(list.back(), &second);
}

class SynchronizingThread : public MMDSPThread {
public:
    using MMDSPThread::MMDSPThread;
    // Written by the method handed over, and read by the test only once the thread has finished.
    QThread* ranOn = nullptr;

protected:
    void run() override {
        DSPSynchronize([this] { ranOn = QThread::currentThread(); });
    }
};

TEST(Synchronize, RunsAtOnceOnTheMainThreadAndOnUnregisteredThreads) {
    QThread* ranOn = nullptr;
    DSPSynchronize([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn, QThread::currentThread());
    std::thread::id plainId;
    // This thread is no MMDSPThread, so the method must run right on it. The main thread handles
    // no events during the join, so a method sent there would not have run by then.
    std::thread plain([&] { DSPSynchronize([&] { plainId = std::this_thread::get_id(); }); });
    // Has to be read before the join, after which get_id returns the empty id.
    const std::thread::id expected = plain.get_id();
    plain.join();
    EXPECT_EQ(plainId, expected);
}

TEST(Synchronize, ARegisteredChainThreadRunsTheMethodOnTheMainThread) {
    Probe owner("O");
    SynchronizingThread thread(&owner);
    EXPECT_EQ(thread.owner(), &owner);
    thread.start();
    // A single unlimited wait would block the very thread that has to run the method. Waiting 5 ms
    // at a time and handling events in between lets the call through.
    while (!thread.wait(5))
        QCoreApplication::processEvents();
    EXPECT_EQ(thread.ranOn, QCoreApplication::instance()->thread());
}

} // namespace
} // namespace cantrevo

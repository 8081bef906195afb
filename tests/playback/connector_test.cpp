// The connector on its own: a source component feeds it buffers as the wave output reports them, and
// recording displays note what they are given and when.
#include "../platform/codec_fixture.h"
#include "audio/pcm_sup.h"
#include "playback/connector.h"
#include "playback/wave_out.h"
#include "playback_test_support.h"
#include "sound_fixtures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

namespace cantrevo {
namespace {

using test::pcmFormat;
using test::pumpFor;
using test::pumpUntil;

// The head of a chain: it only hands its format down.
class Source : public MMDSPComponent {
public:
    Source() { publishLinks(); }
};

class RecordingDisplay : public QObject, public MMConnectorDisplay {
public:
    struct Show {
        int64_t atUs;
        std::vector<uint8_t> bytes;
    };

    void setPCMFormat(const WaveFormatEx* format) override {
        if (!pcmIsValidFormat(format))
            throw std::runtime_error("Invalid WaveFormat");
        formats.push_back(*format);
    }
    void resetDisplay() override { ++resets; }
    void showData(const void* data) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        shows.push_back({QueryMicroseconds(), std::vector<uint8_t>(bytes, bytes + chunkBytes)});
        calls += 's';
        if (onShow)
            onShow();
    }
    int bytesPerShow() const override { return chunkBytes; }
    void showsDone() override { calls += 'd'; }

    int chunkBytes = 200;
    std::vector<WaveFormatEx> formats;
    int resets = 0;
    std::vector<Show> shows;
    // 's' for every show, 'd' for every end of a run of shows.
    std::string calls;
    std::function<void()> onShow;
};

// A playback buffer as the wave output hands it along.
class Buffer {
public:
    explicit Buffer(const std::vector<uint8_t>& data)
        : block_(GlobalAllocMem(sizeof(MMWaveHdr) + data.size())) {
        header_ = new (block_.data()) MMWaveHdr;
        header_->wh.lpData = header_->data();
        header_->wh.dwBufferLength = static_cast<uint32_t>(data.size());
        header_->wh.dwBytesRecorded = static_cast<uint32_t>(data.size());
        header_->wh.dwFlags = WHDR_PREPARED | WHDR_INQUEUE;
        std::copy(data.begin(), data.end(), header_->data());
    }
    ~Buffer() { header_->~MMWaveHdr(); }
    MMWaveHdr* operator->() { return header_; }
    MMWaveHdr* get() { return header_; }

private:
    MemoryBlock block_;
    MMWaveHdr* header_;
};

// 16-bit words that count up from first, so that a chunk's first word tells where it lay.
std::vector<uint8_t> countingWords(std::size_t bytes, uint16_t first) {
    std::vector<uint8_t> data(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const auto word = static_cast<uint16_t>(first + i / 2);
        data[i] = static_cast<uint8_t>(word);
        data[i + 1] = static_cast<uint8_t>(word >> 8);
    }
    return data;
}

bool sameRecord(const WaveFormatEx& a, const WaveFormatEx& b) {
    return std::memcmp(&a, &b, sizeof(WaveFormatEx)) == 0;
}

uint16_t firstWord(const RecordingDisplay::Show& show) {
    return static_cast<uint16_t>(show.bytes[0] | show.bytes[1] << 8);
}

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.setOutput(&connector);
        connector.setLevel1(&left);
        connector.setLevel2(&right);
    }

    void start(const WaveFormatEx& format) {
        source.SetPWaveFormat(&format);
        connector.Opened();
        connector.Started();
        // The start message reaches the hidden window.
        QCoreApplication::processEvents();
    }

    // Reports finished as played, with playing as the buffer heard now.
    void report(Buffer& finished, Buffer* playing) {
        finished->nowPlaying = playing ? playing->get() : nullptr;
        connector.BufferReady(&finished->wh);
    }

    Source source;
    MMConnector connector;
    RecordingDisplay left;
    RecordingDisplay right;
};

TEST(ConnectorWindow, IsSharedByEveryConnectorAndGoesWithTheLast) {
    ASSERT_EQ(MMConnector::connectorWindow(), nullptr);
    auto first = std::make_unique<MMConnector>();
    QObject* window = MMConnector::connectorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TMMConnectorWindow"));
    EXPECT_EQ(window->thread(), QCoreApplication::instance()->thread());
    auto second = std::make_unique<MMConnector>();
    EXPECT_EQ(MMConnector::connectorWindow(), window);
    first.reset();
    EXPECT_EQ(MMConnector::connectorWindow(), window);
    second.reset();
    EXPECT_EQ(MMConnector::connectorWindow(), nullptr);
}

TEST(ConnectorProperties, SpeedIsClampedAndRealTimeRefusedWhileOpen) {
    MMConnector connector;
    connector.setSpeed(0);
    EXPECT_EQ(connector.Speed(), 1);
    connector.setSpeed(9000);
    EXPECT_EQ(connector.Speed(), 5000);

    connector.Opened();
    try {
        connector.setRealTime(false);
        FAIL() << "no error";
    } catch (const EMMConnectorError& error) {
        EXPECT_STREQ(error.what(), "Change to property while device was open");
    }
    EXPECT_TRUE(connector.RealTime());
    connector.Closed();
    connector.setRealTime(false);
    EXPECT_FALSE(connector.RealTime());
}

TEST_F(ConnectorTest, OneDisplayCannotBeBothLevels) {
    connector.setLevel2(&left);
    EXPECT_EQ(connector.Level2(), &right);
    const WaveFormatEx format = pcmFormat(44100, 2, 16);
    source.SetPWaveFormat(&format);
    const std::size_t given = left.formats.size();
    // Clearing a link gives no display a format.
    connector.setLevel1(nullptr);
    EXPECT_EQ(connector.Level1(), nullptr);
    EXPECT_EQ(left.formats.size(), given);
    connector.setLevel2(&left);
    EXPECT_EQ(connector.Level2(), &left);
}

TEST_F(ConnectorTest, ADestroyedDisplayLeavesItsLink) {
    auto display = std::make_unique<RecordingDisplay>();
    connector.setLevel1(display.get());
    display.reset();
    EXPECT_EQ(connector.Level1(), nullptr);
    EXPECT_EQ(connector.Level2(), &right);
}

TEST_F(ConnectorTest, DisplaysGetEveryNewFormatAndACompressedSourceAsItsPcm) {
    const WaveFormatEx pcm = pcmFormat(22050, 1, 8);
    source.SetPWaveFormat(&pcm);
    ASSERT_FALSE(left.formats.empty());
    EXPECT_TRUE(sameRecord(left.formats.back(), pcm));
    EXPECT_TRUE(sameRecord(right.formats.back(), pcm));

    const WaveFormatBuffer muLaw = test::muLawFormat(2, 8000);
    source.SetPWaveFormat(muLaw.get());
    EXPECT_TRUE(sameRecord(left.formats.back(), pcmFormat(8000, 2, 16)));
}

TEST_F(ConnectorTest, AFormatTheDisplaysRefuseRaisesFromTheFormatChange) {
    const WaveFormatEx pcm24 = [] {
        WaveFormatEx format = pcmFormat(44100, 2, 16);
        format.wBitsPerSample = 24;
        format.nBlockAlign = 6;
        return format;
    }();
    EXPECT_THROW(source.SetPWaveFormat(&pcm24), std::runtime_error);
    // A compressed format no codec takes is offered as it is, and refused the same way.
    WaveFormatEx unknown = pcmFormat(8000, 1, 16);
    unknown.wFormatTag = 0x1234;
    EXPECT_THROW(source.SetPWaveFormat(&unknown), std::runtime_error);
    // Without AutoConvert a compressed source is not offered at all.
    connector.setAutoConvert(false);
    EXPECT_NO_THROW(source.SetPWaveFormat(&unknown));
}

TEST_F(ConnectorTest, EachChunkOfTheBufferHeardIsShownInOrderFromItsDueTime) {
    // 176 400 bytes per second: a chunk of 200 bytes lasts 1133 µs.
    start(pcmFormat(44100, 2, 16));
    ASSERT_TRUE(connector.triggering());
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    const int64_t beforeUs = QueryMicroseconds();
    report(finished, &playing);
    ASSERT_TRUE(pumpUntil([&] { return right.shows.size() >= 10; }, 2000));
    pumpFor(20);

    // 0, 200, ..., 1800 of the buffer heard; the last 48 bytes make no whole chunk.
    ASSERT_EQ(left.shows.size(), 10u);
    ASSERT_EQ(right.shows.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(firstWord(left.shows[i]), 1024 + i * 100) << i;
        EXPECT_EQ(right.shows[i].bytes, left.shows[i].bytes);
        const int64_t dueUs = static_cast<int64_t>(i) * 200 * 1000000 / 176400;
        EXPECT_GE(left.shows[i].atUs - beforeUs, dueUs) << i;
        EXPECT_LE(right.shows[i].atUs, right.shows.back().atUs);
    }
    EXPECT_EQ(static_cast<int64_t>(1) * 200 * 1000000 / 176400, 1133);
}

TEST_F(ConnectorTest, WhatIsLeftOfABufferIsShownBeforeTheNextOne) {
    start(pcmFormat(44100, 2, 16));
    Buffer first(countingWords(2048, 0));
    Buffer second(countingWords(2048, 1024));
    Buffer third(countingWords(2048, 2048));
    report(first, &second);
    // The next buffer is heard before the last chunks of this one were due: a late report.
    report(second, &third);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 20; }, 2000));
    pumpFor(20);
    ASSERT_EQ(left.shows.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(firstWord(left.shows[i]), 1024 + (i / 10) * 1024 + (i % 10) * 100) << i;
}

TEST_F(ConnectorTest, ANowPlayingBufferTheDeviceHasHandedBackIsNotShown) {
    start(pcmFormat(44100, 2, 16));
    Buffer finished(countingWords(2048, 0));
    Buffer stale(countingWords(2048, 1024));
    stale->wh.dwFlags = WHDR_PREPARED | WHDR_DONE;
    report(finished, &stale);
    pumpFor(30);
    EXPECT_TRUE(left.shows.empty());
}

TEST_F(ConnectorTest, WithoutSynchronizeTheFinishedBufferIsShownAtOnce) {
    connector.setSynchronize(false);
    start(pcmFormat(44100, 2, 16));
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    report(finished, &playing);
    // All ten chunks where the buffer arrives, in one run of shows, not one per chunk duration.
    ASSERT_EQ(left.shows.size(), 10u);
    EXPECT_EQ(firstWord(left.shows.front()), 0);
    EXPECT_EQ(firstWord(left.shows.back()), 900);
    EXPECT_EQ(left.calls, "ssssssssssd");
    EXPECT_EQ(right.calls, left.calls);
}

// The displays paint once per run of shows: every run ends with one end-of-shows, and no end comes
// without shows before it.
TEST_F(ConnectorTest, EveryRunOfShowsEndsWithOneNoticeThatTheyAreDone) {
    start(pcmFormat(44100, 2, 16));
    Buffer first(countingWords(2048, 0));
    Buffer second(countingWords(2048, 1024));
    Buffer third(countingWords(2048, 2048));
    report(first, &second);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 10; }, 2000));
    report(second, &third);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 20 && left.calls.back() == 'd'; }, 2000));
    pumpFor(20);
    EXPECT_EQ(std::count(left.calls.begin(), left.calls.end(), 's'), 20);
    EXPECT_EQ(left.calls.front(), 's');
    EXPECT_EQ(left.calls.back(), 'd');
    EXPECT_EQ(left.calls.find("dd"), std::string::npos) << left.calls;
    EXPECT_EQ(right.calls, left.calls);
}

TEST_F(ConnectorTest, WithoutRealTimeEachBufferShowsItsFirstChunkAsItArrives) {
    connector.setRealTime(false);
    start(pcmFormat(44100, 2, 16));
    EXPECT_FALSE(connector.triggering());
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
    Buffer first(countingWords(2048, 0));
    Buffer second(countingWords(2048, 1024));
    Buffer third(countingWords(2048, 2048));
    report(first, &second);
    ASSERT_EQ(left.shows.size(), 1u);
    EXPECT_EQ(firstWord(left.shows[0]), 1024);
    report(second, &third);
    pumpFor(20);
    ASSERT_EQ(left.shows.size(), 2u);
    EXPECT_EQ(firstWord(left.shows[1]), 2048);

    connector.Paused();
    EXPECT_FALSE(connector.pauseTimerRunning());
}

TEST_F(ConnectorTest, WhilePausedTheDisplaysAreShownSilenceOncePerBuffer) {
    // 8-bit mono at 8000 Hz: a 2048-byte buffer lasts 256 ms, a 50-byte chunk 6.25 ms.
    left.chunkBytes = right.chunkBytes = 50;
    start(pcmFormat(8000, 1, 8));
    Buffer finished(std::vector<uint8_t>(2048, 200));
    Buffer playing(std::vector<uint8_t>(2048, 250));
    report(finished, &playing);
    ASSERT_TRUE(pumpUntil([&] { return !left.shows.empty(); }));
    connector.Paused();
    EXPECT_TRUE(connector.pauseTimerRunning());
    const std::size_t beforePause = left.shows.size();
    // Buffers reported while paused are not taken.
    report(playing, &finished);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= beforePause + 3; }, 2000));
    for (std::size_t i = beforePause; i < left.shows.size(); ++i) {
        for (uint8_t byte : left.shows[i].bytes)
            ASSERT_EQ(byte, 128) << "show " << i;
    }
    // The silent area starts again from its beginning after one buffer's time: about 256 ms after
    // the pause, never before.
    EXPECT_GE(left.shows[beforePause].atUs - left.shows[beforePause - 1].atUs, 200000);

    connector.Restarted();
    EXPECT_FALSE(connector.pauseTimerRunning());
    EXPECT_FALSE(connector.paused());
}

TEST_F(ConnectorTest, StoppingWhilePausedEndsThePauseTimerAndTheLoop) {
    left.chunkBytes = right.chunkBytes = 50;
    start(pcmFormat(8000, 1, 8));
    connector.Paused();
    ASSERT_TRUE(connector.pauseTimerRunning());
    connector.Stopped();
    EXPECT_FALSE(connector.pauseTimerRunning());
    EXPECT_FALSE(connector.running());
    EXPECT_FALSE(connector.triggering());
    pumpFor(20);
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
    // RefreshOnStop resets each display once.
    EXPECT_EQ(left.resets, 1);
    EXPECT_EQ(right.resets, 1);
}

TEST_F(ConnectorTest, ADisplayMayStopThePausedConnectorWhileItsLockIsHeld) {
    // 8-bit mono at 8000 Hz in buffers of 64 bytes: the pause timer ticks every 8 ms.
    left.chunkBytes = right.chunkBytes = 8;
    connector.setBufferSize(64);
    start(pcmFormat(8000, 1, 8));
    Buffer finished(std::vector<uint8_t>(64, 200));
    Buffer playing(std::vector<uint8_t>(64, 250));
    report(finished, &playing);
    connector.Paused();
    ASSERT_TRUE(connector.pauseTimerRunning());
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 3; }, 2000));
    // The next show stops the connector from inside the refresh, after lingering long enough for a
    // pause tick to wait for the lock the refresh holds.
    left.onShow = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connector.Stopped();
        left.onShow = nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return !connector.running(); }, 2000));
    EXPECT_FALSE(connector.pauseTimerRunning());
    const std::size_t shows = left.shows.size();
    pumpFor(40);
    EXPECT_EQ(left.shows.size(), shows);
}

TEST_F(ConnectorTest, ACompressedSourceIsShownThroughAChainThatStoppingFrees) {
    const WaveFormatBuffer muLaw = test::muLawFormat(1, 8000);
    left.chunkBytes = right.chunkBytes = 100;
    start(*muLaw.get());
    ASSERT_TRUE(connector.running());
    ASSERT_NE(connector.conversionChain(), nullptr);
    const std::vector<int16_t> tone = test::makeTone(1, 2048);
    Buffer finished(test::muLawEncode(tone));
    Buffer playing(test::muLawEncode(tone));
    report(finished, &playing);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 2; }, 2000));
    const std::vector<int16_t> shown = test::samplesOf(left.shows[0].bytes.data(), 100);
    for (std::size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], test::muLawDecode(test::muLawEncode(tone[i]))) << i;

    connector.Stopped();
    EXPECT_EQ(connector.conversionChain(), nullptr);
    EXPECT_FALSE(connector.pauseTimerRunning());
    pumpFor(10);
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
}

// What the chain held of the buffers before a reset (a frame begun, the decoder's state) does not
// lead those after it: the data heard again from its start is shown as it was the first time.
TEST_F(ConnectorTest, AfterAResetACompressedSourceIsShownAsDecodedAfresh) {
    connector.setRealTime(false);
    connector.setSynchronize(false);
    // One MPEG frame of 1152 stereo frames a show.
    left.chunkBytes = right.chunkBytes = 1152 * 4;
    const testing::EncodedAudio clip =
        testing::encodeWithLibavcodec({"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000}, 8820);
    start(*clip.format.get());
    ASSERT_NE(connector.conversionChain(), nullptr);
    // One frame of about 418 bytes and the start of the next.
    Buffer begun(std::vector<uint8_t>(clip.data.begin(), clip.data.begin() + 600));
    report(begun, nullptr);
    ASSERT_EQ(left.shows.size(), 1u);

    connector.Resetting();
    Buffer again(std::vector<uint8_t>(clip.data.begin(), clip.data.begin() + 2048));
    report(again, nullptr);
    ASSERT_EQ(left.shows.size(), 2u);
    EXPECT_EQ(left.shows[1].bytes, left.shows[0].bytes);
}

TEST_F(ConnectorTest, ACompressedSourceWithoutAutoConvertDoesNotRun) {
    connector.setAutoConvert(false);
    start(*test::muLawFormat(1, 8000).get());
    EXPECT_FALSE(connector.running());
    EXPECT_EQ(connector.conversionChain(), nullptr);
}

TEST_F(ConnectorTest, DisablingResetsTheDisplaysAtOnceAndStopsRefreshing) {
    start(pcmFormat(44100, 2, 16));
    connector.setEnabled(false);
    EXPECT_EQ(left.resets, 1);
    EXPECT_FALSE(connector.triggering());
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    report(finished, &playing);
    pumpFor(20);
    EXPECT_TRUE(left.shows.empty());
    connector.setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(connector.triggering());
}

TEST_F(ConnectorTest, TriggerRefreshesOnlyWithoutAutoTrigger) {
    connector.setSynchronize(false);
    connector.setAutoTrigger(false);
    start(pcmFormat(44100, 2, 16));
    // Triggering, but not counted in the refresh loop.
    EXPECT_TRUE(connector.triggering());
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    report(finished, &playing);
    pumpFor(10);
    EXPECT_TRUE(left.shows.empty());

    int triggers = 0;
    connector.OnTrigger = [&](MMConnector& sender) {
        EXPECT_EQ(&sender, &connector);
        ++triggers;
    };
    connector.Trigger();
    EXPECT_EQ(left.shows.size(), 1u);
    EXPECT_EQ(triggers, 1);

    // From another thread a trigger is posted, and a second one while it is pending is dropped.
    std::thread([&] {
        connector.Trigger();
        connector.Trigger();
    }).join();
    EXPECT_EQ(left.shows.size(), 1u);
    pumpFor(10);
    EXPECT_EQ(left.shows.size(), 2u);
    EXPECT_EQ(firstWord(left.shows[1]), 100);

    connector.setAutoTrigger(true);
    QCoreApplication::processEvents();
    const std::size_t shows = left.shows.size();
    connector.Trigger();
    EXPECT_EQ(left.shows.size(), shows);
}

// One timer paces every pass from the start of the loop to its end; buffers do not restart it.
TEST_F(ConnectorTest, TheLoopKeepsOneTimerRunningFromStartToStop) {
    start(pcmFormat(44100, 2, 16));
    const auto* timer = MMConnector::connectorWindow()->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    const int timerId = timer->timerId();
    Buffer first(countingWords(2048, 0));
    Buffer second(countingWords(2048, 1024));
    Buffer third(countingWords(2048, 2048));
    report(first, &second);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 10; }, 2000));
    report(second, &third);
    ASSERT_TRUE(pumpUntil([&] { return left.shows.size() >= 20; }, 2000));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->timerId(), timerId);

    connector.Stopped();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(MMConnector::refreshLoopRunning());
}

TEST_F(ConnectorTest, TheLoopWaitsWithoutSpinningWhenNothingIsDue) {
    start(pcmFormat(44100, 2, 16));
    ASSERT_TRUE(MMConnector::refreshLoopRunning());
    const double beforeMs = processCpuMs();
    pumpFor(200);
    EXPECT_LT(processCpuMs() - beforeMs, 60.0);
    EXPECT_TRUE(MMConnector::refreshLoopRunning());
}

TEST_F(ConnectorTest, ADisplayThatStopsTheConnectorEndsTheRefresh) {
    start(pcmFormat(44100, 2, 16));
    left.onShow = [&] { connector.Stopped(); };
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    report(finished, &playing);
    pumpFor(20);
    EXPECT_EQ(left.shows.size(), 1u);
    EXPECT_TRUE(right.shows.empty());
    EXPECT_FALSE(connector.running());
}

TEST_F(ConnectorTest, ADisplayThatFailsHasItsErrorShownAndStopsTheLoopUntilTheNextStart) {
    std::vector<std::string> errors;
    setChainDisplay({nullptr, [&](const std::string& text) { errors.push_back(text); }, nullptr});
    start(pcmFormat(44100, 2, 16));
    left.onShow = [] { throw std::runtime_error("display failed"); };
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    EXPECT_NO_THROW(report(finished, &playing));
    pumpFor(20);
    EXPECT_EQ(errors, std::vector<std::string>{"display failed"});
    EXPECT_EQ(left.shows.size(), 1u);
    EXPECT_TRUE(connector.triggering());
    EXPECT_FALSE(MMConnector::refreshLoopRunning());

    left.onShow = nullptr;
    connector.setEnabled(false);
    connector.setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(MMConnector::refreshLoopRunning());
    setChainDisplay({});
}

TEST_F(ConnectorTest, DestroyingAnotherConnectorLeavesThisOneRefreshing) {
    start(pcmFormat(44100, 2, 16));
    {
        Source otherSource;
        MMConnector other;
        otherSource.setOutput(&other);
        const WaveFormatEx format = pcmFormat(44100, 2, 16);
        otherSource.SetPWaveFormat(&format);
        other.Opened();
        other.Started();
    }
    Buffer finished(countingWords(2048, 0));
    Buffer playing(countingWords(2048, 1024));
    report(finished, &playing);
    EXPECT_TRUE(pumpUntil([&] { return left.shows.size() >= 10; }, 2000));
}

} // namespace
} // namespace cantrevo

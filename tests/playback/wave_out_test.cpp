// The wave output on the real device path: the null device and the file device, both playing in
// real time, fed by a small source component that loops the way the output's header asks.
#include "../named_cases.h"
#include "playback/wave_out.h"
#include "playback_test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QTemporaryDir>
#include <QTimer>

namespace cantrevo::test {
namespace {

using Log = std::vector<std::string>;

// The head of the chain: hands out its bytes once, or again from the start while the header asks
// for looping, and notes the chain notices it receives.
class TestSource : public MMDSPComponent {
public:
    // The log is held by reference, so it has to outlive the source; the fixture declares its log
    // ahead of the source for that reason.
    explicit TestSource(Log& log) : log_(log) { publishLinks(); }

    std::vector<uint8_t> data;
    // Index of the next byte to hand out. It never passes data.size() while data keeps its length,
    // which the unsigned subtraction in BufferLoad depends on.
    std::size_t position = 0;
    // Counts empty loads too, because the counter goes up before the amount is known.
    int loads = 0;
    // A broken source: promises more at the end of its data and then gives nothing.
    bool promisesTooMuch = false;
    // Where the data of each header's last load began.
    std::map<const WaveHdr*, std::size_t> loadedFrom;

    void Opened() override {
        // Logged before the notice is passed on, so this entry comes ahead of whatever the base
        // call sets off. The size is part of the entry so that tests can check which buffer size
        // was in force at opening.
        log_.push_back("source Opened " + std::to_string(BufferSize()));
        MMDSPComponent::Opened();
    }
    void Closed() override {
        log_.push_back("source Closed");
        MMDSPComponent::Closed();
    }
    void Started() override {
        log_.push_back("source Started");
        // Each start plays from the first byte again. A test may therefore swap data between two
        // runs without touching position.
        position = 0;
        MMDSPComponent::Started();
    }
    void Stopped() override {
        log_.push_back("source Stopped");
        MMDSPComponent::Stopped();
    }

    // Copies the next stretch of data and sets moreBuffers when another load will follow. It never
    // sets the flag to false, so a plain end of data leaves it as the caller and the base call had
    // it. With 1000 bytes and 256-byte buffers the loads carry 256, 256, 256 and 232 bytes.
    void BufferLoad(WaveHdr* header, bool& moreBuffers) override {
        MMDSPComponent::BufferLoad(header, moreBuffers);
        ++loads;
        MMWaveHdr* buffer = asMMWaveHdr(header);
        const std::size_t count = std::min<std::size_t>(header->dwBufferLength, data.size() - position);
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (count > 0)
            std::memcpy(header->lpData, data.data() + position, count);
        // Noted before position moves on, so that the entry names the first byte of this load; the
        // Ready log entries are built from it.
        loadedFrom[header] = position;
        position += count;
        header->dwBytesRecorded = static_cast<uint32_t>(count);
        // Nothing left to give: moreBuffers is not raised, even when promisesTooMuch made the load
        // before this one announce more.
        if (count == 0)
            return;
        // At the exact end of the data the first condition is false, so a broken source claims one
        // more load here, and that load then comes back empty.
        if (position < data.size() || promisesTooMuch) {
            moreBuffers = true;
            return;
        }
        if (buffer->looping == 0)
            return;
        // A loopCount of 0 means endless looping, so loopsLeft is not touched then. If loopsLeft
        // begins at a loopCount of 1, the first end takes it to 0 and wraps, and the second takes
        // it to -1 and finishes: two passes in all.
        if (buffer->loopCount > 0)
            --buffer->loopsLeft;
        if (buffer->loopCount != 0 && buffer->loopsLeft < 0)
            return;
        // The next load begins the data again; this buffer keeps its short length instead of being
        // topped up from the start.
        position = 0;
        moreBuffers = true;
        // Marks the buffer that closes a pass with another one to follow. The last buffer of the
        // last pass returns above and is not marked here.
        buffer->wrapped = -1;
    }

private:
    Log& log_;
};

// Holds a source and an output joined in a chain, with handlers that turn the output's events into
// log entries and counters. A test calls build, replaces single handlers or properties, starts the
// output and pumps the event loop until a counter moves; the log then shows the exact order of
// events. Tests that replace a handler lose what the standard one recorded, so they repeat the
// parts they need.
class WaveOutTest : public ::testing::Test {
protected:
    // A test that wants another device chooses it again before calling build.
    void SetUp() override { chooseSoundDevice("null"); }

    // A source feeding a fresh output; the device must be chosen before.
    void build(const WaveFormatEx& format, std::size_t dataBytes, int32_t bufferBytes = 4096) {
        source = std::make_unique<TestSource>(log);
        source->data = patternBytes(dataBytes);
        out = std::make_unique<MMWaveOut>();
        out->setInput(source.get());
        // Set after the two are linked, and on the source: the output gets its format through the
        // chain, as the tests that change the source's format and then read PWaveFormat from the
        // output rely on.
        source->SetPWaveFormat(&format);
        out->setBufferSize(bufferBytes);
        out->OnError = [this](MMWaveOut&) { log.push_back("OnError"); };
        out->OnOpen = [this](MMWaveOut&) { log.push_back("OnOpen"); };
        out->OnStart = [this](MMWaveOut&) { log.push_back("OnStart"); };
        out->OnPause = [this](MMWaveOut&) { log.push_back("OnPause"); };
        out->OnRestart = [this](MMWaveOut&) { log.push_back("OnRestart"); };
        out->OnStop = [this](MMWaveOut&) {
            log.push_back("OnStop");
            // Read inside the event, before a later close or a new start can have any effect on
            // the figure.
            bytesAtStop = out->BytesPlayed();
            ++stops;
        };
        out->OnClose = [this](MMWaveOut&) {
            log.push_back("OnClose");
            ++closes;
        };
        out->OnLooping = [this](MMWaveOut&) { log.push_back("OnLooping"); };
        out->OnBufferReady = [this](MMDSPComponent&, WaveHdr* header) {
            // Names a buffer by where its data began instead of by its address, which keeps the
            // log the same from run to run. This works because the entry for a header stays until
            // that header is loaded again, which comes after its event.
            log.push_back("Ready " + std::to_string(source->loadedFrom[header]) + " " +
                          std::to_string(header->dwBufferLength));
            readyHeaders.push_back(asMMWaveHdr(header));
            nowPlaying.push_back(asMMWaveHdr(header)->nowPlaying);
        };
    }

    // The end of the data closes the device, as the auditioning window does.
    void closeAtStop() {
        // Takes the place of the handler set by build, so it has to be called after build. The
        // figures are taken first because Close fires OnClose before it returns, and tests wait on
        // closes.
        out->OnStop = [this](MMWaveOut& sender) {
            log.push_back("OnStop");
            bytesAtStop = sender.BytesPlayed();
            ++stops;
            sender.Close();
        };
    }

    // The event of the first reported buffer runs ask; the later ones do nothing.
    void askAtFirstReady(std::function<void()> ask) {
        // Replaces the recording handler, so tests using this get no Ready entries and
        // readyHeaders stays empty.
        out->OnBufferReady = [ask = std::move(ask), asked = false](MMDSPComponent&, WaveHdr*) mutable {
            if (asked)
                return;
            // Set before ask runs, so that an event arriving while ask is still busy cannot ask a
            // second time.
            asked = true;
            ask();
        };
    }

    // Matches whole entries, so "OnStart" does not count "source Started", and a Ready entry is
    // found only with its numbers.
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }

    // Members are destroyed in reverse order, so the output goes before the source that feeds it,
    // and both go before the log they write to.
    Log log;
    std::unique_ptr<TestSource> source;
    std::unique_ptr<MMWaveOut> out;
    // Stays at -1 until a stop has been seen, which keeps "never stopped" apart from "stopped with
    // nothing played".
    int64_t bytesAtStop = -1;
    int stops = 0;
    int closes = 0;
    // Filled together with nowPlaying: index i in both belongs to the same event.
    std::vector<MMWaveHdr*> readyHeaders;
    std::vector<MMWaveHdr*> nowPlaying;
};

TEST_F(WaveOutTest, PlaysEveryBufferOnceInOrderThenStopsAndCloses) {
    build(pcmFormat(44100, 1, 8), 10000);
    closeAtStop();
    const auto started = Clock::now();
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    // 10000 bytes at 44100 bytes per second take about 227 ms.
    EXPECT_GE(msSince(started), 200);
    // The 10000 bytes split into 4096, 4096 and 1808. The source hears of the stop and the close
    // before the output's own handlers do, and the close runs nested in OnStop, so its entries
    // follow directly.
    EXPECT_EQ(log, (Log{"source Opened 4096", "OnOpen", "source Started", "OnStart", "Ready 0 4096",
                        "Ready 4096 4096", "Ready 8192 1808", "source Stopped", "OnStop", "source Closed",
                        "OnClose"}));
    EXPECT_EQ(source->loads, 3);
    EXPECT_EQ(bytesAtStop, 10000);
    EXPECT_EQ(out->State(), wosClosed);
    EXPECT_FALSE(out->IsOpen());
}

// A converter behind the device gives out what it holds with that buffer, and not at a wrap.
TEST_F(WaveOutTest, OnlyTheBufferThatEndsTheDataIsMarkedAsItsEnd) {
    build(pcmFormat(8000, 1, 8), 1000, 256);
    out->setLooping(true);
    // One loop means two passes of 256, 256, 256 and 232 bytes. The fourth load wraps and must not
    // carry the end flag, although it reaches the end of the data; the eighth must.
    out->setLoopCount(1);
    std::vector<bool> endsOfData;
    out->OnBufferFilled = [&endsOfData](MMDSPComponent&, WaveHdr* header) {
        endsOfData.push_back((header->dwFlags & WHDR_ENDOFDATA) != 0);
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    // 1000 bytes in buffers of 256, twice: each pass in four buffers, the last cut short.
    EXPECT_EQ(endsOfData, (std::vector<bool>{false, false, false, false, false, false, false, true}));
}

TEST_F(WaveOutTest, EndOfDataStopsAndLeavesTheDeviceOpenUntilClosed) {
    build(pcmFormat(22050, 1, 16), 4410, 1000);
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    EXPECT_EQ(out->State(), wosOpen);
    EXPECT_EQ(bytesAtStop, 4410);
    EXPECT_EQ(closes, 0);
    // The output has already stopped at the end of the data, so this call must not fire OnStop
    // again. The second Close below is checked in the same way.
    out->Stop();
    EXPECT_EQ(stops, 1);
    out->Close();
    EXPECT_EQ(closes, 1);
    out->Close();
    EXPECT_EQ(closes, 1);
}

TEST_F(WaveOutTest, EndlessRingReportsHeadersInQueueOrderWithTheNextOneNowPlaying) {
    build(pcmFormat(8000, 1, 8), 1000, 256);
    out->setNumBuffers(4);
    // No loop count is set, so the source wraps without end and the test has to stop the output
    // itself.
    out->setLooping(true);
    out->OnBufferReady = [this](MMDSPComponent&, WaveHdr* header) {
        readyHeaders.push_back(asMMWaveHdr(header));
        nowPlaying.push_back(asMMWaveHdr(header)->nowPlaying);
        // Nine events go twice round the four headers and one step further. The size stays at nine
        // only if no buffer is reported after the stop asked for here.
        if (readyHeaders.size() == 9)
            out->Stop();
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    ASSERT_EQ(readyHeaders.size(), 9u);
    for (std::size_t i = 0; i < readyHeaders.size(); ++i) {
        // With four headers in the ring, event i must bring back the header of event i - 4.
        if (i >= 4) {
            EXPECT_EQ(readyHeaders[i], readyHeaders[i - 4]) << i;
        }
        // The header named as playing at one event has to be the one reported at the next. The
        // last event has no successor to compare with.
        if (i + 1 < readyHeaders.size()) {
            EXPECT_EQ(nowPlaying[i], readyHeaders[i + 1]) << i;
        }
    }
    // Without this a ring that used a single header over and over would pass both checks above.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NE(readyHeaders[i], readyHeaders[0]);
}

TEST_F(WaveOutTest, StopFromABufferEventIsDeferredUntilTheEventReturns) {
    build(pcmFormat(8000, 1, 8), 4000, 400);
    bool playingAfterStop = false;
    int loadsAtStop = 0;
    out->OnBufferReady = [&](MMDSPComponent&, WaveHdr*) {
        // loadsAtStop doubles as the "already asked" mark. That works because a buffer has to be
        // loaded before it can be reported, so the count is above 0 at the first event.
        if (loadsAtStop != 0)
            return;
        log.push_back("Ready");
        loadsAtStop = source->loads;
        out->Stop();
        // Read straight after Stop returns, still inside the event: the playing flag must be set,
        // since the stop is carried out later.
        playingAfterStop = (out->State() & wosPlaying) != 0;
        log.push_back("Stop returned");
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    EXPECT_TRUE(playingAfterStop);
    // The buffer whose event asked for the stop was not refilled.
    EXPECT_EQ(source->loads, loadsAtStop);
    const auto ready = std::find(log.begin(), log.end(), "Ready");
    ASSERT_NE(ready, log.end());
    EXPECT_EQ(std::vector<std::string>(ready, log.end()),
              (Log{"Ready", "Stop returned", "source Stopped", "OnStop"}));
    EXPECT_EQ(out->State(), wosOpen);
}

TEST_F(WaveOutTest, CloseFromABufferEventStopsThenClosesOnceAfterTheEvent) {
    build(pcmFormat(8000, 1, 8), 4000, 400);
    askAtFirstReady([this] {
        out->Close();
        log.push_back("Close returned");
    });
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    // Gives a second stop or close the time to show up. The comparison below runs to the end of
    // the log, so a late entry would fail it.
    pumpFor(30);
    const auto returned = std::find(log.begin(), log.end(), "Close returned");
    ASSERT_NE(returned, log.end());
    EXPECT_EQ(std::vector<std::string>(returned, log.end()),
              (Log{"Close returned", "source Stopped", "OnStop", "source Closed", "OnClose"}));
    EXPECT_EQ(out->State(), wosClosed);
}

// A second Close arrives before the output carries out the one it deferred; the close handler starts
// the next file, as the auditioning window does.
TEST_F(WaveOutTest, ACloseBeforeTheDeferredCloseIsCarriedOutClosesOnceAndSparesTheNextFile) {
    build(pcmFormat(8000, 1, 8), 1200, 400);
    askAtFirstReady([this] {
        out->Close();
        // The timer puts the second Close into the event queue. Having the output as its context,
        // it is dropped if the output is destroyed first.
        QTimer::singleShot(0, out.get(), [this] { out->Close(); });
    });
    out->OnClose = [this](MMWaveOut& sender) {
        log.push_back("OnClose");
        // Only the first close starts again, and the start replays the same data because the
        // source rewinds in Started. No handler closes after the second run, so a count above 1
        // would mean that an old close request had hit the new run.
        if (++closes == 1)
            sender.Start();
    };
    out->Start();
    // The first stop belongs to the deferred close, the second to the end of the replayed data.
    ASSERT_TRUE(pumpUntil([&] { return stops == 2; }));
    pumpFor(30);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(count("source Closed"), 1);
    EXPECT_EQ(count("OnStart"), 2);
    EXPECT_EQ(count("OnError"), 0);
    // The next file played to its end.
    EXPECT_EQ(bytesAtStop, 1200);
    EXPECT_EQ(out->State(), wosOpen);
}

TEST_F(WaveOutTest, CloseFromOnStopDuringCloseDoesNothing) {
    build(pcmFormat(8000, 1, 8), 4000, 400);
    closeAtStop();
    out->Start();
    pumpFor(60);
    // The 4000 bytes last 500 ms, so this comes in mid-play. Close stops the output first, whose
    // OnStop handler calls Close again; that inner call must neither stop nor close a second time.
    out->Close();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(out->State(), wosClosed);
    pumpFor(30);
    EXPECT_EQ(closes, 1);
}

// What a handler asks of the output while the output fills its ring.
enum class Ask { Stop, Close, StopThenClose };
// The call during which the ring is filled: a Start on a closed output, a Start on one that Pause
// has already opened, or a Reset during play.
enum class Fill { PlainStart, StartAfterPause, Reset };

struct AskWhileFillingCase {
    Ask ask;
    // The buffer of the fill whose OnBufferFilled asks, counted from 1.
    int atBuffer;
    Fill fill;
    std::string name;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it the struct would appear as raw bytes. It has to stay in the namespace of the type.
void PrintTo(const AskWhileFillingCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds every combination of three requests, two buffers and three fills, 18 rows. The joined
// names, such as CloseAtTheSecondBufferOfAReset, become test names, so they must be unique and
// free of spaces and punctuation.
std::vector<AskWhileFillingCase> askWhileFillingCases() {
    const std::pair<Ask, const char*> asks[] = {
        {Ask::Stop, "Stop"}, {Ask::Close, "Close"}, {Ask::StopThenClose, "StopThenClose"}};
    const std::pair<int, const char*> buffers[] = {{1, "AtTheFirstBuffer"}, {2, "AtTheSecondBuffer"}};
    const std::pair<Fill, const char*> fills[] = {{Fill::PlainStart, "OfAPlainStart"},
                                                  {Fill::StartAfterPause, "OfAStartAfterPause"},
                                                  {Fill::Reset, "OfAReset"}};
    std::vector<AskWhileFillingCase> cases;
    for (const auto& [ask, askName] : asks)
        for (const auto& [buffer, bufferName] : buffers)
            for (const auto& [fill, fillName] : fills)
                cases.push_back({ask, buffer, fill, std::string(askName) + bufferName + fillName});
    return cases;
}

class WaveOutAskedWhileFilling : public WaveOutTest,
                                 public ::testing::WithParamInterface<AskWhileFillingCase> {};

TEST_P(WaveOutAskedWhileFilling, RunsOnceTheHandlerHasReturnedWithOneStopAndNoError) {
    const AskWhileFillingCase& row = GetParam();
    const bool closing = row.ask != Ask::Stop;
    // A second of sound in 50 ms buffers, four at a time, so that a reset has more to load.
    build(pcmFormat(8000, 1, 8), 8000, 400);
    out->setNumBuffers(4);
    // For a Reset row the ring is first filled by Start, and those buffers must not count. The
    // handler is therefore armed only just before Reset.
    bool armed = row.fill != Fill::Reset;
    int filled = 0;
    int loadsAtAsk = -1;
    out->OnBufferFilled = [&](MMDSPComponent&, WaveHdr*) {
        // While unarmed the short circuit leaves filled at 0. Once armed the count goes up with
        // each buffer and equals atBuffer exactly once, so the request is made once.
        if (!armed || ++filled != row.atBuffer)
            return;
        log.push_back("asked");
        loadsAtAsk = source->loads;
        // StopThenClose passes both this condition and the next, so it makes both calls in that
        // order; the other two requests pass one each.
        if (row.ask != Ask::Close)
            out->Stop();
        if (row.ask != Ask::Stop)
            out->Close();
        log.push_back("returned");
    };
    if (row.fill == Fill::StartAfterPause)
        out->Pause();
    EXPECT_NO_THROW(out->Start());
    if (row.fill == Fill::Reset) {
        // Reset is tried on an output that is really playing, with at least one buffer already
        // reported.
        ASSERT_TRUE(pumpUntil([&] { return !readyHeaders.empty(); }));
        // The event loop does not run between this line and the call, so the next buffer filled
        // belongs to Reset.
        armed = true;
        EXPECT_NO_THROW(out->Reset());
    }
    ASSERT_TRUE(pumpUntil([&] { return closing ? closes > 0 : stops > 0; }));
    pumpFor(60);
    Log expected{"asked", "returned"};
    // The ring is filled inside Start, before OnStart fires. As the request waits, OnStart still
    // follows it; a Reset fires no OnStart.
    if (row.fill != Fill::Reset)
        expected.push_back("OnStart");
    expected.insert(expected.end(), {"source Stopped", "OnStop"});
    if (closing)
        expected.insert(expected.end(), {"source Closed", "OnClose"});
    // Entries before the request, such as OnPause or the first Ready, differ from row to row and
    // are left out of the comparison.
    const auto asked = std::find(log.begin(), log.end(), "asked");
    ASSERT_NE(asked, log.end());
    EXPECT_EQ(Log(asked, log.end()), expected);
    EXPECT_EQ(count("OnError"), 0);
    // Nothing was loaded or played after the ask.
    EXPECT_EQ(source->loads, loadsAtAsk);
    EXPECT_EQ(out->State(), closing ? wosClosed : wosOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveOutAskedWhileFilling, ::testing::ValuesIn(askWhileFillingCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(WaveOutTest, ACloseAskedFromOnStartRunsOnceStartHasReturned) {
    build(pcmFormat(8000, 1, 8), 4000, 400);
    out->OnStart = [this](MMWaveOut& sender) {
        log.push_back("OnStart");
        sender.Close();
        log.push_back("Close returned");
    };
    out->Start();
    // Written right after Start, so its place in the log proves that the close was not carried out
    // inside Start.
    log.push_back("Start returned");
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    pumpFor(60);
    const auto started = std::find(log.begin(), log.end(), "OnStart");
    ASSERT_NE(started, log.end());
    EXPECT_EQ(Log(started, log.end()), (Log{"OnStart", "Close returned", "Start returned", "source Stopped",
                                            "OnStop", "source Closed", "OnClose"}));
    EXPECT_EQ(out->State(), wosClosed);
}

TEST_F(WaveOutTest, BuffersThatFinishWhileOnStartRunsTheEventLoopAreRefilledAfterIt) {
    build(pcmFormat(8000, 1, 8), 1000, 200);
    out->setNumBuffers(2);
    out->setTimeFormat(tfSample);
    out->OnStart = [this](MMWaveOut& sender) {
        // With 8-bit mono one sample is one byte, so position 400 means that both 200-byte buffers
        // of the ring have been played. The pump runs the event loop from within the handler.
        log.push_back("OnStart");
        // Until the device has played both queued buffers and run dry.
        pumpUntil([&] { return sender.Position() >= 400; });
        // Leaves time for the notices of the finished buffers to arrive while OnStart is still
        // running.
        pumpFor(20);
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    // The three remaining buffers can only have been loaded after the device had run dry, so the
    // full count shows that play went on from there.
    EXPECT_EQ(bytesAtStop, 1000);
    const auto started = std::find(log.begin(), log.end(), "OnStart");
    ASSERT_NE(started, log.end());
    EXPECT_EQ(Log(started, log.end()), (Log{"OnStart", "Ready 0 200", "Ready 200 200", "Ready 400 200",
                                            "Ready 600 200", "Ready 800 200", "source Stopped", "OnStop"}));
}

struct QueuedCall {
    const char* name;
    std::function<void(MMWaveOut&)> call;
};

void PrintTo(const QueuedCall& c, std::ostream* os) {
    *os << c.name;
}

class WaveOutCallQueuedFromOnStop : public WaveOutTest, public ::testing::WithParamInterface<QueuedCall> {};

// The auditioning window's stop handler closes the output; a command queued just before runs while
// the close waits for the device.
TEST_P(WaveOutCallQueuedFromOnStop, IsIgnoredWhileTheCloseThatFollowsWaits) {
    build(pcmFormat(8000, 1, 8), 1200, 400);
    out->OnStop = [this](MMWaveOut& sender) {
        log.push_back("OnStop");
        ++stops;
        // Queued before Close is called, so it runs as soon as Close lets the event loop turn. The
        // expected log places it between OnStop and "source Closed", which is while Close is still
        // waiting.
        QTimer::singleShot(0, &sender, [this, &sender] {
            log.push_back("queued call");
            try {
                GetParam().call(sender);
            } catch (const EMMWaveOutError& error) {
                log.push_back(std::string("raised ") + error.what());
            }
            log.push_back("queued call returned");
        });
        sender.Close();
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    pumpFor(60);
    const auto stopped = std::find(log.begin(), log.end(), "OnStop");
    ASSERT_NE(stopped, log.end());
    EXPECT_EQ(Log(stopped, log.end()),
              (Log{"OnStop", "queued call", "queued call returned", "source Closed", "OnClose"}));
    EXPECT_EQ(out->State(), wosClosed);
}

INSTANTIATE_TEST_SUITE_P(Calls, WaveOutCallQueuedFromOnStop,
                         ::testing::Values(QueuedCall{"Start", [](MMWaveOut& o) { o.Start(); }},
                                           QueuedCall{"Pause", [](MMWaveOut& o) { o.Pause(); }},
                                           QueuedCall{"Restart", [](MMWaveOut& o) { o.Restart(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The auditioning window's move to the next file: the stop handler closes the output, and the close
// handler loads the next file into the source and starts again.
TEST_F(WaveOutTest, CloseFromOnStopThenStartFromOnClosePlaysTheNextFileWhole) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string firstPath = folder.filePath("first.wav").toStdString();
    const std::string secondPath = folder.filePath("second.wav").toStdString();
    chooseSoundDevice("file:" + firstPath);
    build(pcmFormat(8000, 1, 8), 1200, 400);
    closeAtStop();
    // A copy, because the close handler overwrites source->data before the first file is checked.
    const std::vector<uint8_t> firstData = source->data;
    const std::vector<uint8_t> secondData = patternBytes(1500, 99);
    out->OnClose = [&](MMWaveOut& sender) {
        log.push_back("OnClose");
        // The second close ends the sequence; without this return the files would follow each
        // other forever.
        if (++closes > 1)
            return;
        // The device, the data and the format all have to be in place before Start, which opens
        // the device again.
        chooseSoundDevice("file:" + secondPath);
        source->data = secondData;
        const WaveFormatEx next = pcmFormat(11025, 2, 16);
        source->SetPWaveFormat(&next);
        sender.Start();
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes == 2; }));
    pumpFor(30);
    Log events;
    // Keeps the output's own events and drops the Ready and source entries, because only the order
    // of the two runs matters here.
    std::copy_if(log.begin(), log.end(), std::back_inserter(events),
                 [](const std::string& entry) { return entry.starts_with("On"); });
    EXPECT_EQ(events,
              (Log{"OnOpen", "OnStart", "OnStop", "OnClose", "OnOpen", "OnStart", "OnStop", "OnClose"}));
    EXPECT_EQ(bytesAtStop, 1500);
    EXPECT_EQ(dataOfWrittenWave(firstPath), firstData);
    EXPECT_EQ(dataOfWrittenWave(secondPath), secondData);
    EXPECT_EQ(out->State(), wosClosed);
}

TEST_F(WaveOutTest, StopInTheMiddleHandsEveryBufferBackUnreported) {
    build(pcmFormat(8000, 1, 8), 2400, 200);
    out->Start();
    pumpFor(80);
    // Called outside any event, so it takes effect before it returns; the checks below need no
    // pumping. After 80 ms about three of the twelve 25 ms buffers have been played.
    out->Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(out->State(), wosOpen);
    const std::size_t reported = readyHeaders.size();
    EXPECT_LT(bytesAtStop, 2400);
    // Bytes count as played by whole reported buffers: with three reports the figure is 600,
    // whatever part of the fourth had been heard.
    EXPECT_EQ(bytesAtStop, static_cast<int64_t>(reported) * 200);
    // The buffers handed back by the stop must not be reported late either.
    pumpFor(60);
    EXPECT_EQ(readyHeaders.size(), reported);
    out->Stop();
    EXPECT_EQ(stops, 1);
}

TEST_F(WaveOutTest, PauseHoldsThePositionAndRestartGoesOn) {
    build(pcmFormat(8000, 1, 8), 1600, 200);
    closeAtStop();
    out->setTimeFormat(tfMillisecond);
    const auto started = Clock::now();
    out->Start();
    pumpFor(60);
    out->Pause();
    // State is a set of flags: a paused output is still open and still playing.
    EXPECT_EQ(out->State(), wosOpen | wosPlaying | wosPaused);
    const int64_t pausedAt = out->Position();
    EXPECT_GT(pausedAt, 20);
    pumpFor(100);
    EXPECT_EQ(out->Position(), pausedAt);
    out->Restart();
    EXPECT_EQ(out->State(), wosOpen | wosPlaying);
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    // 200 ms of sound and 100 ms of pause.
    EXPECT_GE(msSince(started), 290);
    EXPECT_EQ(bytesAtStop, 1600);
    EXPECT_EQ(count("OnPause"), 1);
    EXPECT_EQ(count("OnRestart"), 1);
}

struct PositionCase {
    MMTimeFormats timeFormat;
    const char* name;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveOutPosition : public WaveOutTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(WaveOutPosition, FollowsTheDeviceInTheTimeFormat) {
    const WaveFormatEx format = pcmFormat(22050, 2, 16);
    build(format, 22050, 2048);
    out->setTimeFormat(GetParam().timeFormat);
    EXPECT_EQ(out->Position(), 0);
    const auto started = Clock::now();
    out->Start();
    pumpFor(100);
    // Holds the position still, so that the two readings below, in different time formats,
    // describe the same moment. The data last 250 ms, so the end is not reached before this.
    out->Pause();
    const long elapsedMs = msSince(started);
    const int64_t position = out->Position();
    out->setTimeFormat(tfSample);
    const int64_t samples = out->Position();
    EXPECT_GT(samples, 0);
    // The device runs from the first buffer on; the open wait comes before it.
    EXPECT_LE(samples * 1000 / 22050, elapsedMs + 5);
    // A lower bound well under the 100 ms pumped, leaving room for the opening and a slow start.
    EXPECT_GE(samples * 1000 / 22050, 60);
    switch (GetParam().timeFormat) {
    case tfMillisecond:
        // Adding half the rate rounds to the nearest millisecond. For 2000 samples this gives 91,
        // where plain division would give 90.
        EXPECT_EQ(position, (samples * 1000 + 11025) / 22050);
        break;
    case tfByte:
        // One sample covers both channels: two channels of two bytes make 4 bytes.
        EXPECT_EQ(position, samples * 4);
        break;
    case tfSample:
        EXPECT_EQ(position, samples);
        break;
    }
    out->Close();
    EXPECT_EQ(out->Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(TimeFormats, WaveOutPosition,
                         ::testing::Values(PositionCase{tfMillisecond, "Milliseconds"},
                                           PositionCase{tfByte, "Bytes"}, PositionCase{tfSample, "Samples"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveOutTest, PositionIsZeroWithoutAFormat) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    source->SetPWaveFormat(nullptr);
    EXPECT_EQ(out->PWaveFormat(), nullptr);
    EXPECT_EQ(out->Position(), 0);
}

TEST_F(WaveOutTest, LoopingPlaysLoopCountPlusOnePassesAndThePositionRestarts) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    closeAtStop();
    out->setLooping(true);
    out->setLoopCount(1);
    out->setTimeFormat(tfSample);
    int64_t beforeWrap = -1;
    int64_t afterWrap = -1;
    out->OnBufferReady = [&](MMDSPComponent&, WaveHdr* header) {
        // The fourth buffer ends the first pass of 800 samples. The position read at its event
        // still counts in the old pass, hence the 700 expected below.
        if (asMMWaveHdr(header)->wrapped != 0)
            beforeWrap = out->Position();
    };
    out->OnLooping = [&](MMWaveOut& sender) {
        log.push_back("OnLooping");
        // OnLooping comes after that buffer's own event, and by then the position counts from the
        // start of the new pass. The limit of 100 samples is 12.5 ms.
        afterWrap = sender.Position();
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    EXPECT_EQ(count("OnLooping"), 1);
    EXPECT_EQ(bytesAtStop, 1600);
    EXPECT_GE(beforeWrap, 700);
    EXPECT_GE(afterWrap, 0);
    EXPECT_LT(afterWrap, 100);
}

TEST_F(WaveOutTest, EndlessLoopingGoesOnUntilStopped) {
    build(pcmFormat(8000, 1, 8), 400, 200);
    out->setLooping(true);
    out->OnLooping = [&](MMWaveOut& sender) {
        log.push_back("OnLooping");
        // The entry has just been added, so this is true in the third call. Three passes of 400
        // bytes give the 1200 expected as a minimum; more may have been played by the time the
        // stop takes effect.
        if (count("OnLooping") == 3)
            sender.Stop();
    };
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    EXPECT_EQ(count("OnLooping"), 3);
    EXPECT_GE(bytesAtStop, 1200);
}

TEST_F(WaveOutTest, PauseOnAClosedOutputOpensItAndStartWaitsForRestart) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    out->setTimeFormat(tfSample);
    out->Pause();
    EXPECT_EQ(out->State(), wosOpen | wosPaused);
    EXPECT_EQ(log, (Log{"source Opened 200", "OnOpen", "OnPause"}));
    // Loads the ring and sets the playing flag, but the pause stays in force: after 50 ms nothing
    // has been played or reported.
    out->Start();
    EXPECT_EQ(out->State(), wosOpen | wosPlaying | wosPaused);
    pumpFor(50);
    EXPECT_EQ(out->Position(), 0);
    EXPECT_TRUE(readyHeaders.empty());
    out->Restart();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    EXPECT_EQ(bytesAtStop, 800);
}

TEST_F(WaveOutTest, RepeatedOrOutOfOrderCallsDoNothing) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    // Closed output first: none of the three calls may open it or fire an event. The same is then
    // tried on an open output that is not playing.
    out->Close();
    out->Stop();
    out->Restart();
    EXPECT_TRUE(log.empty());
    out->Open();
    out->Stop();
    out->Restart();
    EXPECT_EQ(log, (Log{"source Opened 200", "OnOpen"}));
    out->Start();
    out->Start();
    // Nothing is paused here, so there is nothing to restart and OnRestart must not fire.
    out->Restart();
    EXPECT_EQ(count("OnStart"), 1);
    EXPECT_EQ(count("source Started"), 1);
    EXPECT_EQ(count("OnRestart"), 0);
    out->Close();
    EXPECT_EQ(count("OnClose"), 1);
}

TEST_F(WaveOutTest, ANewFormatWhilePlayingClosesTheDevice) {
    build(pcmFormat(8000, 1, 8), 1600, 200);
    out->Start();
    pumpFor(40);
    const WaveFormatEx other = pcmFormat(11025, 2, 16);
    // The whole stop and close happen inside this call, as the counters are read without pumping.
    // The new format is in place afterwards.
    source->SetPWaveFormat(&other);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(out->State(), wosClosed);
    ASSERT_NE(out->PWaveFormat(), nullptr);
    EXPECT_EQ(out->PWaveFormat()->nSamplesPerSec, 11025u);
}

TEST_F(WaveOutTest, ResetRefillsFromTheSourceAndThePositionStartsAgain) {
    build(pcmFormat(8000, 1, 8), 2400, 200);
    out->setTimeFormat(tfSample);
    out->Start();
    pumpFor(100);
    const int64_t before = out->Position();
    out->Reset();
    const int64_t after = out->Position();
    EXPECT_GT(before, after);
    // 40 samples are 5 ms, the time allowed between the reset and the reading. Before it about 800
    // samples had been played.
    EXPECT_LT(after, 40);
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    EXPECT_EQ(source->position, 2400u);
}

TEST_F(WaveOutTest, ThreadModePlaysLikeWindowMode) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    closeAtStop();
    // Has to come before Start, since the mode cannot be changed on an open device.
    out->setCallBackMode(cmThread);
    EXPECT_EQ(out->CallBackMode(), cmThread);
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    EXPECT_EQ(bytesAtStop, 800);
}

TEST_F(WaveOutTest, CallbackModeIsRefusedWithAMessage) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    std::vector<std::string> shown;
    setChainDisplay(
        {[&](const std::string& caption, const std::string& text) { shown.push_back(caption + "|" + text); },
         {},
         {}});
    out->setCallBackMode(cmCallback);
    // The display functions hold references to locals of this test, so they are taken out before
    // the test can end.
    setChainDisplay({});
    EXPECT_EQ(out->CallBackMode(), cmWindow);
    EXPECT_EQ(shown, (std::vector<std::string>{"TMMWaveOut|\"CallBacks\" are called at interrupt time !\n\r"
                                               "This is currently only supported under Windows 95"}));
}

TEST_F(WaveOutTest, BigRingsShowTheBusyCursorWhileFilling) {
    build(pcmFormat(44100, 2, 16), 4000, 20000);
    // Six buffers of 20000 bytes make a ring of 120000 bytes. The source has just 4000 bytes, so
    // the cursor does not depend on the amount of data.
    out->setNumBuffers(6);
    std::vector<bool> cursor;
    setChainDisplay({{}, {}, [&](bool busy) { cursor.push_back(busy); }});
    out->Start();
    // The ring is filled within Start, so the cursor has been switched on and off again by now.
    setChainDisplay({});
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    out->Close();
}

TEST_F(WaveOutTest, PropertyLimits) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    EXPECT_EQ(out->NumBuffers(), 10);
    // Values too small for a ring are ignored and leave the default of 10, while too large a value
    // is cut to the limit of 500.
    out->setNumBuffers(1);
    out->setNumBuffers(0);
    out->setNumBuffers(-3);
    EXPECT_EQ(out->NumBuffers(), 10);
    out->setNumBuffers(1000);
    EXPECT_EQ(out->NumBuffers(), 500);
    // Unlike the number of buffers, a size that is too small is raised to the minimum of 32
    // instead of being ignored.
    out->setBufferSize(10);
    EXPECT_EQ(out->BufferSize(), 32);
    EXPECT_EQ(out->TimeFormat(), tfByte);
    EXPECT_TRUE(out->ShowHourGlass());
    EXPECT_EQ(out->DeviceID(), 0);
    EXPECT_EQ(out->ProductName(), "Null sound device");
    out->setDeviceID(MapperId);
    EXPECT_EQ(out->DeviceID(), MapperId);
    // A number without a device is not refused here; it is stored as badDeviceId, and the
    // exception comes when the output is opened.
    out->setDeviceID(5);
    EXPECT_EQ(out->DeviceID(), badDeviceId);
    EXPECT_EQ(out->ProductName(), "No wave audio playing device found");
    out->setDeviceID(-7);
    EXPECT_EQ(out->DeviceID(), badDeviceId);
}

struct OpenWrite {
    const char* name;
    std::function<void(MMWaveOut&)> write;
    std::function<bool(MMWaveOut&)> unchanged;
};

void PrintTo(const OpenWrite& c, std::ostream* os) {
    *os << c.name;
}

class WaveOutWriteWhileOpen : public WaveOutTest, public ::testing::WithParamInterface<OpenWrite> {};

TEST_P(WaveOutWriteWhileOpen, FiresOnErrorRaisesAndKeepsTheValue) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    out->Open();
    // Drops the entries from opening, so that what follows holds just the results of the write.
    log.clear();
    try {
        GetParam().write(*out);
        FAIL() << "no exception";
    } catch (const EMMWaveOutError& error) {
        EXPECT_STREQ(error.what(), "Change to property while device was open");
    }
    EXPECT_EQ(log, (Log{"OnError"}));
    EXPECT_TRUE(GetParam().unchanged(*out));
    // Writing the value already in force is no change and raises nothing, even while the device is
    // open.
    out->setBufferSize(200);
    EXPECT_EQ(log, (Log{"OnError"}));
    out->Close();
}

// Each row writes a value different from the one in force, because an equal value would not raise.
// The second function compares with the defaults, or with the 200 set by build.
INSTANTIATE_TEST_SUITE_P(
    Properties, WaveOutWriteWhileOpen,
    ::testing::Values(OpenWrite{"DeviceID", [](MMWaveOut& o) { o.setDeviceID(MapperId); },
                                [](MMWaveOut& o) { return o.DeviceID() == 0; }},
                      OpenWrite{"BufferSize", [](MMWaveOut& o) { o.setBufferSize(4096); },
                                [](MMWaveOut& o) { return o.BufferSize() == 200; }},
                      OpenWrite{"NumBuffers", [](MMWaveOut& o) { o.setNumBuffers(20); },
                                [](MMWaveOut& o) { return o.NumBuffers() == 10; }},
                      OpenWrite{"CallBackMode", [](MMWaveOut& o) { o.setCallBackMode(cmThread); },
                                [](MMWaveOut& o) { return o.CallBackMode() == cmWindow; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* device;
    // 0 a plain format, 1 a format no device plays, 2 no format, 3 a device number that does not exist
    int setup;
    bool viaStart;
    const char* message;
    // How often OnError fires on the way out; a failure can pass through more than one level that
    // reports it.
    int errors;
    int closes;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveOutErrors : public WaveOutTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WaveOutErrors, RaiseTheTextAfterTheirEvents) {
    const ErrorCase& row = GetParam();
    chooseSoundDevice(row.device);
    WaveFormatEx format = pcmFormat(8000, 1, 8);
    if (row.setup == 1) {
        // Block size and byte rate are changed to match, 2 bytes a block and 16000 a second, so
        // that the bit depth is the one unusual thing about the format.
        format.wBitsPerSample = 12;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = 16000;
    }
    build(format, 800, 200);
    // Done after build, which sets a format of its own.
    if (row.setup == 2)
        source->SetPWaveFormat(nullptr);
    if (row.setup == 3)
        out->setDeviceID(5);
    try {
        if (row.viaStart)
            out->Start();
        else
            out->Open();
        FAIL() << "no exception";
    } catch (const EMMWaveOutError& error) {
        EXPECT_EQ(std::string(error.what()), row.message);
    }
    EXPECT_EQ(count("OnError"), row.errors);
    EXPECT_EQ(closes, row.closes);
    EXPECT_EQ(out->State(), wosClosed);
}

// Going through Start adds one OnError to what Open gives for the same fault: 3 against 2, or 2
// against 1. OnClose fires only when the device refuses the format. The doubled apostrophe and the
// \n\r order are part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveOutErrors,
    ::testing::Values(
        ErrorCase{"FormatRefusedOnOpen", "null", 1, false,
                  "WaveOutOpen:\n\rThe actual device can''t play this format", 2, 1},
        ErrorCase{"FormatRefusedOnStart", "null", 1, true,
                  "WaveOutOpen:\n\rThe actual device can''t play this format", 3, 1},
        ErrorCase{"NoFormat", "null", 2, false, "WaveOutOpen:\n\rInvalid wave format", 1, 0},
        ErrorCase{"InvalidDeviceOnOpen", "null", 3, false, "Invalid DeviceID", 1, 0},
        ErrorCase{"InvalidDeviceOnStart", "null", 3, true, "Invalid DeviceID", 2, 0},
        ErrorCase{"NoDeviceOnOpen", "none", 0, false, "No wave audio playing device found", 1, 0},
        ErrorCase{"NoDeviceOnStart", "none", 0, true, "No wave audio playing device found", 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveOutTest, WithoutADeviceTheMapperStaysAndOtherNumbersAreInvalid) {
    chooseSoundDevice("none");
    build(pcmFormat(8000, 1, 8), 800, 200);
    EXPECT_EQ(out->DeviceID(), badDeviceId);
    // The mapper is accepted without looking for a device, so its number stays even though no
    // device is present.
    out->setDeviceID(MapperId);
    EXPECT_EQ(out->DeviceID(), MapperId);
    EXPECT_EQ(out->ProductName(), "No wave audio playing device found");
}

TEST_F(WaveOutTest, AnEmptySourceFailsStartAfterStoppingAndClosing) {
    build(pcmFormat(8000, 1, 8), 0, 200);
    try {
        out->Start();
        FAIL() << "no exception";
    } catch (const EMMWaveOutError& error) {
        EXPECT_STREQ(error.what(), "WaveOutStart:\n\rUnable to start device");
    }
    // The first load comes back empty, so OnStart never fires. The source hears Stopped twice and
    // OnError fires twice, but OnStop and OnClose come once each. A change in the clean-up order
    // shows up here first.
    EXPECT_EQ(log, (Log{"source Opened 200", "OnOpen", "source Started", "source Stopped", "OnError",
                        "source Stopped", "OnStop", "source Closed", "OnClose", "OnError"}));
    EXPECT_EQ(out->State(), wosClosed);
}

TEST_F(WaveOutTest, CloseNeverRaisesAndStillEndsWhenTheDeviceFailsToFinish) {
    // The file device's writes reach the disk at close, where /dev/full refuses them.
    chooseSoundDevice("file:/dev/full");
    build(pcmFormat(8000, 1, 8), 800, 200);
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return stops > 0; }));
    // The failure surfaces in this call, is reported through OnError and must not reach the
    // caller; the close still runs to its end.
    EXPECT_NO_THROW(out->Close());
    EXPECT_EQ(count("OnError"), 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(out->State(), wosClosed);
}

TEST_F(WaveOutTest, AFailingBufferDoneReportsAtEachLevelClosesAndShowsTheError) {
    build(pcmFormat(8000, 1, 8), 800, 200);
    // The 800 bytes fill four buffers and the empty load is the fifth. With two buffers in the
    // ring that load falls into a refill during play; with the default of ten it would already
    // happen inside Start.
    out->setNumBuffers(2);
    source->promisesTooMuch = true;
    std::vector<std::string> shown;
    setChainDisplay({{}, [&](const std::string& text) { shown.push_back(text); }, {}});
    out->Start();
    // The result is kept so that the display can be put back first: a failing ASSERT leaves the
    // test at once, while the display still refers to the local vector.
    const bool closed = pumpUntil([&] { return closes > 0; });
    setChainDisplay({});
    ASSERT_TRUE(closed);
    // The failure arises in the event loop, where no caller could catch an exception, so the text
    // goes to the display.
    EXPECT_EQ(shown, (std::vector<std::string>{"Error filling wave buffer"}));
    const auto firstError = std::find(log.begin(), log.end(), "OnError");
    ASSERT_NE(firstError, log.end());
    EXPECT_EQ(std::vector<std::string>(firstError, log.end()),
              (Log{"OnError", "OnError", "OnError", "source Stopped", "OnStop", "source Closed", "OnClose"}));
    EXPECT_EQ(out->State(), wosClosed);
}

class WaveOutFileDevice : public WaveOutTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(WaveOutFileDevice, WritesExactlyTheSourceDataLoopsIncluded) {
    const PlayCase& row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("played.wav").toStdString();
    chooseSoundDevice("file:" + path);
    build(pcmFormat(row.rate, row.channels, row.bits), row.dataBytes, row.bufferBytes);
    closeAtStop();
    // Looping stays off for a count of 0, since looping with that count would go on without end.
    if (row.loopCount > 0) {
        out->setLooping(true);
        out->setLoopCount(row.loopCount);
    }
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    std::vector<uint8_t> expected;
    // The comparison includes loopCount, as the data play once more than they are repeated.
    for (int pass = 0; pass <= row.loopCount; ++pass)
        expected.insert(expected.end(), source->data.begin(), source->data.end());
    EXPECT_EQ(bytesAtStop, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(dataOfWrittenWave(path), expected);
    EXPECT_EQ(count("OnLooping"), row.loopCount);
}

// The buffer sizes 1001 and 1027 are not whole blocks of 4 and 2 bytes, so a block can straddle
// two loads and must still come out intact. The data lengths are whole blocks in each row. With
// 1103 bytes and two loops the file holds 3309 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveOutFileDevice,
    ::testing::Values(PlayCase{22050, 2, 16, 4400, 1001, 0}, PlayCase{22050, 2, 16, 4400, 1024, 0},
                      PlayCase{22050, 1, 16, 3002, 1027, 0}, PlayCase{11025, 1, 8, 1103, 256, 0},
                      PlayCase{11025, 1, 8, 1103, 257, 2}, PlayCase{22050, 2, 16, 2000, 1000, 1}),
    named_cases::PrintedName());

TEST_F(WaveOutTest, APartialLastBlockPlaysAsABlockOfSilence) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("played.wav").toStdString();
    chooseSoundDevice("file:" + path);
    // 1603 bytes are 400 blocks of 4 bytes and 3 bytes over. Those 3 are not played; a block of 4
    // zero bytes, silence in 16-bit sound, stands in their place, which makes the 1604 bytes
    // counted below.
    build(pcmFormat(8000, 2, 16), 1603, 400);
    closeAtStop();
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closes > 0; }));
    std::vector<uint8_t> expected(source->data.begin(), source->data.begin() + 1600);
    expected.insert(expected.end(), 4, 0);
    EXPECT_EQ(dataOfWrittenWave(path), expected);
    EXPECT_EQ(bytesAtStop, 1604);
}

// What a sound card would be given: ALSA's default PCM, defined by a test-local configuration as
// ALSA's file plugin in front of its null plugin, records every byte that reaches it.
TEST_F(WaveOutTest, ThroughAlsaEveryByteReachesTheDefaultPcm) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string heardPath = folder.filePath("heard.raw").toStdString();
    const std::string configPath = folder.filePath("alsa.conf").toStdString();
    // The temporary stream closes at the end of the statement, so the configuration is on disk
    // before ALSA is pointed to it. The exclamation mark replaces an existing default instead of
    // merging with it.
    std::ofstream(configPath) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
                              << heardPath << "\"\n  format \"raw\"\n}\n";
    // Kept apart from the value, because a variable that is set but empty has to be restored
    // differently from one that was not set.
    const bool hadConfig = qEnvironmentVariableIsSet("ALSA_CONFIG_PATH");
    const QByteArray oldConfig = qgetenv("ALSA_CONFIG_PATH");
    qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString(configPath));
    chooseSoundDevice("alsa");
    // Each pass of 17640 bytes takes 100 ms and three buffers of 6144, 6144 and 5352 bytes, so the
    // wrap falls after a short buffer.
    build(pcmFormat(44100, 2, 16), 17640, 6144);
    closeAtStop();
    out->setLooping(true);
    out->setLoopCount(1);
    out->Start();
    // Stored instead of asserted, so that the environment is restored for the tests that follow
    // even when this one times out.
    const bool closed = pumpUntil([&] { return closes > 0; });
    if (hadConfig)
        qputenv("ALSA_CONFIG_PATH", oldConfig);
    else
        qunsetenv("ALSA_CONFIG_PATH");
    ASSERT_TRUE(closed);
    EXPECT_EQ(count("OnError"), 0);
    EXPECT_EQ(count("OnLooping"), 1);
    std::vector<uint8_t> expected = source->data;
    expected.insert(expected.end(), source->data.begin(), source->data.end());
    EXPECT_EQ(bytesAtStop, static_cast<int64_t>(expected.size()));
    // The raw format has no header, so the file can be compared with the two passes byte for byte.
    EXPECT_EQ(readFile(heardPath), expected);
}

} // namespace
} // namespace cantrevo::test

// The file player: loading, formats down the chain, filling buffers from the wave with and without
// looping, silence, positions at start, closing, and playing through the wave output on the null
// and file devices. Every WAVE file is written by the test.
#include "../named_cases.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "playback_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace cantrevo::test {
namespace {

using Log = std::vector<std::string>;

// A playback buffer as the wave output hands it to its source.
class TestBuffer {
public:
    // One block holds the header and the sample bytes behind it. The header is built in place, so
    // block_ must be declared before header_ and must not be resized later.
    explicit TestBuffer(uint32_t capacity) : capacity_(capacity), block_(sizeof(MMWaveHdr) + capacity) {
        header_ = new (block_.data()) MMWaveHdr;
        header_->wh.lpData = header_->data();
    }
    // Placement new needs this explicit destructor call; the vector frees only the raw bytes.
    ~TestBuffer() { header_->~MMWaveHdr(); }
    // A copy would keep header_ and lpData pointing into the other object's block.
    TestBuffer(const TestBuffer&) = delete;
    TestBuffer& operator=(const TestBuffer&) = delete;

    // Loads it from source; the words are set the way the output sets them.
    bool load(MMDSPComponent& source, bool looping = false, int32_t loopCount = 0) {
        header_->wh.dwBufferLength = capacity_;
        // Cleared before each load, so that a source which writes nothing is seen to give nothing
        // rather than the previous count.
        header_->wh.dwBytesRecorded = 0;
        header_->looping = looping ? -1 : 0;
        if (looping) {
            header_->loopCount = loopCount;
            header_->loopsLeft = loopsLeft;
            header_->wrapped = 0;
        }
        bool more = false;
        // When looping, the source may change loopsLeft in the header. The value is carried over
        // to the next load, as the passes of one playback span many buffers.
        source.BufferLoad(&header_->wh, more);
        if (looping)
            loopsLeft = header_->loopsLeft;
        return more;
    }

    uint32_t recorded() const { return header_->wh.dwBytesRecorded; }
    // Nonzero after a looping load that finished a pass over the wave. It is reset only by looping
    // loads.
    int32_t wrapped() const { return header_->wrapped; }
    std::vector<uint8_t> bytes() const { return {header_->data(), header_->data() + recorded()}; }

    // Loops still to go. A test sets it before the first looping load; after that load() keeps it
    // up to date.
    int32_t loopsLeft = 0;

private:
    uint32_t capacity_;
    std::vector<uint8_t> block_;
    MMWaveHdr* header_;
};

// A chain component behind the player that notes the formats it is given.
class FormatProbe : public MMDSPComponent {
public:
    FormatProbe() { publishLinks(); }
    // Refuses real formats only; a null format, which takes the format away, still passes.
    bool refuse = false;

protected:
    void ChangePWaveFormat(const WaveFormatEx* format) override {
        // Throws before the base class is reached, so the component keeps the format it had.
        if (refuse && format)
            throw std::runtime_error("format refused");
        MMDSPComponent::ChangePWaveFormat(format);
    }
};

// Gives each test its own temporary folder and the null device, so that no sound hardware is
// needed.
class WaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a folder to write to.
        ASSERT_TRUE(folder.isValid());
        chooseSoundDevice("null");
    }

    std::string writeFile(const std::string& name, const WaveFormatEx& format, std::size_t bytes,
                          uint8_t seed = 1) {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        // Remembers the data of the latest file only; a second call replaces what the tests
        // compare against.
        written = patternBytes(bytes, seed);
        EXPECT_TRUE(writeWave(path, format, written));
        return path;
    }

    QTemporaryDir folder;
    std::vector<uint8_t> written;
    Log log;
};

// Without a wave the player uses the 8-bit silence, 128, but a load gives no bytes at all and
// reports that nothing more will come.
TEST_F(WaveFileTest, ANewPlayerIsEnabledSilentAndGivesNothing) {
    MMWaveFile player;
    EXPECT_TRUE(player.Enabled());
    EXPECT_EQ(player.SilenceByte(), 128);
    EXPECT_TRUE(player.Wave().IsEmpty());
    TestBuffer buffer(256);
    EXPECT_FALSE(buffer.load(player));
    EXPECT_EQ(buffer.recorded(), 0u);
}

// 8-bit samples are unsigned and rest at 128, 16-bit samples are signed and rest at 0.
struct SilenceCase {
    uint16_t bits;
    uint8_t silence;
};

void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.bits << " bits";
}

class WaveFileSilence : public WaveFileTest, public ::testing::WithParamInterface<SilenceCase> {};

// Silence fills whole buffers and promises more, first because the player is open but not started,
// then because it is disabled. The position stays at 0 all the while, so the first audible load
// begins with byte 0 of the data.
TEST_P(WaveFileSilence, LoadingSetsTheSilenceAndFillsWithItUntilStarted) {
    MMWaveFile player;
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, GetParam().bits), 1000));
    EXPECT_EQ(player.SilenceByte(), GetParam().silence);
    player.Opened();
    TestBuffer buffer(300);
    EXPECT_TRUE(buffer.load(player));
    EXPECT_EQ(buffer.bytes(), std::vector<uint8_t>(300, GetParam().silence));
    EXPECT_EQ(player.Wave().Position(), 0);
    player.Started();
    player.setEnabled(false);
    EXPECT_TRUE(buffer.load(player));
    EXPECT_EQ(buffer.bytes(), std::vector<uint8_t>(300, GetParam().silence));
    EXPECT_EQ(player.Wave().Position(), 0);
    player.setEnabled(true);
    EXPECT_TRUE(buffer.load(player));
    EXPECT_EQ(buffer.bytes(), std::vector<uint8_t>(written.begin(), written.begin() + 300));
}

INSTANTIATE_TEST_SUITE_P(Bits, WaveFileSilence, ::testing::Values(SilenceCase{8, 128}, SilenceCase{16, 0}),
                         named_cases::PrintedName());

// The consumer already has the new format when OnChanged fires, which is why the handler logs
// 22050 and not 0.
TEST_F(WaveFileTest, LoadingHandsPrivateCopiesOfTheFormatDownTheChain) {
    MMWaveFile player;
    MMWaveOut out;
    FormatProbe consumer;
    player.setOutput(&out);
    out.setOutput(&consumer);
    player.OnChange = [&](MMCustomWaveFile&) { log.push_back("OnChange"); };
    player.OnChanged = [&](MMCustomWaveFile&) {
        log.push_back("OnChanged " +
                      std::to_string(consumer.PWaveFormat() ? consumer.PWaveFormat()->nSamplesPerSec : 0));
    };
    player.LoadFromFile(writeFile("a.wav", pcmFormat(22050, 2, 16), 400));
    EXPECT_EQ(log, (Log{"OnChange", "OnChanged 22050"}));
    // Two channels of 16 bits make a block of 4 bytes. No component may point at the wave's own
    // record, or loading another file could leave it with a stale pointer.
    for (const MMDSPComponent* component :
         std::initializer_list<const MMDSPComponent*>{&player, &out, &consumer}) {
        ASSERT_NE(component->PWaveFormat(), nullptr);
        EXPECT_EQ(component->PWaveFormat()->nBlockAlign, 4);
        EXPECT_NE(component->PWaveFormat(), player.Wave().PWaveFormat());
    }
    EXPECT_NE(out.PWaveFormat(), consumer.PWaveFormat());
}

// Clearing takes the format away from the whole chain and sets the silence to 0, unlike a missing
// file that need not exist, which leaves the consumer's format in place.
TEST_F(WaveFileTest, ClearingAWaveThatMustExistPassesNoFormatOn) {
    MMWaveFile player;
    FormatProbe consumer;
    player.setOutput(&consumer);
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 400));
    ASSERT_NE(consumer.PWaveFormat(), nullptr);
    player.Wave().Clear();
    EXPECT_EQ(consumer.PWaveFormat(), nullptr);
    EXPECT_EQ(player.SilenceByte(), 0);
}

TEST_F(WaveFileTest, AMissingFileThatNeedNotExistKeepsTheChainFormat) {
    MMWaveFile player;
    FormatProbe consumer;
    player.setOutput(&consumer);
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 400));
    // With this switched off, loading a path that has no file does not throw.
    player.Wave().setFileMustExist(false);
    player.LoadFromFile(folder.filePath("missing.wav").toStdString());
    ASSERT_NE(consumer.PWaveFormat(), nullptr);
    EXPECT_EQ(consumer.PWaveFormat()->nSamplesPerSec, 8000u);
}

// A refusal does not undo the load: the player holds the new file and its format while the
// consumer has none. Whoever catches the exception must expect that state.
TEST_F(WaveFileTest, AFormatRefusedDownTheChainComesOutOfTheLoadAfterOnChanged) {
    MMWaveFile player;
    FormatProbe consumer;
    player.setOutput(&consumer);
    consumer.refuse = true;
    player.OnChanged = [&](MMCustomWaveFile&) { log.push_back("OnChanged"); };
    const std::string path = writeFile("a.wav", pcmFormat(8000, 1, 8), 400);
    EXPECT_THROW(player.LoadFromFile(path), std::runtime_error);
    EXPECT_EQ(log, (Log{"OnChanged"}));
    EXPECT_EQ(player.Wave().FileName(), path);
    EXPECT_NE(player.PWaveFormat(), nullptr);
    EXPECT_EQ(consumer.PWaveFormat(), nullptr);
}

// Here the error arises before anything is replaced, so the old file name and format both survive.
TEST_F(WaveFileTest, ALoadErrorLeavesThePlayerAsItWas) {
    MMWaveFile player;
    const std::string path = writeFile("a.wav", pcmFormat(8000, 1, 8), 400);
    player.LoadFromFile(path);
    EXPECT_THROW(player.LoadFromFile(folder.filePath("missing.wav").toStdString()), EMMWaveError);
    EXPECT_EQ(player.Wave().FileName(), path);
    EXPECT_EQ(player.PWaveFormat()->nSamplesPerSec, 8000u);
}

// One row of expectations: sizes and more hold one entry per load, loopings the number of
// OnLooping events. With looping set, a loopCount of 0 means endless.
struct LoadCase {
    const char* name;
    bool looping;
    int32_t loopCount;
    int loads;
    std::vector<uint32_t> sizes;
    std::vector<bool> more;
    int loopings;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveFileLoads : public WaveFileTest, public ::testing::WithParamInterface<LoadCase> {};

// 10000 data bytes in 4096-byte buffers.
TEST_P(WaveFileLoads, FillBuffersPassByPass) {
    const LoadCase& row = GetParam();
    MMWaveFile player;
    player.LoadFromFile(writeFile("a.wav", pcmFormat(11025, 1, 8), 10000));
    int loopings = 0;
    player.OnLooping = [&](MMCustomWaveFile&) { ++loopings; };
    player.Opened();
    player.Started();
    TestBuffer buffer(4096);
    // Primes the countdown that the loads then carry from buffer to buffer.
    buffer.loopsLeft = row.loopCount;
    std::vector<uint32_t> sizes;
    std::vector<bool> more;
    std::size_t offset = 0;
    for (int i = 0; i < row.loads; ++i) {
        more.push_back(buffer.load(player, row.looping, row.loopCount));
        sizes.push_back(buffer.recorded());
        // offset is where the next bytes should come from within the pass, so a skipped or
        // repeated stretch shows up as a mismatch.
        const std::vector<uint8_t> expected(written.begin() + static_cast<long>(offset),
                                            written.begin() + static_cast<long>(offset + buffer.recorded()));
        EXPECT_EQ(buffer.bytes(), expected) << "load " << i;
        offset += buffer.recorded();
        // A pass may end only at the last data byte; the next load must then begin at the first
        // one again.
        if (buffer.wrapped() != 0) {
            EXPECT_EQ(offset, 10000u) << "load " << i;
            offset = 0;
        }
    }
    EXPECT_EQ(sizes, row.sizes);
    EXPECT_EQ(more, row.more);
    EXPECT_EQ(loopings, row.loopings);
}

// A pass is 4096 + 4096 + 1808 bytes, and the next pass never fills up a short buffer. In LoopOnce
// the sixth load still gives 1808 bytes but reports no more, and the seventh is empty; two passes
// make one OnLooping.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveFileLoads,
    ::testing::Values(LoadCase{"Once", false, 0, 4, {4096, 4096, 1808, 0}, {true, true, false, false}, 0},
                      LoadCase{"Endless",
                               true,
                               0,
                               9,
                               {4096, 4096, 1808, 4096, 4096, 1808, 4096, 4096, 1808},
                               {true, true, true, true, true, true, true, true, true},
                               3},
                      LoadCase{"LoopOnce",
                               true,
                               1,
                               7,
                               {4096, 4096, 1808, 4096, 4096, 1808, 0},
                               {true, true, true, true, true, false, false},
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

// Opened() fixes the starting point at 100. Two loads of 200 bytes move the position to 500,
// Stopped() leaves it there, and the next Started() goes back to 100.
TEST_F(WaveFileTest, EveryStartReadsFromWhereTheWaveWasOpened) {
    MMWaveFile player;
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 1000));
    player.Wave().setPosition(100);
    player.Opened();
    player.Started();
    TestBuffer buffer(200);
    buffer.load(player);
    EXPECT_EQ(buffer.bytes(), std::vector<uint8_t>(written.begin() + 100, written.begin() + 300));
    buffer.load(player);
    player.Stopped();
    EXPECT_EQ(player.Wave().Position(), 500);
    player.Started();
    buffer.load(player);
    EXPECT_EQ(buffer.bytes(), std::vector<uint8_t>(written.begin() + 100, written.begin() + 300));
}

// A second Opened() or Closed() in a row fires nothing, and neither does opening an empty wave.
TEST_F(WaveFileTest, OpeningAndClosingFireTheirEventsOnce) {
    MMWaveFile player;
    player.OnOpen = [&](MMCustomWaveFile&) { log.push_back("OnOpen"); };
    player.OnClose = [&](MMCustomWaveFile&) { log.push_back("OnClose"); };
    player.Opened();
    player.Closed();
    EXPECT_TRUE(log.empty()) << "an empty wave is not opened";
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 1000));
    player.Opened();
    player.Opened();
    EXPECT_TRUE(player.Wave().IsOpen());
    player.Closed();
    player.Closed();
    EXPECT_FALSE(player.Wave().IsOpen());
    EXPECT_EQ(log, (Log{"OnOpen", "OnClose"}));
}

// OnClose still fires during destruction, with the wave already closed, so a handler must not
// expect to read from it. The log belongs to the fixture and outlives the player.
TEST_F(WaveFileTest, DestroyingAnOpenPlayerClosesItsWaveFirst) {
    auto player = std::make_unique<MMWaveFile>();
    player->LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 1000));
    player->OnClose = [&](MMCustomWaveFile& sender) {
        log.push_back(std::string("OnClose ") + (sender.Wave().IsOpen() ? "open" : "closed"));
    };
    player->Opened();
    player.reset();
    EXPECT_EQ(log, (Log{"OnClose closed"}));
}

TEST_F(WaveFileTest, SettingAnotherWaveCopiesIt) {
    MMWaveFile player;
    MMWave other;
    const std::string path = writeFile("a.wav", pcmFormat(8000, 1, 8), 1000);
    other.LoadFromFile(path);
    player.setWave(other);
    EXPECT_EQ(player.Wave().FileName(), path);
    EXPECT_NE(&player.Wave(), &other);
    // Assigning the player's own wave must not clear it before it is copied.
    player.setWave(player.Wave());
    EXPECT_EQ(player.Wave().FileName(), path);
}

// The whole chain as the main window builds it: the player feeding the wave output.
class WaveFilePlayback : public WaveFileTest {
protected:
    // The output's OnStop closes it, so a playback that runs out ends with OnClose in the log.
    // Tests that need the output to stay open replace that handler.
    void build() {
        out = std::make_unique<MMWaveOut>();
        player.setOutput(out.get());
        out->OnStop = [this](MMWaveOut& sender) {
            log.push_back("OnStop");
            bytesAtStop = sender.BytesPlayed();
            sender.Close();
        };
        out->OnClose = [this](MMWaveOut&) { log.push_back("OnClose"); };
        out->OnLooping = [this](MMWaveOut&) { log.push_back("OnLooping"); };
        out->OnError = [this](MMWaveOut&) { log.push_back("OnError"); };
        player.OnOpen = [this](MMCustomWaveFile&) { log.push_back("player OnOpen"); };
        player.OnClose = [this](MMCustomWaveFile&) { log.push_back("player OnClose"); };
    }
    // Looks for the output's entry only; the player's is logged as "player OnClose".
    bool closed() const { return std::find(log.begin(), log.end(), "OnClose") != log.end(); }

    // Members are destroyed in reverse order, so the output goes before the player that feeds it.
    // The log lies in the base class and outlives both, which matters to handlers that fire late.
    MMWaveFile player;
    std::unique_ptr<MMWaveOut> out;
    // -1 tells that no stop has been seen yet, unlike a stop after 0 bytes.
    int64_t bytesAtStop = -1;
};

class WaveFileToFileDevice : public WaveFilePlayback, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(WaveFileToFileDevice, WritesTheFileSampleDataExactly) {
    const PlayCase& row = GetParam();
    const std::string heard = folder.filePath("heard.wav").toStdString();
    // Replaces the null device chosen in SetUp and must come before the output is started.
    chooseSoundDevice("file:" + heard);
    build();
    player.LoadFromFile(writeFile("a.wav", pcmFormat(row.rate, row.channels, row.bits), row.dataBytes));
    out->setBufferSize(row.bufferBytes);
    if (row.loopCount > 0) {
        out->setLooping(true);
        out->setLoopCount(row.loopCount);
    }
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    std::vector<uint8_t> expected;
    // The first pass is not counted as a loop: 1102 bytes with a loop count of 2 are heard three
    // times, 3306 bytes in all.
    for (int pass = 0; pass <= row.loopCount; ++pass)
        expected.insert(expected.end(), written.begin(), written.end());
    EXPECT_EQ(dataOfWrittenWave(heard), expected);
    EXPECT_EQ(bytesAtStop, static_cast<int64_t>(expected.size()));
    // These entries come from the output's OnLooping, not the player's.
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnLooping"), row.loopCount);
    EXPECT_EQ(log.front(), "player OnOpen");
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnError"), 0);
}

// The buffer sizes 1027 and 301 are no multiple of the 2-byte frames they carry, and no data size
// is a multiple of its buffer size, so passes end in a partly filled buffer.
INSTANTIATE_TEST_SUITE_P(Cases, WaveFileToFileDevice,
                         ::testing::Values(PlayCase{22050, 2, 16, 8820, 2048, 0},
                                           PlayCase{22050, 1, 16, 4002, 1027, 0},
                                           PlayCase{11025, 1, 8, 1102, 256, 2},
                                           PlayCase{44100, 2, 16, 8820, 6144, 1},
                                           PlayCase{8000, 2, 8, 1602, 301, 1}),
                         named_cases::PrintedName());

TEST_F(WaveFilePlayback, StopAndStartAgainPlaysFromTheBeginning) {
    build();
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 1600));
    out->setBufferSize(200);
    // Leaves the output open, so that the second Start() works on the same opened wave.
    out->OnStop = [this](MMWaveOut& sender) {
        log.push_back("OnStop");
        bytesAtStop = sender.BytesPlayed();
    };
    out->Start();
    // The wave lasts 1600 / 8000 s = 200 ms, so the stop falls well within it.
    pumpFor(60);
    out->Stop();
    EXPECT_GT(player.Wave().Position(), 0);
    out->Start();
    // The first OnStop comes from Stop(), the second from the wave running out.
    ASSERT_TRUE(pumpUntil([&] { return std::count(log.begin(), log.end(), "OnStop") == 2; }));
    // Exactly one full pass: the byte count starts anew and the wave is read from its beginning.
    EXPECT_EQ(bytesAtStop, 1600);
    out->Close();
    EXPECT_EQ(log.back(), "OnClose");
}

TEST_F(WaveFilePlayback, LoadingANewFileWhilePlayingClosesTheOutputAndHandsTheFormatOn) {
    build();
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 1600));
    out->setBufferSize(200);
    out->Start();
    pumpFor(40);
    player.LoadFromFile(writeFile("b.wav", pcmFormat(11025, 2, 16), 4000));
    // Checked without running the event loop in between, so stopping and closing must be finished
    // when the load returns.
    EXPECT_EQ(out->State(), wosClosed);
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnStop"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnClose"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "player OnClose"), 1);
    ASSERT_NE(out->PWaveFormat(), nullptr);
    EXPECT_EQ(out->PWaveFormat()->nSamplesPerSec, 11025u);
    // The silence has changed from 128 to 0 with the step from 8 to 16 bits.
    EXPECT_EQ(player.SilenceByte(), 0);
}

// Silence counts as played bytes but uses up none of the wave, so the whole playback ends up
// longer than the 1600 bytes of data.
TEST_F(WaveFilePlayback, DisabledWhilePlayingGoesOnSilentlyWithoutMovingTheWave) {
    build();
    player.LoadFromFile(writeFile("a.wav", pcmFormat(8000, 1, 8), 1600));
    out->setBufferSize(200);
    // Two buffers of 200 bytes queue only 50 ms of sound, so most of the wave is still unread when
    // the player is disabled.
    out->setNumBuffers(2);
    out->Start();
    pumpFor(40);
    player.setEnabled(false);
    const int32_t position = player.Wave().Position();
    const int64_t bytesBefore = out->BytesPlayed();
    pumpFor(150);
    EXPECT_EQ(player.Wave().Position(), position);
    // 150 ms at 8000 bytes per second are about 1200 bytes; asking for just over half leaves room
    // for slow timing.
    EXPECT_GT(out->BytesPlayed(), bytesBefore + 600);
    player.setEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    EXPECT_GT(bytesAtStop, 1600);
}

// A player with an Input records what flows through it into its wave's file.
class RecordedSource : public MMDSPComponent {
public:
    RecordedSource() { publishLinks(); }
    std::vector<uint8_t> data;
    std::size_t position = 0;
    void BufferLoad(WaveHdr* header, bool& moreBuffers) override {
        // The count is limited to what is left, so the last buffer may be short and a load after
        // the end gives 0 bytes.
        const std::size_t count = std::min<std::size_t>(header->dwBufferLength, data.size() - position);
        if (count > 0)
            std::memcpy(header->lpData, data.data() + position, count);
        position += count;
        header->dwBytesRecorded = static_cast<uint32_t>(count);
        // Already false together with the last bytes: 3000 bytes in buffers of 500 end with the
        // sixth load.
        moreBuffers = count > 0 && position < data.size();
    }
};

TEST_F(WaveFilePlayback, WithAnInputThePlayerRecordsWhatFlowsThrough) {
    const WaveFormatEx format = pcmFormat(8000, 1, 16);
    RecordedSource source;
    source.data = patternBytes(3000, 9);
    // The recording has no file yet to take a format from, so the source supplies it. format is
    // declared before source and therefore outlives it.
    source.SetPWaveFormat(&format);
    const std::string recording = folder.filePath("recorded.wav").toStdString();
    // Must precede the load, because the file to record into does not exist and loading it would
    // throw.
    player.Wave().setFileMustExist(false);
    player.LoadFromFile(recording);
    player.setInput(&source);
    build();
    out->setBufferSize(500);
    out->Start();
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    EXPECT_EQ(bytesAtStop, 3000);
    // Read only after the output has closed; the recording must match the source byte for byte.
    EXPECT_EQ(dataOfWrittenWave(recording), source.data);
}

} // namespace
} // namespace cantrevo::test

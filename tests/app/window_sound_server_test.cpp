// The window auditioning through a real PulseAudio server that the test starts, with nothing
// else on its sink: a list plays whole, and a server killed mid-file gives a message to the
// user, after which the run ends or moves on.
#include "../named_cases.h"
#include "../platform/pulse_server.h"
#include "../qstring_printer.h"
#include "window_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iostream>

#include <QListWidget>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

struct KilledServerCase {
    const char* name;
    bool notifyInvalid;
    // The entry selected once the run has ended.
    int selectedAfter;
};

class WindowSoundServerIdle : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::string whyNot;
        if (!test::PulseServer::installed(whyNot))
            GTEST_SKIP() << whyNot;
        ASSERT_TRUE(server_.start(whyNot)) << whyNot;
        client_ = server_.useAsClient();
        config_.use(server_.alsaConfig());
        chooseSoundDevice("alsa");
    }

    test::PulseServer server_{test::PulseServer::Sink::Desktop};
    std::vector<std::unique_ptr<test::ScopedEnvironment>> client_;
    QTemporaryDir dir_;
    test::AlsaConfig config_{dir_.path()};
};

class WindowSoundServer : public WindowSoundServerIdle,
                          public ::testing::WithParamInterface<KilledServerCase> {};

// Notify Invalid on ends the run at the file that failed; off, the run moves on to the next entry,
// whose start fails in turn without a second message.
TEST_P(WindowSoundServer, KilledMidFileShowsTheDeviceErrorToTheUser) {
    MainWindow& window = showWindow();
    window.engine().setNotifyInvalid(GetParam().notifyInvalid);
    const WaveFormatEx format = test::pcmFormat(44100, 2, 16);
    for (int i = 0; i < 3; ++i) {
        const QString path = homePath() + QStringLiteral("/tone%1.wav").arg(i);
        ASSERT_TRUE(
            test::writeWaveFile(path, format, std::vector<uint8_t>(std::size_t{4} * 44100 * 4, 0x40)));
        window.audList().addItem(path);
    }
    window.audList().setCurrentRow(0);
    play(Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.waveOut().BytesPlayed() > 44100 * 4 / 2; }, 5000));

    server_.kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages_.empty(); }, 3000)) << "no message";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.waveOut().IsOpen() && !window.playing(); }, 3000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.audList().currentRow() == GetParam().selectedAfter; }, 3000))
        << "selected " << window.audList().currentRow();
    EXPECT_FALSE(window.waveOut().IsOpen()) << "no server to play the next entry on";
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], QStringLiteral("WaveOutWrite:\n\rThe sound device stopped working"));
}

// A folder of three short tones auditioned through a sink that was idle: every file is heard in
// order, without a gap, to its last frame, and no message comes up. (A sink that rewinds mixes a
// new stream into what it has already handed its monitor, so the recording may lack the first
// tens of milliseconds of a file that starts while it records.)
TEST_F(WindowSoundServerIdle, PlaysEveryFileOfTheListToItsLastFrame) {
    MainWindow& window = showWindow();
    const WaveFormatEx format = test::pcmFormat(44100, 2, 16);
    constexpr int files = 3;
    constexpr int framesPerFile = 44100 * 3 / 2;
    constexpr int indexWrap = 30000;
    for (int i = 0; i < files; ++i) {
        const QString path = homePath() + QStringLiteral("/tone%1.wav").arg(i);
        // The left channel tells the file, the right one the frame within it.
        std::vector<int16_t> samples(std::size_t{framesPerFile} * 2);
        for (int frame = 0; frame < framesPerFile; ++frame) {
            samples[2 * static_cast<std::size_t>(frame)] = static_cast<int16_t>(1000 * (i + 1));
            samples[2 * static_cast<std::size_t>(frame) + 1] = static_cast<int16_t>(frame % indexWrap + 1);
        }
        std::vector<uint8_t> data(samples.size() * 2);
        std::memcpy(data.data(), samples.data(), data.size());
        ASSERT_TRUE(test::writeWaveFile(path, format, data));
        window.audList().addItem(path);
    }
    window.audList().setCurrentRow(0);
    play(Qt::LeftButton);
    test::MonitorRecorder recorder(server_, 100);
    std::string whyNot;
    ASSERT_TRUE(recorder.start(whyNot)) << whyNot;

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window.audList().currentRow() == files - 1 && !window.waveOut().IsOpen() &&
                   !window.playing();
        },
        20000))
        << "selected " << window.audList().currentRow();
    const auto recording = recorder.stop();
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();

    // Per file: the frames heard, in one run without a gap, and the last of them.
    struct Heard {
        int frames = 0;
        int16_t last = 0;
        bool gapless = true;
    };
    std::vector<Heard> heard(files);
    int current = 0;
    for (std::size_t at = 0; at + 1 < recording.size(); at += 2) {
        if (recording[at] == 0 && recording[at + 1] == 0)
            continue;
        const int file = recording[at] / 1000;
        ASSERT_TRUE(file >= 1 && file <= files && recording[at] % 1000 == 0) << "frame " << at / 2;
        ASSERT_GE(file, current) << "files heard out of order";
        Heard& of = heard[static_cast<std::size_t>(file - 1)];
        if (of.frames > 0 && recording[at + 1] != of.last % indexWrap + 1)
            of.gapless = false;
        of.last = recording[at + 1];
        ++of.frames;
        current = file;
    }
    for (int file = 0; file < files; ++file) {
        SCOPED_TRACE("file " + std::to_string(file + 1));
        const Heard& of = heard[static_cast<std::size_t>(file)];
        std::cout << "file " << file + 1 << ": " << of.frames << " of " << framesPerFile << " frames heard\n";
        EXPECT_EQ(of.last, (framesPerFile - 1) % indexWrap + 1) << "the last frame";
        EXPECT_TRUE(of.gapless);
        if (file > 0) {
            EXPECT_GT(of.frames, framesPerFile - 44100 / 10) << "all but the start a rewind takes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NotifyInvalid, WindowSoundServer,
                         ::testing::Values(KilledServerCase{"On", true, 0},
                                           KilledServerCase{"Off", false, 1}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo

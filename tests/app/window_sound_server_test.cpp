// The window auditioning through a real PulseAudio server that the test starts and then kills
// mid-file: the device error reaches the user as a message, and the run then ends or moves on.
#include "../named_cases.h"
#include "../platform/pulse_server.h"
#include "../qstring_printer.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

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

class WindowSoundServer : public test::WindowTest, public ::testing::WithParamInterface<KilledServerCase> {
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

// Notify Invalid on ends the run at the file that failed; off, the run moves on to the next entry,
// whose start fails in turn without a second message.
TEST_P(WindowSoundServer, KilledMidFileShowsTheDeviceErrorToTheUser) {
    MainWindow& window = showWindow();
    window.engine().setNotifyInvalid(GetParam().notifyInvalid);
    const WaveFormatEx format = test::pcmFormat(44100, 2, 16);
    for (int i = 0; i < 3; ++i) {
        const QString path = homePath() + QStringLiteral("/tone%1.wav").arg(i);
        ASSERT_TRUE(test::writeWaveFile(path, format, std::vector<uint8_t>(std::size_t{4} * 44100 * 4, 0x40)));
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

INSTANTIATE_TEST_SUITE_P(NotifyInvalid, WindowSoundServer,
                         ::testing::Values(KilledServerCase{"On", true, 0},
                                           KilledServerCase{"Off", false, 1}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo

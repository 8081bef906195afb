// What the connector and two level meters cost while a file plays, and how late the meters show the
// sound. Run it as
//
//     build/bench/bench_connector_bench [--runs N]
//
// It plays the same file offscreen (QT_QPA_PLATFORM=offscreen) and on a virtual X screen (xcb
// platform, through `xvfb-run -a`), one platform after the other in a process of its own, and prints
// both side by side. Each run plays a 10 s stereo file in real time on the null device through
// Player -> WaveOP, with the window's buffers, three times: without the connector, with it feeding
// two visible meters set up as the window's own (the process's CPU time as a share of one core),
// and once more noting, at every paint of a meter, how long ago the sound began to be heard whose
// show first changed the meter's look since its last paint (the lag a person sees). N defaults to 3.
#include "app/meter_look.h"
#include "platform/events/message_loop.h"
#include "platform/sound/sound_device.h"
#include "playback/connector.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "support/bench_usage.h"
#include "widgets/level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

const char* const cantrevo::bench::usageText = R"(Usage: bench_connector_bench [--runs N]

What the connector and two level meters cost while a file plays, and how late the meters show the
sound. Plays a 10 s stereo file in real time on the null device through the file player and the
wave output, with the window's buffers, three times a run: without the connector, with it feeding
two visible meters set up as the window's own, and once more noting at every paint of a meter how
long ago the sound it first shows was heard. It runs offscreen and then on a virtual X screen
(xvfb-run, Debian package xvfb), each in a process of its own, and prints both side by side.
A run takes about 30 s a platform.

  --runs N   runs on each platform (default 3)
  --help     this text; nothing is measured

Figures per run and their medians: cpu w/o and cpu with (the process's CPU time in % of one
core, without and with the connector), lag p50, p99 and worst (ms from heard to painted), paints.
)";

namespace cantrevo {
namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 10 * kRate;
// What the main window chooses for 16-bit sound at 44100 Hz.
constexpr int32_t kBufferBytes = 6144;
// What a run of one platform prints for the process that started it, one line per run.
constexpr char kRunMark[] = "run:";

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void putLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// 16-bit stereo at 44100 Hz. The left sample counts the frame up to 32767, the right one counts the
// wraps, so that any chunk tells where it lay; the count is also loud enough to move the meters.
std::string writeTestFile(const QTemporaryDir& dir) {
    std::vector<uint8_t> file;
    const uint32_t dataBytes = kFrames * 4;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    putLe32(file, 36 + dataBytes);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe32(file, 16);
    const uint8_t format[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0};
    file.insert(file.end(), format, format + 16);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    putLe32(file, dataBytes);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        const auto left = static_cast<uint16_t>(frame & 0x7FFF);
        const auto right = static_cast<uint16_t>(frame >> 15);
        file.insert(file.end(), {static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
                                 static_cast<uint8_t>(right), static_cast<uint8_t>(right >> 8)});
    }
    const std::string path = dir.filePath("ten-seconds.wav").toStdString();
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size())) !=
            static_cast<qint64>(file.size()))
        return {};
    return path;
}

// A meter that notes, at every paint, how long ago the sound began to be heard whose show first
// made the meter's look differ from what was on the screen.
class LagLevel : public MMLevel {
public:
    explicit LagLevel(MMWaveOut& output) : output_(output) {}

    void showData(const void* data) override {
        MMLevel::showData(data);
        if (!recordLag)
            return;
        if (litSpots() == paintedBar_ && peakSpots() == paintedPeak_) {
            staleSinceFrame_ = -1;
        } else if (staleSinceFrame_ < 0) {
            const auto* samples = static_cast<const uint16_t*>(data);
            staleSinceFrame_ = int64_t{samples[0]} | int64_t{samples[1]} << 15;
        }
    }

    bool recordLag = false;
    std::vector<double> lagsMs;

protected:
    void paintEvent(QPaintEvent* event) override {
        MMLevel::paintEvent(event);
        paintedBar_ = litSpots();
        paintedPeak_ = peakSpots();
        // A paint after the end (a reset) shows no sound.
        if (staleSinceFrame_ >= 0 && (output_.State() & wosPlaying) != 0)
            lagsMs.push_back(static_cast<double>(output_.Position() - staleSinceFrame_) * 1000.0 / kRate);
        staleSinceFrame_ = -1;
    }

private:
    MMWaveOut& output_;
    int paintedBar_ = 0;
    int paintedPeak_ = 0;
    int64_t staleSinceFrame_ = -1;
};

struct Play {
    double cpuShare = 0; // of one core
    std::vector<double> lagsMs;
    bool played = false;
};

// Plays the file once; with the connector, the meters are shown and fed as in the main window.
Play play(const std::string& path, bool withConnector, bool recordLag) {
    MMWaveFile player;
    MMWaveOut output;
    output.setDeviceID(MapperId);
    output.setBufferSize(kBufferBytes);
    output.setTimeFormat(tfSample);
    bool stopped = false;
    output.OnStop = [&](MMWaveOut&) { stopped = true; };
    player.setOutput(&output);

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* left = new LagLevel(output);
    auto* right = new LagLevel(output);
    for (LagLevel* meter : {left, right}) {
        meter->recordLag = recordLag;
        layout->addWidget(meter);
    }
    setUpAuditionMeter(*left, chLeft);
    setUpAuditionMeter(*right, chRight);
    window.resize(60, 300);
    window.show();

    std::unique_ptr<MMConnector> connector;
    if (withConnector) {
        connector = std::make_unique<MMConnector>();
        output.setOutput(connector.get());
        connector->setLevel1(left);
        connector->setLevel2(right);
    }
    player.LoadFromFile(path);
    // The window is on the screen before the clock starts.
    waitProcessingEvents(200);

    Play run;
    const double cpuStart = processCpuSeconds();
    const double wallStart = wallSeconds();
    output.Start();
    while (!stopped && wallSeconds() - wallStart < 20)
        waitProcessingEvents(50);
    run.cpuShare = (processCpuSeconds() - cpuStart) / (wallSeconds() - wallStart);
    run.played = stopped;
    output.Close();
    run.lagsMs = left->lagsMs;
    run.lagsMs.insert(run.lagsMs.end(), right->lagsMs.begin(), right->lagsMs.end());
    return run;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)))];
}

// The runs of one platform, in this process: one line each for the process that started it.
int runHere(int runs) {
    QTemporaryDir dir;
    const std::string path = writeTestFile(dir);
    if (path.empty()) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    chooseSoundDevice("null");
    for (int i = 0; i < runs; ++i) {
        const Play without = play(path, false, false);
        const Play with = play(path, true, false);
        const Play timed = play(path, true, true);
        if (!without.played || !with.played || !timed.played) {
            std::fprintf(stderr, "a playback did not end\n");
            return 1;
        }
        std::printf("%s %.3f %.3f %.2f %.2f %.2f %zu\n", kRunMark, 100 * without.cpuShare,
                    100 * with.cpuShare, percentile(timed.lagsMs, 0.5), percentile(timed.lagsMs, 0.99),
                    percentile(timed.lagsMs, 1.0), timed.lagsMs.size());
        std::fflush(stdout);
    }
    return 0;
}

struct RunFigures {
    double cpuWithout = 0;
    double cpuWith = 0;
    double lagP50 = 0;
    double lagP99 = 0;
    double lagWorst = 0;
    int paints = 0;
};

// Runs this program again on one platform and reads back its figures; empty when it could not run.
std::vector<RunFigures> runOn(const QString& platform, int runs) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    // Qt wants a runtime folder of the user's own; a session as root may have none.
    QTemporaryDir runtimeDir;
    if (!environment.contains("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList ownArguments{"--platform-run", "--runs", QString::number(runs)};
    if (platform == "xcb") {
        const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
        if (xvfbRun.isEmpty()) {
            std::fprintf(stderr, "xvfb-run is missing (Debian package xvfb): no figures under Xvfb\n");
            return {};
        }
        child.start(xvfbRun, QStringList{"-a", "-s", "-screen 0 1280x800x24 -nolisten tcp",
                                         QCoreApplication::applicationFilePath()} +
                                 ownArguments);
    } else {
        child.start(QCoreApplication::applicationFilePath(), ownArguments);
    }
    if (!child.waitForFinished(runs * 120 * 1000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return {};
    std::vector<RunFigures> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        RunFigures f;
        if (std::sscanf(line.constData(), "run: %lf %lf %lf %lf %lf %d", &f.cpuWithout, &f.cpuWith, &f.lagP50,
                        &f.lagP99, &f.lagWorst, &f.paints) == 6)
            figures.push_back(f);
    }
    return figures;
}

double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

void printSideBySide(const std::vector<RunFigures>& offscreen, const std::vector<RunFigures>& xvfb) {
    std::printf("\nA 10 s stereo file on the null device, two meters; CPU in %% of one core, lag in ms at "
                "paint\n\n");
    std::printf("%-4s | %-46s | %-46s\n", "", "offscreen", "Xvfb (xcb)");
    const char* header = "cpu w/o  cpu with  lag p50   p99  worst paints";
    std::printf("%-4s | %-46s | %-46s\n", "run", header, header);
    auto cell = [](const std::vector<RunFigures>& runs, std::size_t i) {
        char text[64] = "-";
        if (i < runs.size()) {
            const RunFigures& f = runs[i];
            std::snprintf(text, sizeof text, "%7.2f %9.2f %8.2f %5.2f %6.2f %6d", f.cpuWithout, f.cpuWith,
                          f.lagP50, f.lagP99, f.lagWorst, f.paints);
        }
        return std::string(text);
    };
    for (std::size_t i = 0; i < std::max(offscreen.size(), xvfb.size()); ++i)
        std::printf("%-4zu | %-46s | %-46s\n", i + 1, cell(offscreen, i).c_str(), cell(xvfb, i).c_str());
    auto summary = [](const std::vector<RunFigures>& runs) {
        if (runs.empty())
            return std::string("not run");
        std::vector<double> without, with, p50, p99;
        double worst = 0;
        for (const RunFigures& f : runs) {
            without.push_back(f.cpuWithout);
            with.push_back(f.cpuWith);
            p50.push_back(f.lagP50);
            p99.push_back(f.lagP99);
            worst = std::max(worst, f.lagWorst);
        }
        char text[64];
        std::snprintf(text, sizeof text, "%7.2f %9.2f %8.2f %5.2f %6.2f", median(without), median(with),
                      median(p50), median(p99), worst);
        return std::string(text);
    };
    std::printf("%-4s | %-46s | %-46s\n", "med", summary(offscreen).c_str(), summary(xvfb).c_str());
    std::printf("(med: medians of the runs; worst: the worst of all runs)\n");
}

int runsFrom(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf("--runs");
    return at >= 0 && at + 1 < arguments.size() ? std::max(1, arguments[at + 1].toInt()) : 3;
}

} // namespace
} // namespace cantrevo

int main(int argc, char** argv) {
    using namespace cantrevo;
    if (bench::helpAsked(argc, argv)) {
        bench::printUsage(false);
        return 0;
    }
    bool platformRun = false;
    for (int i = 1; i < argc; ++i)
        platformRun = platformRun || std::string(argv[i]) == "--platform-run";
    if (platformRun) {
        // The offscreen platform warns of every window that cannot pass its size hints on.
        static QtMessageHandler passOn = nullptr;
        passOn = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (!text.contains("propagateSizeHints"))
                    passOn(type, context, text);
            });
        QApplication app(argc, argv);
        return runHere(runsFrom(QCoreApplication::arguments()));
    }
    QCoreApplication app(argc, argv);
    const int runs = runsFrom(QCoreApplication::arguments());
    const std::vector<RunFigures> offscreen = runOn("offscreen", runs);
    const std::vector<RunFigures> xvfb = runOn("xcb", runs);
    printSideBySide(offscreen, xvfb);
    std::fflush(stdout);
    return offscreen.empty() ? 1 : 0;
}

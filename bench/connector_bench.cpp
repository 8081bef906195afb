// A 10 s stereo file played in real time on the null device through Player -> WaveOP, once with the
// connector feeding two visible level meters and once without it: the process's CPU time as a share
// of one core, and how long after a chunk began to be heard the meters were shown it.
#include "platform/events/message_loop.h"
#include "platform/sound/sound_device.h"
#include "playback/connector.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "widgets/level.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QWidget>

namespace cantrevo {
namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 10 * kRate;
// What the main window chooses for 16-bit sound at 44100 Hz.
constexpr int32_t kBufferBytes = 6144;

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

// A meter that notes, for every show, how long ago its chunk began to be heard.
class LagLevel : public MMLevel {
public:
    explicit LagLevel(MMWaveOut& output) : output_(output) {}

    void showData(const void* data) override {
        if (recordLag) {
            const auto* samples = static_cast<const uint16_t*>(data);
            const int64_t chunkFrame = int64_t{samples[0]} | int64_t{samples[1]} << 15;
            lagsMs.push_back(static_cast<double>(output_.Position() - chunkFrame) * 1000.0 / kRate);
        }
        MMLevel::showData(data);
    }

    bool recordLag = false;
    std::vector<double> lagsMs;

private:
    MMWaveOut& output_;
};

struct Run {
    double cpuShare = 0; // of one core
    std::vector<double> lagsMs;
    bool played = false;
};

// Plays the file once; with the connector, the meters are shown and fed as in the main window.
Run play(const std::string& path, bool withConnector, bool recordLag) {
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
        meter->setBar1Color(Qt::green);
        meter->setBar2Color(Qt::yellow);
        meter->setSpotSpace(0);
        meter->setPoint1(75);
        meter->setSensitivy(-27);
        meter->setNumPeaks(2);
        meter->setPeakDelay(27);
        meter->setPeakSpeed(50);
        meter->setDecayMode(dmStepUp);
        meter->setDecay(7);
        layout->addWidget(meter);
    }
    left->setChannel(chLeft);
    right->setChannel(chRight);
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

    Run run;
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
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

void BM_PlayTenSecondsStereo(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = writeTestFile(dir);
    if (path.empty()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    chooseSoundDevice("null");
    for (auto _ : state) {
        const Run without = play(path, false, false);
        const Run with = play(path, true, false);
        const Run timed = play(path, true, true);
        if (!without.played || !with.played || !timed.played) {
            state.SkipWithError("a playback did not end");
            return;
        }
        state.counters["cpu_%_without_connector"] = 100 * without.cpuShare;
        state.counters["cpu_%_with_connector"] = 100 * with.cpuShare;
        state.counters["lag_median_ms"] = percentile(timed.lagsMs, 0.5);
        state.counters["lag_worst_ms"] = percentile(timed.lagsMs, 1.0);
        state.counters["shows"] = static_cast<double>(timed.lagsMs.size());
        std::printf("\nCPU of one core while playing 10 s: %.2f %% without the connector, %.2f %% with it "
                    "and two meters\nlag of ShowData behind the chunk's heard time: median %.2f ms, worst "
                    "%.2f ms over %zu shows\n",
                    100 * without.cpuShare, 100 * with.cpuShare, percentile(timed.lagsMs, 0.5),
                    percentile(timed.lagsMs, 1.0), timed.lagsMs.size());
    }
}
BENCHMARK(BM_PlayTenSecondsStereo)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace cantrevo

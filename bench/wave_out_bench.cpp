// Playing a 10 s 16-bit stereo 44100 Hz file through the file player and the wave output to the null
// device and through a sound server, as the auditioning window does: the CPU time the whole process spends
// meanwhile (as a share of one core) and how far the reported position drifts from the wall clock over the
// run.
#include "platform/events/message_loop.h"
#include "platform/sound/sound_device.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "pulse_server.h"
#include "support/bench_usage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sndfile.h>
#include <string>
#include <vector>

#include <QTemporaryDir>

const char* const cantrevo::bench::usageText = R"(Usage: bench_wave_out_bench [benchmark options]

Plays a 10 s 16-bit stereo 44100 Hz file through the file player and the wave output, once to the
null device and once through a sound server it starts itself. Figures: cpu_percent_of_one_core
(the whole process's CPU time meanwhile), position_drift_max_ms and position_drift_end_ms (the
reported position against the wall clock), played_s.
)";

namespace cantrevo {
namespace {

constexpr int sampleRate = 44100;
constexpr int channels = 2;
constexpr int lengthSeconds = 10;
// The buffer size the auditioning window chooses for 16-bit files at 44100 Hz.
constexpr int32_t bufferBytes = 6144;
constexpr int positionSampleMs = 1000;

using Clock = std::chrono::steady_clock;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A tone of lengthSeconds, written with libsndfile so that the file comes from a reader of its own.
bool writeTone(const std::string& path) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> frames(static_cast<std::size_t>(sampleRate) * channels);
    bool ok = true;
    for (int second = 0; second < lengthSeconds && ok; ++second) {
        for (int i = 0; i < sampleRate; ++i) {
            const auto value = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate));
            frames[2 * i] = value;
            frames[2 * i + 1] = static_cast<short>(-value);
        }
        ok = sf_writef_short(file, frames.data(), sampleRate) == sampleRate;
    }
    return sf_close(file) == 0 && ok;
}

// Plays the tone through the device chosen, once per iteration.
void playTone(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("tone.wav").toStdString();
    if (!folder.isValid() || !writeTone(path)) {
        state.SkipWithError("the test file could not be written");
        return;
    }
    for (auto _ : state) {
        MMWaveFile player;
        MMWaveOut out;
        player.setOutput(&out);
        player.LoadFromFile(path);
        out.setBufferSize(bufferBytes);
        out.setTimeFormat(tfMillisecond);
        bool closed = false;
        bool failed = false;
        out.OnStop = [](MMWaveOut& sender) { sender.Close(); };
        double cpuAtClose = 0;
        Clock::time_point closedAt;
        out.OnClose = [&](MMWaveOut&) {
            closed = true;
            cpuAtClose = processCpuSeconds();
            closedAt = Clock::now();
        };
        out.OnError = [&](MMWaveOut&) { failed = true; };

        const double cpuBefore = processCpuSeconds();
        const auto wallBefore = Clock::now();
        out.Start();
        const auto started = Clock::now();
        const double startPositionMs = static_cast<double>(out.Position());
        double largestDriftMs = 0;
        double lastDriftMs = 0;
        while (!closed && !failed) {
            waitProcessingEvents(positionSampleMs);
            if (!(out.State() & wosPlaying))
                continue;
            const double heardMs = static_cast<double>(out.Position()) - startPositionMs;
            lastDriftMs = heardMs - msBetween(started, Clock::now());
            largestDriftMs = std::max(largestDriftMs, std::abs(lastDriftMs));
        }
        // Up to the close: the wait for the next look at the position adds nothing to measure.
        const double wallSeconds = msBetween(wallBefore, closed ? closedAt : Clock::now()) / 1000;
        const double cpuSeconds = (closed ? cpuAtClose : processCpuSeconds()) - cpuBefore;
        if (failed) {
            state.SkipWithError("the wave output reported an error");
            break;
        }
        state.SetIterationTime(wallSeconds);
        state.counters["cpu_percent_of_one_core"] = 100 * cpuSeconds / wallSeconds;
        state.counters["position_drift_max_ms"] = largestDriftMs;
        state.counters["position_drift_end_ms"] = lastDriftMs;
        state.counters["played_s"] = static_cast<double>(out.BytesPlayed()) / (sampleRate * channels * 2);
    }
}
void BM_PlayTenSecondsToTheNullDevice(benchmark::State& state) {
    chooseSoundDevice("null");
    playTone(state);
}
BENCHMARK(BM_PlayTenSecondsToTheNullDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same through ALSA's plugin into a PulseAudio server of the benchmark's own with a null sink,
// as the tests start it: the process's CPU includes the plugin's thread.
void BM_PlayTenSecondsThroughASoundServer(benchmark::State& state) {
    std::string whyNot;
    if (!test::PulseServer::installed(whyNot)) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    test::PulseServer server;
    if (!server.start(whyNot)) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    const auto client = server.useAsClient();
    QTemporaryDir folder;
    const std::string configPath = folder.filePath("alsa.conf").toStdString();
    std::ofstream(configPath) << server.alsaConfig();
    const test::ScopedEnvironment config("ALSA_CONFIG_PATH", configPath);
    chooseSoundDevice("alsa");
    playTone(state);
}
BENCHMARK(BM_PlayTenSecondsThroughASoundServer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace cantrevo

// ConvertWaveFile of a 60 s 16-bit stereo 44100 Hz file to 8-bit mono 22050 Hz, whole process against
// whole process: this binary started to convert the file once, beside sox doing the same work (every
// other frame dropped, the channels averaged, cut to 8 bits without dither) and, named as such, sox's
// filtered quick resampler (rate -q). Also the peak memory of a 60 s and a 10 min conversion.
#include "audio/pcm_sup.h"
#include "audio/wave.h"
#include "audio/wave_convert.h"
#include "support/bench_usage.h"
#include "support/child_process.h"
#include "support/run_summary.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

extern char** environ;

const char* const cantrevo::bench::usageText = R"(Usage: bench_wave_convert_bench [benchmark options]
       bench_wave_convert_bench --convert-once SOURCE TARGET

Converting a 60 s 16-bit stereo 44100 Hz file to 8-bit mono 22050 Hz.
  BM_ConvertWaveFilePeakMemory     how far a 60 s and a 10 min conversion raise the process's peak
                                   resident size (rss_growth_60s_KiB, rss_growth_600s_KiB), and
                                   their times in this process (ours_60s_ms, ours_600s_ms)
  BM_ConvertWaveFile60sBesideSox   whole process against whole process, each run timed from start
                                   to exit, the three in turn and in a changing order after one
                                   untimed run of each:
      ours_ms            this binary with --convert-once (our converter drops or repeats frames)
      sox_downsample_ms  sox -D SOURCE -b 8 -c 1 -r 22050 TARGET downsample 2 (the same work)
      sox_rate_q_ms      sox SOURCE -b 8 -c 1 -r 22050 TARGET rate -q (filtered, more work)
    each as the least (_min) and the median (_median) of the runs; ours/sox_downsample and
    ours/sox_rate_q are ratios of the medians.
--convert-once converts SOURCE into TARGET in this format and exits (0 when it worked).
)";

namespace cantrevo {
namespace {

using bench::runToEnd;
using bench::selfPath;

constexpr uint32_t sourceRate = 44'100;

void putLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit stereo tone of that many seconds, written one second at a time so that making it costs no
// memory of its own.
void writeSourceFile(const std::string& name, int seconds) {
    const uint32_t dataBytes = static_cast<uint32_t>(seconds) * sourceRate * 4;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    putLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, 2, 2);
    putLE(out, sourceRate, 4);
    putLE(out, sourceRate * 4, 4);
    putLE(out, 4, 2);
    putLE(out, 16, 2);
    out.write("data", 4);
    putLE(out, dataBytes, 4);
    std::vector<char> second(sourceRate * 4);
    for (int s = 0; s < seconds; ++s) {
        for (uint32_t frame = 0; frame < sourceRate; ++frame) {
            const double t = (static_cast<double>(s) * sourceRate + frame) / sourceRate;
            const auto left = static_cast<int16_t>(12'000 * std::sin(2 * M_PI * 440 * t));
            const auto right = static_cast<int16_t>(9'000 * std::sin(2 * M_PI * 660 * t));
            for (int i = 0; i < 2; ++i) {
                second[frame * 4 + i] = static_cast<char>((static_cast<uint16_t>(left) >> (8 * i)) & 0xFF);
                second[frame * 4 + 2 + i] =
                    static_cast<char>((static_cast<uint16_t>(right) >> (8 * i)) & 0xFF);
            }
        }
        out.write(second.data(), static_cast<std::streamsize>(second.size()));
    }
}

struct Files {
    QTemporaryDir dir;
    std::string path(const char* leaf) const { return dir.path().toStdString() + "/" + leaf; }
};

Files& files() {
    static Files made;
    return made;
}

const std::string& sourceOf(int seconds) {
    static std::string oneMinute;
    static std::string tenMinutes;
    std::string& name = seconds == 60 ? oneMinute : tenMinutes;
    if (name.empty()) {
        name = files().path(seconds == 60 ? "in60.wav" : "in600.wav");
        writeSourceFile(name, seconds);
    }
    return name;
}

WaveFormatEx targetFormat() {
    WaveFormatEx format{};
    pcmBuildWaveHeader(format, 8, 1, 22'050);
    return format;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A /proc/self/status value in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

// Lowers the peak resident size to the present one, so that the next peak belongs to what runs
// next; false where the system does not allow it.
bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// How far one conversion raises the peak resident size above the size before it.
long peakGrowthKiB(MMWave& wave, const std::string& in, const std::string& out, double& seconds) {
    const WaveFormatEx target = targetFormat();
    wave.setFileName(in);
    const bool reset = resetPeakRss();
    const long before = reset ? statusKiB("VmRSS") : peakRssKiB();
    const auto start = std::chrono::steady_clock::now();
    ConvertWaveFile(wave, out, &target);
    seconds = secondsSince(start);
    return (reset ? statusKiB("VmHWM") : peakRssKiB()) - before;
}

// Peak memory must not follow the file's length: the 10 min conversion may not raise the peak that
// the 60 s one left by more than a little.
void BM_ConvertWaveFilePeakMemory(benchmark::State& state) {
    const std::string& oneMinute = sourceOf(60);
    const std::string& tenMinutes = sourceOf(600);
    long growth60KiB = 0;
    long growth600KiB = 0;
    double oneMinuteSeconds = 0;
    double tenMinuteSeconds = 0;
    for (auto _ : state) {
        MMWave wave;
        growth60KiB = peakGrowthKiB(wave, oneMinute, files().path("mem60.wav"), oneMinuteSeconds);
        growth600KiB = peakGrowthKiB(wave, tenMinutes, files().path("mem600.wav"), tenMinuteSeconds);
    }
    state.counters["rss_growth_60s_KiB"] = static_cast<double>(growth60KiB);
    state.counters["rss_growth_600s_KiB"] = static_cast<double>(growth600KiB);
    state.counters["one_second_of_source_KiB"] = sourceRate * 4 / 1024.0;
    state.counters["ours_60s_ms"] = oneMinuteSeconds * 1000;
    state.counters["ours_600s_ms"] = tenMinuteSeconds * 1000;
}
BENCHMARK(BM_ConvertWaveFilePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConvertWaveFile60sBesideSox(benchmark::State& state) {
    const std::string& in = sourceOf(60);
    const std::string out = files().path("out60.wav");
    std::vector<bench::Side> sides{
        {"ours_ms",
         [&] {
             return runToEnd({selfPath(), "--convert-once", in, out});
         },
         {}},
        {"sox_downsample_ms",
         [&] {
             return runToEnd({"sox", "-D", in, "-b", "8", "-c", "1", "-r", "22050", out, "downsample", "2"});
         },
         {}},
        {"sox_rate_q_ms",
         [&] {
             return runToEnd({"sox", in, "-b", "8", "-c", "1", "-r", "22050", out, "rate", "-q"});
         },
         {}},
    };
    bench::compareSides(
        state, sides, [&] { std::remove(out.c_str()); }, "a side failed (scripts/setup installs sox)");
}
BENCHMARK(BM_ConvertWaveFile60sBesideSox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The child of --convert-once: 0 when source was converted into target.
int convertOnce(const std::string& source, const std::string& target) {
    try {
        MMWave wave;
        wave.setFileName(source);
        const WaveFormatEx format = targetFormat();
        ConvertWaveFile(wave, target, &format);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace
} // namespace cantrevo

int main(int argc, char** argv) {
    using namespace cantrevo;
    if (bench::helpAsked(argc, argv)) {
        bench::printUsage();
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--convert-once") {
        QCoreApplication app(argc, argv);
        return convertOnce(argv[2], argv[3]);
    }
    QCoreApplication app(argc, argv);
    selfPath() = QCoreApplication::applicationFilePath().toStdString();
    return bench::runBenchmarks(argc, argv);
}

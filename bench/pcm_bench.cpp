// Throughput of pcmConvert, one second of source per call as a file conversion does it. Reports input
// bytes per second and input frames per second.
#include "audio/pcm_sup.h"
#include "support/bench_usage.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

// Both benchmarks hand their two formats to one routine, which builds the headers, fills a second
// of source with pseudo-random bytes and converts it again and again into the same output buffer.
// The buffers are allocated before the timed loop, so it covers the conversion and a check of its
// size.
const char* const cantrevo::bench::usageText = R"(Usage: bench_pcm_bench [benchmark options]

Throughput of the sample-format converter, one second of source per call as a file conversion
does it: 16-bit stereo 44100 Hz to 8-bit mono 22050 Hz, and 8-bit mono 11025 Hz to 16-bit stereo
48000 Hz. Figures: input bytes per second and input frames per second (frames/s).
)";

namespace cantrevo {
namespace {

void convertOneSecond(benchmark::State& state, uint16_t fromBits, uint16_t fromChannels, uint32_t fromRate,
                      uint16_t toBits, uint16_t toChannels, uint32_t toRate) {
    WaveFormatEx source{};
    WaveFormatEx target{};
    pcmBuildWaveHeader(source, fromBits, fromChannels, fromRate);
    pcmBuildWaveHeader(target, toBits, toChannels, toRate);

    // One second of source: at 44100 Hz, 2 channels of 2 bytes make 176400 bytes. The fixed seed
    // below gives the same bytes in each run.
    std::vector<uint8_t> input(source.nAvgBytesPerSec);
    std::mt19937 random(1);
    for (uint8_t& byte : input)
        byte = static_cast<uint8_t>(random());
    const auto inputBytes = static_cast<int64_t>(input.size());
    std::vector<uint8_t> output(static_cast<size_t>(pcmConvertedSize(&source, &target, inputBytes)));

    for (auto _ : state) {
        const int64_t written = pcmConvert(&source, input.data(), inputBytes, &target, output.data());
        // The output was sized by pcmConvertedSize, so any other count means the two disagree, and
        // the benchmark fails instead of giving a figure.
        if (written != static_cast<int64_t>(output.size())) {
            state.SkipWithError("pcmConvert wrote other than pcmConvertedSize");
            break;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * inputBytes);
    // Each iteration consumes fromRate frames, since the source lasts one second; kIsRate divides
    // the total by the elapsed time.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * fromRate, benchmark::Counter::kIsRate);
}

void BM_PcmConvert_Stereo16At44100ToMono8At22050(benchmark::State& state) {
    convertOneSecond(state, 16, 2, 44100, 8, 1, 22050);
}
BENCHMARK(BM_PcmConvert_Stereo16At44100ToMono8At22050);

void BM_PcmConvert_Mono8At11025ToStereo16At48000(benchmark::State& state) {
    convertOneSecond(state, 8, 1, 11025, 16, 2, 48000);
}
BENCHMARK(BM_PcmConvert_Mono8At11025ToStereo16At48000);

} // namespace
} // namespace cantrevo

int main(int argc, char** argv) {
    // Asked first, because the library's Initialize would answer --help itself and exit.
    if (cantrevo::bench::helpAsked(argc, argv)) {
        cantrevo::bench::printUsage();
        return 0;
    }
    return cantrevo::bench::runBenchmarks(argc, argv);
}

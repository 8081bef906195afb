// Decoding throughput of each compressed format: libavcodec called directly on the clip's packets
// (the decoder's own output format; then also turned into 16-bit samples) next to the codec manager
// converting the same clip into 16-bit PCM as a conversion stage does (4096-byte source buffer, input
// carried over). Each run decodes a 10-second clip and is checked against the 16-bit samples that
// libavcodec's own decoding of the clip gives; a table at the end sets the figures side by side.
#include "codec_fixture.h"
#include "platform/codec/codec_manager.h"
#include "platform/codec/ffmpeg_s16_writer_p.h"
#include "support/bench_usage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Builds a set of ten-second clips once, registers three benchmarks for each, and prints a closing
// table from the CPU times that the reporter kept. Two of the three feed ready-cut packets
// straight to a decoder and differ only in the callback given the frames; the third pushes the
// clip's raw bytes through a codec manager stream. All of them count output as 16-bit samples, so
// one check serves them all. The benchmark names tie the parts together: registration makes them,
// and the table looks its figures up by them.
const char* const cantrevo::bench::usageText = R"(Usage: bench_codec_bench [benchmark options]

Decoding throughput of each compressed format (mu-law, A-law, MS and IMA ADPCM, GSM 6.10, MP3,
float, 24-bit extensible PCM), a 10 s clip made by libavcodec's encoders per run:
  libavcodec       libavcodec called directly on the clip's packets, in its own output format
  libavcodec+s16   the same, then turned into 16-bit samples
  manager          the codec manager converting the clip into 16-bit PCM as a conversion stage
                   does (4096-byte source buffer, input carried over)
Every run counts the bytes decoded (as 16-bit samples) and fails when they are not those of
libavcodec's own decoding of the clip. Figures: bytes and x_realtime (clip seconds decoded per
second) per benchmark, and a closing table of CPU ms per clip with the manager's ratios.
)";

namespace cantrevo {
namespace {

// Sets the length of the clips, the x_realtime counter and the table's heading together.
constexpr uint32_t kClipSeconds = 10;
constexpr uint32_t kSourceBufferBytes = 4096;

// One clip with all that a run needs prepared beforehand: cutting the packets and finding the
// expected size cost no measured time. The name becomes the first half of the benchmark names.
struct Clip {
    const char* name;
    testing::EncodedAudio audio;
    std::vector<std::vector<uint8_t>> packets;
    std::size_t decodedBytes = 0; // of libavcodec's own decoding into 16-bit samples
};

// Makes the clip by hand from the test signal, without an encoder. A stereo block is 4 * 2 = 8
// bytes.
testing::EncodedAudio floatClip(uint16_t tag, uint16_t channels, uint32_t rate,
                                const std::vector<uint8_t>& extra) {
    testing::EncodedAudio audio;
    audio.format = testing::makeFormat(tag, channels, rate, static_cast<uint16_t>(4 * channels), 32, extra);
    audio.original = testing::makeTestSignal(channels, rate, kClipSeconds * rate);
    for (int16_t sample : audio.original) {
        // Scales to the range from -1 up to just below 1: -32768 becomes -1.0 and 16384 becomes
        // 0.5.
        const float value = sample / 32768.0f;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        audio.data.insert(audio.data.end(), bytes, bytes + sizeof value);
    }
    return audio;
}

// Widens each 16-bit sample to three bytes, lowest first. A sample of 0x1234 is stored as 5A 34
// 12, which reads as 0x12345A, so its upper 16 bits are the original sample.
testing::EncodedAudio pcm24Clip(uint16_t channels, uint32_t rate) {
    testing::EncodedAudio audio;
    audio.format =
        testing::makeFormat(WAVE_FORMAT_EXTENSIBLE, channels, rate, static_cast<uint16_t>(3 * channels), 24,
                            testing::extensibleExtra(24, WAVE_FORMAT_PCM));
    audio.original = testing::makeTestSignal(channels, rate, kClipSeconds * rate);
    for (int16_t sample : audio.original)
        audio.data.insert(audio.data.end(),
                          {0x5A, static_cast<uint8_t>(sample), static_cast<uint8_t>(sample >> 8)});
    return audio;
}

// Made on the first call and kept until the program ends. The registered benchmarks hold
// references to the elements, so the vector must not grow, shrink or be reordered afterwards.
std::vector<Clip>& clips() {
    static std::vector<Clip> made = [] {
        auto encoded = [](const testing::EncoderSetup& setup) {
            return testing::encodeWithLibavcodec(setup, kClipSeconds * setup.samplesPerSec);
        };
        std::vector<Clip> list;
        list.push_back(
            {"MuLawStereo22050", encoded({"pcm_mulaw", WAVE_FORMAT_MULAW, 2, 22050, 0, 352800}), {}});
        list.push_back({"ALawMono8000", encoded({"pcm_alaw", WAVE_FORMAT_ALAW, 1, 8000, 0, 64000}), {}});
        list.push_back(
            {"MsAdpcmStereo22050", encoded({"adpcm_ms", WAVE_FORMAT_ADPCM, 2, 22050, 1024, 0}), {}});
        list.push_back({"ImaAdpcmStereo44100",
                        encoded({"adpcm_ima_wav", WAVE_FORMAT_IMA_ADPCM, 2, 44100, 2048, 0}),
                        {}});
        list.push_back({"GsmMono8000", encoded({"libgsm_ms", WAVE_FORMAT_GSM610, 1, 8000, 0, 13000}), {}});
        list.push_back(
            {"Mp3Stereo44100", encoded({"libmp3lame", WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 128000}), {}});
        list.push_back({"FloatStereo44100", floatClip(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, {}), {}});
        list.push_back({"ExtensiblePcm24Stereo48000", pcm24Clip(2, 48000), {}});
        // Runs over the finished list, so a clip added above gets its packets and expected size
        // without further code.
        for (Clip& clip : list) {
            clip.packets = testing::splitPackets(clip.audio);
            clip.decodedBytes = testing::decodeDirect(clip.audio).size() * sizeof(int16_t);
        }
        return list;
    }();
    return made;
}

// False, and the benchmark marked failed, when a run decoded other than the clip's bytes.
bool decodedWhole(benchmark::State& state, const Clip& clip, std::size_t decodedBytes) {
    // Matching the reference is not enough: a reference decoding that itself came out shorter than
    // the original signal would also fail here. Longer is accepted, as long as both agree.
    if (decodedBytes == clip.decodedBytes && decodedBytes >= clip.audio.original.size() * sizeof(int16_t))
        return true;
    const std::string error = "decoded " + std::to_string(decodedBytes) + " bytes of 16-bit samples, not " +
                              std::to_string(clip.decodedBytes);
    state.SkipWithError(error.c_str());
    return false;
}

void setCounters(benchmark::State& state, const Clip& clip) {
    // Counts the encoded bytes read, not the samples produced, so bytes per second compare well
    // within one clip but not between formats.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clip.audio.data.size()));
    // As a rate the counter is divided by the measured time: 100 iterations of 10 s in 2 s give
    // 500.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kClipSeconds,
                                                      benchmark::Counter::kIsRate);
}

// libavcodec alone: every packet sent and every frame received, optionally written as 16-bit samples.
void decodeDirect(benchmark::State& state, const Clip& clip, bool toS16) {
    const WaveFormatEx& format = *clip.audio.format.get();
    testing::DirectDecoder decoder(format);
    // Holds one frame at a time: each frame is written from the start again, over the one before.
    // 1 << 20 samples are room for 524288 stereo frames.
    std::vector<int16_t> out(1 << 20);
    std::size_t decodedBytes = 0;
    // Both callbacks have the same std::function type, so the choice between them in the timed
    // loop yields a reference and builds no new object.
    const std::function<void(const AVFrame&)> writeS16 = [&](const AVFrame& frame) {
        const S16Writer writer = s16WriterFor(static_cast<AVSampleFormat>(frame.format));
        writer(frame.extended_data, static_cast<uint32_t>(frame.nb_samples), format.nChannels, out.data());
        decodedBytes += static_cast<std::size_t>(frame.nb_samples) * format.nChannels * sizeof(int16_t);
    };
    // Counts the bytes the frame would take as 16-bit samples without converting it: 1152 stereo
    // samples count as 1152 * 2 * 2 = 4608 bytes.
    const std::function<void(const AVFrame&)> count = [&](const AVFrame& frame) {
        decodedBytes += static_cast<std::size_t>(frame.nb_samples) * format.nChannels * sizeof(int16_t);
    };
    // The decoder is set up once, outside the timing, and serves every iteration; only the byte
    // count starts afresh.
    for (auto _ : state) {
        decodedBytes = 0;
        for (const auto& packet : clip.packets)
            decoder.decode(packet, toS16 ? writeS16 : count);
        benchmark::DoNotOptimize(out.data());
        if (!decodedWhole(state, clip, decodedBytes))
            return;
    }
    setCounters(state, clip);
}

// The codec manager, as a stage of a conversion chain uses it.
void decodeThroughManager(benchmark::State& state, const Clip& clip) {
    CodecManager& manager = codecManager();
    const WaveFormatEx* source = clip.audio.format.get();
    WaveFormatEx pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    CodecStreamHandle stream{};
    uint32_t destBytes = 0;
    // The order matters: the suggestion completes pcm, of which only the tag is set, the stream is
    // opened with that format, and the open stream then tells how much output 4096 source bytes
    // can need.
    if (manager.formatSuggest(source, &pcm, sizeof pcm, CODEC_SUGGEST_FORMATTAG) != CodecResult::Ok ||
        manager.streamOpen(&stream, source, &pcm, 0) != CodecResult::Ok ||
        manager.streamSize(stream, kSourceBufferBytes, &destBytes, CODEC_SIZE_SOURCE) != CodecResult::Ok) {
        state.SkipWithError("the manager opens no stream for the clip");
        return;
    }
    std::vector<uint8_t> sourceBuffer(kSourceBufferBytes);
    std::vector<uint8_t> destBuffer(destBytes);
    CodecStreamHeader header;
    header.source = sourceBuffer.data();
    header.sourceBytes = kSourceBufferBytes;
    header.dest = destBuffer.data();
    header.destBytes = destBytes;
    // Prepared once with the full buffer sizes; every conversion of every iteration reuses this
    // header and stream.
    manager.streamPrepareHeader(stream, &header, 0);
    const std::vector<uint8_t>& data = clip.audio.data;

    for (auto _ : state) {
        std::size_t offset = 0;
        uint32_t carried = 0;
        std::size_t decodedBytes = 0;
        bool failed = false;
        // Each pass tops the buffer up behind the bytes left over, converts, and moves the new
        // remainder to the front. If a pass uses 4000 of 4096 bytes, 96 are carried and the next
        // one reads 4000 fresh.
        for (;;) {
            // The smaller of the free room and the data left, so it becomes 0 at the end of the
            // clip. The 441000 bytes of the mu-law clip, if wholly used each time, make 107 full
            // reads and one of 2728.
            const auto fresh = static_cast<uint32_t>(
                std::min<std::size_t>(kSourceBufferBytes - carried, data.size() - offset));
            std::memcpy(sourceBuffer.data() + carried, data.data() + offset, fresh);
            offset += fresh;
            header.sourceBytes = carried + fresh;
            if (manager.streamConvert(stream, &header, CODEC_CONVERT_BLOCKALIGN) != CodecResult::Ok) {
                state.SkipWithError("a conversion failed");
                failed = true;
                break;
            }
            decodedBytes += header.destBytesUsed;
            carried = header.sourceBytes - header.sourceBytesUsed;
            // The remainder may overlap its new place, which memmove allows and memcpy does not.
            std::memmove(sourceBuffer.data(), sourceBuffer.data() + header.sourceBytesUsed, carried);
            // Neither half would do alone: with no fresh input, carried bytes may still be
            // converted, and a pass that used nothing may just need more input. A full buffer of
            // which nothing is used also ends here, and the size check then reports it.
            if (fresh == 0 && header.sourceBytesUsed == 0)
                break;
        }
        benchmark::DoNotOptimize(destBuffer.data());
        // Leaves the loop instead of returning, so that the header and stream are still released
        // below.
        if (failed || !decodedWhole(state, clip, decodedBytes))
            break;
    }
    // The last pass left the length of its own piece here; the header is given back with the size
    // it was prepared with.
    header.sourceBytes = kSourceBufferBytes;
    manager.streamUnprepareHeader(stream, &header, 0);
    manager.streamClose(stream, 0);
    setCounters(state, clip);
}

// Used as the second half of the benchmark names, as the keys for finding their times and as
// column titles. The order must match the three registrations below.
const char* const kColumns[] = {"libavcodec", "libavcodec+s16", "manager"};

void registerBenchmarks() {
    // The first call to clips() encodes everything here, before any benchmark is timed. The
    // lambdas capture references to its elements, which outlive the loop.
    for (const Clip& clip : clips()) {
        const std::string name = clip.name;
        benchmark::RegisterBenchmark((name + "/" + kColumns[0]).c_str(), [&clip](benchmark::State& state) {
            // The unit matters beyond the console output: the adjusted CPU time is given in it,
            // and the table prints that number as milliseconds.
            decodeDirect(state, clip, false);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/" + kColumns[1]).c_str(), [&clip](benchmark::State& state) {
            decodeDirect(state, clip, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/" + kColumns[2]).c_str(), [&clip](benchmark::State& state) {
            decodeThroughManager(state, clip);
        })->Unit(benchmark::kMillisecond);
    }
}

// Keeps each benchmark's CPU time per clip for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual first, then stores one time per benchmark name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the run; without, the one run does.
        for (const Run& run : runs) {
            // A failed run leaves no time behind, so its figure in the table is 0.
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                cpuMs_[run.run_name.str()] = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                cpuMs_[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }

    void printTable() const {
        std::printf("\nDecoding a %u s clip, CPU ms per clip (lower is better)\n", kClipSeconds);
        std::printf("%-28s %12s %16s %10s %18s %22s\n", "format", kColumns[0], kColumns[1], kColumns[2],
                    "manager/libavcodec", "manager/libavcodec+s16");
        for (const Clip& clip : clips()) {
            const std::string name = clip.name;
            const double direct = find(name + "/" + kColumns[0]);
            const double directS16 = find(name + "/" + kColumns[1]);
            const double manager = find(name + "/" + kColumns[2]);
            // Ratios above 1 mean the manager took longer: 3 ms against 2 ms prints as 1.50x.
            std::printf("%-28s %12.3f %16.3f %10.3f %17.2fx %21.2fx\n", clip.name, direct, directS16, manager,
                        manager / direct, manager / directS16);
        }
    }

private:
    // Gives 0 for a benchmark that has no stored time, such as one left out by a filter.
    double find(const std::string& name) const {
        const auto found = cpuMs_.find(name);
        return found == cpuMs_.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> cpuMs_;
};

} // namespace
} // namespace cantrevo

int main(int argc, char** argv) {
    // Asked before anything else, so that the help text appears without the clips being made.
    if (cantrevo::bench::helpAsked(argc, argv)) {
        cantrevo::bench::printUsage();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    cantrevo::registerBenchmarks();
    cantrevo::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, as the reporter has no times until then.
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}

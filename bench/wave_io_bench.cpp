// The WAVE file layer against libsndfile and a bare read() loop, side by side: parsing the head of
// 1000 small files, and reading a 100 MB file block by block with the wave object's 32 KiB buffer.
#include "audio/wave_io.h"
#include "support/bench_usage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

const char* const cantrevo::bench::usageText = R"(Usage: bench_wave_io_bench [benchmark options]

The WAVE file layer against libsndfile and a bare read() loop: parsing the head of 1000 small
files, and reading a 100 MB file block by block with the wave object's 32 KiB buffer. Figures:
time per parse of all files and per read of the whole file.
)";

namespace {

using namespace cantrevo;

constexpr int smallFileCount = 1000;
// Shared by the three read benchmarks: one 100 MiB pass takes 3200 blocks of this size.
constexpr int32_t ioBufferBytes = 32 * 1024;
constexpr std::size_t largeFileBytes = 100u * 1024 * 1024;

// Filled once by makeFixtures before any benchmark runs and only read by the benchmarks
// afterwards; main removes the folder at the end.
std::filesystem::path folder;
std::vector<std::string> smallFiles;
std::string largeFile;

// Writes the lowest byte first, as RIFF needs on any host: 44100 is 0xAC44, so four bytes come out
// as 44 AC 00 00.
void putLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i)));
}

// A 16-bit stereo PCM file at 44 100 Hz with the common 44-byte head.
void writeWave(const std::string& name, std::size_t dataBytes) {
    std::ofstream out(name, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte head: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's head make 36. With 4096 data bytes it is 4132, in a file of 4140. The sum has
    // to fit in 32 bits.
    putLE(out, static_cast<uint32_t>(36 + dataBytes), 4);
    out.write("WAVEfmt ", 8);
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, 2, 2);
    putLE(out, 44'100, 4);
    // Bytes per second: 44100 frames of 4 bytes, two channels of 2 bytes each.
    putLE(out, 176'400, 4);
    putLE(out, 4, 2);
    putLE(out, 16, 2);
    out.write("data", 4);
    putLE(out, static_cast<uint32_t>(dataBytes), 4);
    std::vector<char> samples(1 << 20);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<char>(i * 13);
    // The 1 MiB pattern is written repeatedly, the last time cut to what is left: a small file
    // takes one write of 4096 bytes, the large one 100 full writes.
    for (std::size_t left = dataBytes; left > 0;) {
        const std::size_t now = std::min(left, samples.size());
        out.write(samples.data(), static_cast<std::streamsize>(now));
        left -= now;
    }
}

void makeFixtures() {
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/cantrevo-bench-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    folder = pattern;
    for (int i = 0; i < smallFileCount; ++i) {
        smallFiles.push_back((folder / ("small" + std::to_string(i) + ".wav")).string());
        writeWave(smallFiles.back(), 4096);
    }
    largeFile = (folder / "large.wav").string();
    writeWave(largeFile, largeFileBytes);
}

void parseOurs(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& name : smallFiles) {
            // Declared inside the loop, so each parse starts with an empty pointer and releasing
            // the block counts in the measured time.
            std::unique_ptr<WaveIOBlock> block;
            if (wioReadWaveHeader(block, name) != 0)
                state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * smallFileCount);
}

void parseSndfile(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& name : smallFiles) {
            SF_INFO info{};
            SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
            if (!file)
                state.SkipWithError("sf_open failed");
            benchmark::DoNotOptimize(info);
            sf_close(file);
        }
    }
    state.SetItemsProcessed(state.iterations() * smallFileCount);
}

void parseBareRead(benchmark::State& state) {
    // Room for the 44-byte head and 20 bytes of samples; since each small file has 4140 bytes, a
    // shorter read is treated as a failure.
    char head[64];
    for (auto _ : state) {
        for (const auto& name : smallFiles) {
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::read(fd, head, sizeof head) != sizeof head)
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(head);
            ::close(fd);
        }
    }
    state.SetItemsProcessed(state.iterations() * smallFileCount);
}

void readOurs(benchmark::State& state) {
    std::unique_ptr<WaveIOBlock> block;
    // The head is parsed once, outside the timed loop; each pass then opens, reads and closes
    // through the same block.
    if (wioReadWaveHeader(block, largeFile) != 0) {
        state.SkipWithError("parse failed");
        return;
    }
    std::vector<char> buffer(ioBufferBytes);
    int64_t total = 0;
    for (auto _ : state) {
        // The block outlives the pass, so the position is put back to the start before the file is
        // opened again.
        block->position = 0;
        if (wioOpenForRead(block.get()) != 0 || wioSetIOBuffer(block.get(), ioBufferBytes) != 0)
            state.SkipWithError("open failed");
        int32_t got = 0;
        // Zero and negative results both end the pass, so only bytes really delivered are added to
        // the total.
        while ((got = wioRead(block.get(), buffer.data(), ioBufferBytes)) > 0)
            total += got;
        wioCloseFile(block.get());
    }
    state.SetBytesProcessed(total);
}

void readSndfile(benchmark::State& state) {
    std::vector<short> frames(ioBufferBytes / sizeof(short));
    // libsndfile counts frames, not bytes: 16384 shorts are 8192 stereo frames, the same 32 KiB
    // per call as the other two readers.
    const sf_count_t framesPerBlock = static_cast<sf_count_t>(frames.size() / 2);
    int64_t total = 0;
    for (auto _ : state) {
        SF_INFO info{};
        // Opening also parses the head, so here that cost falls within every timed pass.
        SNDFILE* file = sf_open(largeFile.c_str(), SFM_READ, &info);
        if (!file) {
            state.SkipWithError("sf_open failed");
            break;
        }
        sf_count_t got = 0;
        while ((got = sf_readf_short(file, frames.data(), framesPerBlock)) > 0)
            total += got * 4;
        sf_close(file);
    }
    state.SetBytesProcessed(total);
}

void readBare(benchmark::State& state) {
    std::vector<char> buffer(ioBufferBytes);
    int64_t total = 0;
    for (auto _ : state) {
        const int fd = ::open(largeFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        ssize_t got = 0;
        // Reads the file from its first byte, head included, so a pass counts 44 bytes more than
        // the sample data: 3200 full blocks and a last one of 44.
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += got;
        ::close(fd);
    }
    state.SetBytesProcessed(total);
}

} // namespace

// An iteration covers the whole set, so the time shown is for 1000 files, while the item rate is
// per file.
BENCHMARK(parseOurs)->Name("parse 1000 small files/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(parseSndfile)->Name("parse 1000 small files/libsndfile")->Unit(benchmark::kMicrosecond);
BENCHMARK(parseBareRead)
    ->Name("parse 1000 small files/bare open+read 64+close")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(readOurs)->Name("read 100 MB by 32 KiB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(readSndfile)
    ->Name("read 100 MB by 32 KiB/libsndfile sf_readf_short")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(readBare)->Name("read 100 MB by 32 KiB/bare read()")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (cantrevo::bench::helpAsked(argc, argv)) {
        cantrevo::bench::printUsage();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Must come before the benchmarks run, since they take the file names from the globals. The
    // help request is answered earlier, so it writes no files.
    makeFixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    // The error code overload does not throw on a failed removal; the failure becomes exit status
    // 1 instead.
    std::filesystem::remove_all(folder, error);
    return error ? 1 : 0;
}

// Auditioning three 1 s 16-bit stereo 44100 Hz files through the engine to the null device, with no
// delay between them: how long Play takes until the device reports the first sample heard, and the
// gap between the end of one file and the first sample heard of the next. Each figure is given as the
// least and the median of the runs.
#include "app/audition_engine.h"
#include "app/wave_details.h"
#include "platform/events/message_loop.h"
#include "platform/sound/sound_device.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "support/bench_usage.h"
#include "support/run_summary.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sndfile.h>
#include <thread>
#include <vector>

#include <QTemporaryDir>

namespace cantrevo {

// Writes three short wave files into a temporary folder, then plays them through a newly made
// engine in each iteration, timing by polling the wave output's state and position between short
// turns of the event loop. The view supplies the engine with the file names and ignores whatever
// it is told to show. The files are written and the null device is chosen before the timed loop,
// as every iteration relies on both. Each iteration adds one figure to each of two lists, which
// are summed up after the last run.
const char* const bench::usageText =
    R"(Usage: bench_audition_bench [benchmark options]

Auditions three 1 s 16-bit stereo 44100 Hz files through the auditioning engine to the null sound
device, with no delay between files, five times. Figures, each as the least (_min) and the median
(_median) of the runs, in milliseconds:
  play_to_first_heard_ms     from Play until the device reports the first sample heard
  gap_between_files_ms_max   the longest gap in a run between the end of one file and the first
                             sample heard of the next
The time per iteration is the whole run of three files.
)";

namespace {

using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 44100;
constexpr int files = 3;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Fills both channels with one constant level. False when the file cannot be opened, takes fewer
// frames than asked, or fails to close.
bool writeSecond(const QString& path) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Samples are interleaved, so a second of stereo needs 44100 * 2 = 88200 shorts, while
    // sf_writef_short counts whole frames and is asked for 44100.
    const std::vector<short> frames(static_cast<std::size_t>(sampleRate) * 2, 1000);
    const bool written = sf_writef_short(file, frames.data(), sampleRate) == sampleRate;
    // The close stands first in the test so that it also happens after a short write.
    return sf_close(file) == 0 && written;
}

// A window with one list that shows nothing.
class ListOnlyView : public AuditionView {
public:
    QStringList entries;
    // The list asked about is ignored: every WindowList has the same entries.
    int entryCount(WindowList) const override { return static_cast<int>(entries.size()); }
    QString entry(WindowList, int index) const override { return entries.at(index); }
    int selectedEntry(WindowList) const override { return -1; }
    void selectEntry(WindowList, int) override {}
    void showPlayingList(std::optional<WindowList>) override {}
    void showDetails(const WaveDetails&) override {}
    void showElapsed(const QString&) override {}
    void showProgress(int) override {}
    void putOutClipLights() override {}
    void showPaused(bool) override {}
    void checkButtons() override {}
    void reportUnreadable(const QString&) override {}
    void reportFileNotFound() override {}
    void reportError(const QString&) override {}
};

// Runs the event loop in short steps, so that moments are taken within a fraction of a millisecond.
void step() {
    // The waiting loops handle events nowhere else; without this call they would only sleep.
    processPendingEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void BM_AuditionThreeFilesWithoutDelay(benchmark::State& state) {
    QTemporaryDir folder;
    ListOnlyView view;
    for (int i = 0; i < files; ++i) {
        view.entries << folder.filePath(QStringLiteral("take%1.wav").arg(i));
        if (!writeSecond(view.entries.back())) {
            state.SkipWithError("the test files could not be written");
            return;
        }
    }
    chooseSoundDevice("null");
    std::vector<double> firstHeard;
    std::vector<double> longestGaps;
    for (auto _ : state) {
        MMWaveFile player;
        MMWaveOut output;
        MMWaveFile details;
        player.setOutput(&output);
        output.setTimeFormat(tfMillisecond);
        // Declared last and so destroyed first, while the player, output and details handed to it
        // still exist.
        AuditionEngine engine(player, output, details, view);

        const auto pressed = Clock::now();
        engine.play(WindowList::Audition);
        // The wait ends on a position past zero, not on the start of playing, and notices it up to
        // about one step late.
        while (output.Position() <= 0)
            step();
        const double firstHeardMs = msBetween(pressed, Clock::now());
        std::vector<double> gapsMs;
        for (int next = 1; next < files; ++next) {
            while (output.State() & wosPlaying)
                step();
            const auto ended = Clock::now();
            // Both tests are needed: the playing bit may be set before a sample is heard, and a
            // position above zero may still belong to the file that ended.
            while (!(output.State() & wosPlaying) || output.Position() <= 0)
                step();
            gapsMs.push_back(msBetween(ended, Clock::now()));
        }
        while (output.IsOpen())
            step();
        // Manual time is given in seconds, so 3200 ms becomes 3.2. It runs until the output has
        // closed, not just to the last sample.
        state.SetIterationTime(msBetween(pressed, Clock::now()) / 1000);
        firstHeard.push_back(firstHeardMs);
        // There are files - 1 = 2 gaps to choose from; with a single file there would be no
        // maximum to dereference.
        longestGaps.push_back(*std::max_element(gapsMs.begin(), gapsMs.end()));
    }
    bench::reportMinAndMedian(state, "play_to_first_heard_ms", firstHeard);
    bench::reportMinAndMedian(state, "gap_between_files_ms_max", longestGaps);
}
BENCHMARK(BM_AuditionThreeFilesWithoutDelay)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace cantrevo

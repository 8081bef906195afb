// Check Files Are Valid over a list of 10 000 small WAVE files, every one loaded into the file
// player's wave, on its own and in the window (whose player hands each format down its chain), next
// to parsing the same files' headers alone. The files are made in a temporary folder and removed.
#include "app/audition_lists.h"
#include "app/file_checks.h"
#include "app/main_window.h"
#include "audio/wave_io.h"
#include "components/message_dialog.h"
#include "playback/wave_file.h"
#include "support/bench_usage.h"
#include "support/small_waves.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

// Three benchmarks share one set of files, written on first use and kept until the process ends.
// Both check benchmarks set a message hook before their timed loop, which counts each message and
// answers OK, and clear it afterwards. The third reads the headers with no list, player or window,
// as a baseline.
const char* const cantrevo::bench::usageText = R"(Usage: bench_file_checks_bench [benchmark options]

Check Files Are Valid over a list of 10 000 small WAVE files, on its own and in the window, next to
parsing the same files' headers alone. Figures: time per check, files, reports (files reported).
)";

namespace {

constexpr int fileCount = 10000;

// An empty list means not written yet: the first caller has take0.wav to take9999.wav written,
// ahead of its timed loop, and later callers get the same paths. The static folder keeps them on
// disk.
const QStringList& files() {
    static QTemporaryDir dir;
    static QStringList paths;
    if (paths.isEmpty()) {
        QStringList names;
        for (int i = 0; i < fileCount; ++i)
            names.append(QStringLiteral("take%1.wav").arg(i));
        paths = cantrevo::bench::writeSmallWaves(dir.path(), names);
    }
    return paths;
}

void BM_CheckFilesAreValid(benchmark::State& state) {
    QListWidget audlist;
    QListWidget passedList;
    cantrevo::AuditionLists lists(audlist, passedList);
    lists.audition().replace(files());
    cantrevo::MMWaveFile player;
    int reports = 0;
    cantrevo::setMessageHook([&](const cantrevo::MessageRequest&) {
        ++reports;
        return cantrevo::MessageButton::OK;
    });
    // Apart from the callback that loads a path into the one reused player, the callbacks given
    // here do nothing.
    cantrevo::FileChecks checks(
        lists,
        {nullptr, [](const QString&) {}, [] {},
         [&](const QString& path) { player.LoadFromFile(QFile::encodeName(path).toStdString()); }, [] {}});
    for (auto _ : state)
        checks.checkFilesAreValid(cantrevo::WindowList::Audition);
    // The hook holds a reference to the local reports, so it must be gone before this function
    // returns.
    cantrevo::setMessageHook(nullptr);
    state.counters["files"] = fileCount;
    state.counters["reports"] = reports;
}

void BM_CheckFilesAreValidInTheWindow(benchmark::State& state) {
    static QTemporaryDir home;
    // Both variables are set before the window is built, so that what it looks up through them
    // lies in the temporary home.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    cantrevo::MainWindow window;
    window.audList().addItems(files());
    // QAction::trigger does nothing on a disabled action, so the window's buttons are checked
    // after the items are added and before the loop.
    window.checkButtons();
    int reports = 0;
    cantrevo::setMessageHook([&](const cantrevo::MessageRequest&) {
        ++reports;
        return cantrevo::MessageButton::OK;
    });
    for (auto _ : state)
        window.commandAction(QStringLiteral("CheckFilesAreValid1"))->trigger();
    cantrevo::setMessageHook(nullptr);
    state.counters["files"] = fileCount;
    state.counters["reports"] = reports;
}

void BM_ParseHeadersAlone(benchmark::State& state) {
    // The names are encoded ahead of the loop, so that the conversion is not timed with the header
    // reads.
    std::vector<std::string> names;
    for (const QString& path : files())
        names.push_back(QFile::encodeName(path).toStdString());
    for (auto _ : state) {
        int parsed = 0;
        for (const std::string& name : names) {
            std::unique_ptr<cantrevo::WaveIOBlock> block;
            parsed += cantrevo::wioReadWaveHeader(block, name) == 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["files"] = fileCount;
}

} // namespace

BENCHMARK(BM_CheckFilesAreValid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckFilesAreValidInTheWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHeadersAlone)->Unit(benchmark::kMillisecond);

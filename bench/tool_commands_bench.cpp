// The batch conversion and the Copy command over 200 one-minute 16-bit stereo files at 44100 Hz, each
// run through the real command (its dialogs answered at once) beside the same work done by sox (one
// conversion to 8-bit mono 22050 Hz per file, quick resampler) and by one cp of all 200 files, in the
// same run. Counters: ours_ms, peer_ms and ours/peer per run of all 200 files.
#include "../tests/audio/wave_fixtures.h"
#include "../tests/dialogs/window_stand_in.h"
#include "components/message_dialog.h"
#include "dialogs/batch_wave_format.h"
#include "dialogs/conversion_commands.h"
#include "dialogs/copy_commands.h"
#include "dialogs/copy_dir.h"
#include "dialogs/wave_file_dialog.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Handed to posix_spawnp so that the child processes inherit this process's environment.
extern char** environ;

namespace cantrevo {
namespace {

// Besides sizing the source set, this is the count that both benchmarks check their results
// against.
constexpr int fileCount = 200;
constexpr uint32_t rate = 44'100;
constexpr int seconds = 60;

// A minute of a two-tone 16-bit stereo signal.
QByteArray toneFile() {
    fixtures::Bytes samples;
    // 60 s of 44100 frames at 4 bytes come to 10,584,000 bytes, reserved at once to avoid repeated
    // growth.
    samples.reserve(static_cast<std::size_t>(seconds) * rate * 4);
    // Appends one sample, low byte first as WAVE data requires. The value is truncated to a signed
    // 16-bit number and then made unsigned so that the shift is a plain bit move: -2 becomes
    // 0xFFFE and is stored as FE FF.
    const auto put = [&](double value) {
        const auto sample = static_cast<uint16_t>(static_cast<int16_t>(value));
        samples.push_back(static_cast<uint8_t>(sample));
        samples.push_back(static_cast<uint8_t>(sample >> 8));
    };
    for (uint32_t frame = 0; frame < seconds * rate; ++frame) {
        const double t = static_cast<double>(frame) / rate;
        // Left is 440 Hz and right 660 Hz. Both amplitudes stay well inside the 16-bit range,
        // which the cast in put relies on.
        put(12'000 * std::sin(2 * M_PI * 440 * t));
        put(9'000 * std::sin(2 * M_PI * 660 * t));
    }
    const fixtures::Bytes wave = fixtures::pcmWave(2, rate, 16, samples);
    // The QByteArray takes its own copy of the bytes, so the local buffer may go away on return.
    return {reinterpret_cast<const char*>(wave.data()), static_cast<qsizetype>(wave.size())};
}

// Owns the temporary folder that holds the source files and every output folder; all of it is
// deleted together with this object.
struct Sources {
    QTemporaryDir dir;
    QStringList paths;
    QString folder(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Makes the files on the first call and hands out the same set afterwards, with an empty path list
// standing for "not made yet". If a file cannot be opened or fully written, the list holds just
// the files finished before it.
const Sources& sources() {
    static Sources made;
    if (made.paths.isEmpty()) {
        QDir().mkpath(made.folder("in"));
        const QByteArray tone = toneFile();
        for (int i = 0; i < fileCount; ++i) {
            QFile file(made.folder("in") + QStringLiteral("/take%1.wav").arg(i, 3, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(tone) != tone.size())
                return made;
            made.paths.append(file.fileName());
        }
    }
    return made;
}

// An empty folder of that name, written back to the disk, so that no run pays for the last one's
// writes.
void emptyFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::sync();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a program found through PATH and waits for it; true only for a normal exit with status 0.
// The words are taken by value because argv needs writable strings, and they must not be changed
// once their pointers have been collected.
bool run(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns an error number rather than -1, so anything but 0 means that no child
    // was started.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // WIFEXITED comes first because a child ended by a signal has no exit status to compare.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs action on the modal dialog of that type once it shows.
template <class Dialog>
void whenShown(QTimer& watch, std::function<void(Dialog&)> action) {
    // The timer must be started before the command, which then blocks in its dialog's event loop;
    // the timeouts are delivered by that loop. Polling stops before action runs, so a further
    // timeout cannot start it a second time.
    QObject::connect(&watch, &QTimer::timeout, [&watch, action] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            watch.stop();
            action(*dialog);
        }
    });
    watch.start(1);
}

// Turns summed seconds into milliseconds per run: 6 s over 3 iterations gives 2000. The ratio is 0
// when the peer has no time recorded.
void report(benchmark::State& state, double ours, double peer) {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["peer_ms"] = peer / runs * 1000;
    state.counters["ours/peer"] = peer > 0 ? ours / peer : 0;
}

// Failures leave the loop with break instead of return, so the previous file hook is still put
// back afterwards.
void BM_BatchConversionOf200FilesBesideSox(benchmark::State& state) {
    const Sources& in = sources();
    const QString ours = in.folder("converted");
    const QString theirs = in.folder("sox");
    // Stands in for the file selection by answering each request with all the source files.
    const WaveFileHook previousFiles = setWaveFileHook([&](const WaveFileRequest&) { return in.paths; });
    double oursSeconds = 0;
    double soxSeconds = 0;
    for (auto _ : state) {
        emptyFolder(ours);
        test::WindowStandIn window;
        QTimer watch;
        whenShown<BatchWaveFormat>(watch, [&](BatchWaveFormat& dialog) {
            dialog.findChild<QLineEdit*>("deBatConvDir")->setText(ours);
            // These three choices match the -c 1, -b 8 and -r 22050 given to sox below, so both
            // sides produce the same format.
            for (const char* choice : {"rbMono", "rb8Bits", "rb22050Hz"})
                dialog.findChild<QAbstractButton*>(choice)->setChecked(true);
            dialog.findChild<QPushButton*>("bbOK")->click();
        });
        auto start = std::chrono::steady_clock::now();
        runBatchConversion(window);
        const double oursOnce = secondsSince(start);
        // The benchmark's own time is our command alone; the sox part of the iteration shows up
        // just in the counters.
        state.SetIterationTime(oursOnce);
        oursSeconds += oursOnce;
        if (window.entries(WindowList::Audition).size() != fileCount) {
            state.SkipWithError("the batch did not convert every file");
            break;
        }

        emptyFolder(theirs);
        start = std::chrono::steady_clock::now();
        for (const QString& path : in.paths) {
            const std::string target = (theirs + u'/' + QFileInfo(path).fileName()).toStdString();
            // One sox process is started per file, so the peer time includes 200 process starts.
            if (!run(
                    {"sox", path.toStdString(), "-b", "8", "-c", "1", "-r", "22050", target, "rate", "-q"})) {
                state.SkipWithError("sox could not be run (scripts/setup installs it)");
                break;
            }
        }
        soxSeconds += secondsSince(start);
    }
    setWaveFileHook(previousFiles);
    report(state, oursSeconds, soxSeconds);
}
BENCHMARK(BM_BatchConversionOf200FilesBesideSox)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Follows the same pattern as the batch benchmark, with the message hook in place of the file
// hook.
void BM_CopyOf200FilesBesideCp(benchmark::State& state) {
    const Sources& in = sources();
    const QString ours = in.folder("copied");
    const QString theirs = in.folder("cp");
    // The clear-list question that ends the run is answered No.
    const MessageHook previousMessages =
        setMessageHook([](const MessageRequest&) { return MessageButton::No; });
    double oursSeconds = 0;
    double cpSeconds = 0;
    for (auto _ : state) {
        emptyFolder(ours);
        test::WindowStandIn window;
        window.setEntries(WindowList::Passed, in.paths);
        CopyCommand copy(window);
        QTimer watch;
        whenShown<CopyDir>(watch, [&](CopyDir& dialog) {
            dialog.findChild<QLineEdit*>("deCopyto")->setText(ours);
            dialog.findChild<QPushButton*>("bbOK")->click();
        });
        auto start = std::chrono::steady_clock::now();
        copy.copyPassedFiles();
        const double oursOnce = secondsSince(start);
        state.SetIterationTime(oursOnce);
        oursSeconds += oursOnce;
        // Success is judged by the files found in the target folder, not by anything the command
        // reports.
        if (QDir(ours).entryList(QDir::Files).size() != fileCount) {
            state.SkipWithError("the copy did not copy every file");
            break;
        }

        emptyFolder(theirs);
        // A single cp gets all the paths with the target folder last, so the peer pays for one
        // process start. The word list is built before the clock starts.
        std::vector<std::string> words{"cp"};
        for (const QString& path : in.paths)
            words.push_back(path.toStdString());
        words.push_back(theirs.toStdString());
        start = std::chrono::steady_clock::now();
        if (!run(words)) {
            state.SkipWithError("cp could not be run");
            break;
        }
        cpSeconds += secondsSince(start);
    }
    setMessageHook(previousMessages);
    report(state, oursSeconds, cpSeconds);
}
BENCHMARK(BM_CopyOf200FilesBesideCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace cantrevo

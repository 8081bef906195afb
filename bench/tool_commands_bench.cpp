// The batch conversion and the Copy command over 200 one-minute 16-bit stereo files at 44100 Hz, each
// run through the real command (its dialogs answered at once) beside the same work done by other
// programs, every side warmed by one untimed run and the sides taken in turn, in a changing order.
// The batch is timed whole process against whole process: this binary started to convert the 200
// files once, beside sox converting each file to 8-bit mono 22050 Hz doing the same work (every other
// frame dropped, no dither) and, named as such, with its filtered quick resampler (rate -q). The copy
// is timed in this process beside one cp of all 200 files.
#include "../tests/audio/wave_fixtures.h"
#include "../tests/dialogs/window_stand_in.h"
#include "components/message_dialog.h"
#include "dialogs/batch_wave_format.h"
#include "dialogs/conversion_commands.h"
#include "dialogs/copy_commands.h"
#include "dialogs/copy_dir.h"
#include "dialogs/wave_file_dialog.h"
#include "support/bench_usage.h"
#include "support/child_process.h"
#include "support/run_summary.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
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

const char* const cantrevo::bench::usageText = R"(Usage: bench_tool_commands_bench [benchmark options]
       bench_tool_commands_bench --batch-once SOURCE_FOLDER TARGET_FOLDER

The batch conversion and the Copy command over 200 one-minute 16-bit stereo 44100 Hz files (2 GB,
made in a temporary folder), each through the real command with its dialogs answered at once. Each
side is run once untimed first; then every run times all sides in turn, starting with another side
each run. Figures, each as the least (_min) and the median (_median) of the runs, in ms:
  BM_BatchConversionOf200FilesBesideSox, whole process against whole process, to 8-bit mono 22050 Hz:
      ours_ms            this binary with --batch-once (our converter drops or repeats frames)
      sox_downsample_ms  sox -D IN -b 8 -c 1 -r 22050 OUT downsample 2, once per file (the same work)
      sox_rate_q_ms      sox IN -b 8 -c 1 -r 22050 OUT rate -q, once per file (filtered, more work)
    ours/sox_downsample and ours/sox_rate_q: ratios of the medians.
  BM_CopyOf200FilesBesideCp, seven runs:
      ours_ms   the Copy command in this process
      cp_ms     one cp of all 200 files
    ours/cp: the ratio of the medians.
--batch-once converts every .wav of SOURCE_FOLDER into TARGET_FOLDER through the batch command and
exits (0 when all were converted).
)";

namespace cantrevo {
namespace {

using bench::runToEnd;
using bench::selfPath;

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

// The batch command converting every file of sources into folder, to 8-bit mono 22050 Hz; true when
// each was converted.
bool convertBatch(const QStringList& sources, const QString& folder) {
    const WaveFileHook previousFiles = setWaveFileHook([&](const WaveFileRequest&) { return sources; });
    test::WindowStandIn window;
    QTimer watch;
    whenShown<BatchWaveFormat>(watch, [&](BatchWaveFormat& dialog) {
        dialog.findChild<QLineEdit*>("deBatConvDir")->setText(folder);
        for (const char* choice : {"rbMono", "rb8Bits", "rb22050Hz"})
            dialog.findChild<QAbstractButton*>(choice)->setChecked(true);
        dialog.findChild<QPushButton*>("bbOK")->click();
    });
    runBatchConversion(window);
    setWaveFileHook(previousFiles);
    return window.entries(WindowList::Audition).size() == sources.size();
}

// sox once per file, with these effects behind the output name.
bool soxEach(const QStringList& sources, const QString& folder, const std::vector<std::string>& before,
             const std::vector<std::string>& effects) {
    for (const QString& path : sources) {
        std::vector<std::string> words{"sox"};
        words.insert(words.end(), before.begin(), before.end());
        for (const char* word : {"-b", "8", "-c", "1", "-r", "22050"})
            words.emplace_back(word);
        words.insert(words.begin() + 1 + static_cast<std::ptrdiff_t>(before.size()), path.toStdString());
        words.push_back((folder + u'/' + QFileInfo(path).fileName()).toStdString());
        words.insert(words.end(), effects.begin(), effects.end());
        if (!runToEnd(words))
            return false;
    }
    return true;
}

void BM_BatchConversionOf200FilesBesideSox(benchmark::State& state) {
    const Sources& in = sources();
    const QString out = in.folder("converted");
    std::vector<bench::Side> sides{
        {"ours_ms",
         [&] {
             return runToEnd({selfPath(), "--batch-once", in.folder("in").toStdString(), out.toStdString()});
         },
         {}},
        {"sox_downsample_ms",
         [&] {
             return soxEach(in.paths, out, {"-D"}, {"downsample", "2"});
         },
         {}},
        {"sox_rate_q_ms",
         [&] {
             return soxEach(in.paths, out, {}, {"rate", "-q"});
         },
         {}},
    };
    bench::compareSides(
        state, sides, [&] { emptyFolder(out); },
        "a side could not convert every file (scripts/setup installs sox)");
}
BENCHMARK(BM_BatchConversionOf200FilesBesideSox)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_CopyOf200FilesBesideCp(benchmark::State& state) {
    const Sources& in = sources();
    const QString out = in.folder("copied");
    // The clear-list question that ends the run is answered No.
    const MessageHook previousMessages =
        setMessageHook([](const MessageRequest&) { return MessageButton::No; });
    std::vector<bench::Side> sides{
        {"ours_ms",
         [&] {
             test::WindowStandIn window;
             window.setEntries(WindowList::Passed, in.paths);
             CopyCommand copy(window);
             QTimer watch;
             whenShown<CopyDir>(watch, [&](CopyDir& dialog) {
                 dialog.findChild<QLineEdit*>("deCopyto")->setText(out);
                 dialog.findChild<QPushButton*>("bbOK")->click();
             });
             copy.copyPassedFiles();
             return QDir(out).entryList(QDir::Files).size() == fileCount;
         },
         {}},
        {"cp_ms",
         [&] {
             std::vector<std::string> words{"cp"};
             for (const QString& path : in.paths)
                 words.push_back(path.toStdString());
             words.push_back(out.toStdString());
             return runToEnd(words) && QDir(out).entryList(QDir::Files).size() == fileCount;
         },
         {}},
    };
    bench::compareSides(
        state, sides, [&] { emptyFolder(out); }, "a side did not copy every file");
    setMessageHook(previousMessages);
}
BENCHMARK(BM_CopyOf200FilesBesideCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The child of --batch-once: 0 when every .wav of source was converted into target.
int batchOnce(const QString& source, const QString& target) {
    QStringList files;
    for (const QString& name : QDir(source).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        files.append(source + u'/' + name);
    return !files.isEmpty() && convertBatch(files, target) ? 0 : 1;
}

} // namespace
} // namespace cantrevo

int main(int argc, char** argv) {
    using namespace cantrevo;
    if (bench::helpAsked(argc, argv)) {
        bench::printUsage();
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--batch-once")
        return batchOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    selfPath() = QCoreApplication::applicationFilePath().toStdString();
    return bench::runBenchmarks(argc, argv);
}

// The finder over a tree of 100 000 files in 5 000 folders, and the search dialog filling its
// results list over the same tree as a person's search does, next to find(1) with the same
// case-insensitive pattern on the same tree. Each run must find every one of the tree's 70 000
// WAVE files (find's count is read from its output). The tree is made in a temporary folder and
// removed.
#include "../tests/dialogs/window_stand_in.h"
#include "components/find_file.h"
#include "dialogs/single_search.h"
#include "support/bench_usage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

extern char** environ;

const char* const cantrevo::bench::usageText = R"(Usage: bench_find_file_bench [benchmark options]

Searches a tree of 100 000 files in 5 000 folders (70 000 of them .wav or .WAV), made in a temporary
folder, for *.wav in any case:
  BM_FindFile      the file finder, recursing
  BM_SearchDialog  the search dialog filling its results list as a person's search does
  BM_FindCommand   find(1) -iname '*.wav' on the same tree, its output counted
Every run must find all 70 000 files, or the benchmark fails. Figures: time per search, found, and
closing lines with each of ours as a multiple of find's time.
)";

namespace {

constexpr int topFolders = 50;
constexpr int subfoldersPerTop = 99; // 50 + 50 * 99 = 5 000 folders
constexpr int filesPerFolder = 20;   // 100 000 files, two thirds of them .wav or .WAV
constexpr int waveFilesPerFolder = 14;
constexpr std::size_t waveFileCount =
    std::size_t{topFolders + topFolders * subfoldersPerTop} * waveFilesPerFolder;

QByteArray treeRoot;

bool makeFiles(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0755) != 0)
        return false;
    static const char* const extensions[] = {"wav", "WAV", "txt"};
    for (int i = 0; i < filesPerFolder; ++i) {
        const std::string file = folder + "/take" + std::to_string(i) + "." + extensions[i % 3];
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

bool buildTree(const std::string& root) {
    for (int top = 0; top < topFolders; ++top) {
        const std::string topFolder = root + "/bank" + std::to_string(top);
        if (!makeFiles(topFolder))
            return false;
        for (int sub = 0; sub < subfoldersPerTop; ++sub) {
            if (!makeFiles(topFolder + "/session" + std::to_string(sub)))
                return false;
        }
    }
    return true;
}

// False, and the benchmark marked failed, when a search did not find every WAVE file of the tree.
bool foundAll(benchmark::State& state, std::size_t found) {
    if (found == waveFileCount)
        return true;
    const std::string error =
        "found " + std::to_string(found) + " files, not the tree's " + std::to_string(waveFileCount);
    state.SkipWithError(error.c_str());
    return false;
}

void BM_FindFile(benchmark::State& state) {
    cantrevo::FindFile finder;
    finder.setDirectory(QString::fromUtf8(treeRoot));
    finder.setFilter(QStringLiteral("*.wav"));
    finder.setRecurse(true);
    for (auto _ : state) {
        finder.Execute();
        if (!foundAll(state, static_cast<std::size_t>(finder.Files().size())))
            break;
    }
    state.counters["found"] = static_cast<double>(finder.Files().size());
}

// The dialog shown, searching the tree as a folder with its default pattern: its counters, folder
// and results list are brought up to date and the event loop turned as often as it does for the
// user; each run starts with an empty results list.
void BM_SearchDialog(benchmark::State& state) {
    cantrevo::test::WindowStandIn window;
    cantrevo::SingleSearch dialog(window);
    dialog.show();
    auto* folder = dialog.findChild<QLineEdit*>(QStringLiteral("deSpecDir"));
    auto* start = dialog.findChild<QPushButton*>(QStringLiteral("bbStart"));
    auto* clear = dialog.findChild<QPushButton*>(QStringLiteral("bbClear"));
    folder->setText(QString::fromUtf8(treeRoot));
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear->click();
        QApplication::processEvents();
        state.ResumeTiming();
        start->click();
        found = static_cast<std::size_t>(dialog.results().size());
        if (!foundAll(state, found))
            break;
    }
    state.counters["found"] = static_cast<double>(found);
}

// Runs find with its output on a pipe and counts the names it prints; -1 when it cannot be run or
// fails.
long runFindCounting(char* const argv[]) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t child = 0;
    const bool started = ::posix_spawnp(&child, "find", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    long lines = 0;
    char buffer[65536];
    for (ssize_t got = 0; started && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        lines += std::count(buffer, buffer + got, '\n');
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (!started || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return lines;
}

void BM_FindCommand(benchmark::State& state) {
    char find[] = "find";
    char iname[] = "-iname";
    char pattern[] = "*.wav";
    char* const argv[] = {find, treeRoot.data(), iname, pattern, nullptr};
    long found = 0;
    for (auto _ : state) {
        found = runFindCounting(argv);
        if (found < 0) {
            state.SkipWithError("find could not be run or failed");
            break;
        }
        if (!foundAll(state, static_cast<std::size_t>(found)))
            break;
    }
    state.counters["found"] = static_cast<double>(found);
}

BENCHMARK(BM_FindFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SearchDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints as usual and keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                msPerRun[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> msPerRun;
};

} // namespace

int main(int argc, char** argv) {
    if (cantrevo::bench::helpAsked(argc, argv)) {
        cantrevo::bench::printUsage();
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    treeRoot = QFile::encodeName(dir.path()) + "/tree";
    if (!dir.isValid() || ::mkdir(treeRoot.constData(), 0755) != 0 || !buildTree(treeRoot.toStdString())) {
        std::fprintf(stderr, "cannot build the tree under %s\n", treeRoot.constData());
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double finderMs = reporter.msPerRun["BM_FindFile"];
    const double dialogMs = reporter.msPerRun["BM_SearchDialog"];
    const double findMs = reporter.msPerRun["BM_FindCommand"];
    if (finderMs > 0 && findMs > 0)
        std::printf("finder %.1f ms, find %.1f ms: %.2fx find's time\n", finderMs, findMs, finderMs / findMs);
    if (dialogMs > 0 && findMs > 0)
        std::printf("search dialog %.1f ms, find %.1f ms: %.2fx find's time\n", dialogMs, findMs,
                    dialogMs / findMs);
    benchmark::Shutdown();
    return 0;
}

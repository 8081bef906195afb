// Choosing a folder of WAVE files: the Audition list filled through the unique add and painted, for
// 1 000 and 10 000 files side by side, on its own and in the window through its folder tree, next to
// a plain readdir + stat walk of the same folder. The folders are made in a temporary folder, which
// is also the window's home, and removed.
#include "app/audition_lists.h"
#include "app/folder_scan.h"
#include "app/main_window.h"
#include "components/shell_tree.h"
#include "support/bench_usage.h"
#include "support/small_waves.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <QtGlobal>

// Each size's folder is made once, on first use, and shared by the three benchmarks. The two list
// benchmarks put the list back to empty and painted with the clock paused, then time the filling
// and one immediate repaint. The walk opens and reads the folder afresh in each iteration and
// counts its regular files.
const char* const cantrevo::bench::usageText = R"(Usage: bench_folder_scan_bench [benchmark options]

Chooses a folder of 1 000 and of 10 000 WAVE files: the Audition list filled and painted, on its own
and in the window through its folder tree, next to a plain readdir + stat walk of the same folder.
Figures: time per choice, entries.
)";

namespace {

// Returns an empty string when the folder cannot be made or a file is not written. For 1000 it is
// folder1000, holding Take 0.wav, Take 1.WAV, Take 2.wav and so on, so both cases of the extension
// occur equally.
QString makeFolder(const QTemporaryDir& root, int files) {
    const QString folder = root.path() + QStringLiteral("/folder%1").arg(files);
    if (::mkdir(folder.toStdString().c_str(), 0755) != 0)
        return {};
    QStringList names;
    for (int i = 0; i < files; ++i)
        names.append(QStringLiteral("Take %1.%2").arg(i).arg(i % 2 == 0 ? "wav" : "WAV"));
    return cantrevo::bench::writeSmallWaves(folder, names).size() == files ? folder : QString();
}

QTemporaryDir& root() {
    static QTemporaryDir dir;
    return dir;
}

// An empty entry means not made yet. References into a std::map survive later insertions, so a
// returned one stays good when the other size is added.
const QString& folderOf(int files) {
    static std::map<int, QString> folders;
    QString& folder = folders[files];
    if (folder.isEmpty())
        folder = makeFolder(root(), files);
    return folder;
}

void BM_ChooseFolder(benchmark::State& state) {
    const QString& folder = folderOf(static_cast<int>(state.range(0)));
    QListWidget audlist;
    QListWidget passedList;
    cantrevo::AuditionLists lists(audlist, passedList);
    audlist.resize(300, 500);
    // A hidden widget does not paint, so without this the repaints below would do no work.
    audlist.show();
    for (auto _ : state) {
        state.PauseTiming();
        audlist.clear();
        audlist.repaint();
        state.ResumeTiming();
        cantrevo::UpdateAudList(lists.audition(), folder);
        audlist.repaint();
    }
    state.counters["entries"] = audlist.count();
}

void BM_ChooseFolderInTheWindow(benchmark::State& state) {
    const QString& folder = folderOf(static_cast<int>(state.range(0)));
    qputenv("HOME", QFile::encodeName(root().path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root().path() + QStringLiteral("/.config")));
    cantrevo::MainWindow window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        // Going back to the parent makes the next setDirectory a real change of folder. The list
        // is cleared after it, so nothing that this move adds is left.
        window.folderTree().setDirectory(root().path());
        window.audList().clear();
        window.audList().repaint();
        state.ResumeTiming();
        window.folderTree().setDirectory(folder);
        window.audList().repaint();
    }
    state.counters["entries"] = window.audList().count();
}

void BM_ReaddirStatWalk(benchmark::State& state) {
    const std::string folder = folderOf(static_cast<int>(state.range(0))).toStdString();
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        int files = 0;
        // The dot entries are read and passed to fstatat too, but they are directories and so not
        // counted.
        while (const dirent* entry = ::readdir(dir)) {
            struct stat status {};
            if (::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
                ++files;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(files);
    }
}

} // namespace

BENCHMARK(BM_ChooseFolder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseFolderInTheWindow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaddirStatWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

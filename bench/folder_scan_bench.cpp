// Choosing a folder of WAVE files: the Audition list filled through the unique add and painted, for
// 1 000 and 10 000 files side by side, next to a plain readdir + stat walk of the same folder. The
// folders are made in a temporary folder and removed.
#include "app/audition_lists.h"
#include "app/folder_scan.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QTemporaryDir>

namespace {

// A 44-byte header and 4 frames of silence, as a real folder holds WAVE files.
const unsigned char tinyWave[] = {'R', 'I', 'F', 'F', 44, 0,   0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                  16,  0,   0,   0,   1,  0,   1,   0,   0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                                  2,   0,   16,  0,   'd', 'a', 't', 'a', 8,  0,   0,   0,   0,   0,   0,   0,
                                  0,   0,   0,   0};

QString makeFolder(const QTemporaryDir& root, int files) {
    const QString folder = root.path() + QStringLiteral("/folder%1").arg(files);
    const std::string native = folder.toStdString();
    if (::mkdir(native.c_str(), 0755) != 0)
        return {};
    for (int i = 0; i < files; ++i) {
        const std::string file = native + "/Take " + std::to_string(i) + (i % 2 == 0 ? ".wav" : ".WAV");
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, tinyWave, sizeof tinyWave) != static_cast<ssize_t>(sizeof tinyWave))
            return {};
        ::close(fd);
    }
    return folder;
}

QTemporaryDir& root() {
    static QTemporaryDir dir;
    return dir;
}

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

void BM_ReaddirStatWalk(benchmark::State& state) {
    const std::string folder = folderOf(static_cast<int>(state.range(0))).toStdString();
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        int files = 0;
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
BENCHMARK(BM_ReaddirStatWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Check Files Are Valid over a list of 10 000 small WAVE files, every one loaded into the file
// player's wave, next to parsing the same files' headers alone. The files are made in a temporary
// folder and removed.
#include "app/audition_lists.h"
#include "app/file_checks.h"
#include "audio/wave_io.h"
#include "components/message_dialog.h"
#include "playback/wave_file.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

constexpr int fileCount = 10000;

// A 44-byte header and 4 frames of 16-bit mono silence at 8000 Hz.
const unsigned char tinyWave[] = {'R', 'I', 'F', 'F', 44,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm', 't', ' ',
                                  16,  0,   0,   0,   1,   0,   1,   0,   0x40, 0x1F, 0,   0,   0x80, 0x3E, 0,  0,
                                  2,   0,   16,  0,   'd', 'a', 't', 'a', 8,    0,    0,   0,   0,    0,   0,   0,
                                  0,   0,   0,   0};

const QStringList& files() {
    static QTemporaryDir dir;
    static QStringList paths;
    if (paths.isEmpty()) {
        for (int i = 0; i < fileCount; ++i) {
            const QString path = dir.path() + QStringLiteral("/take%1.wav").arg(i);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, tinyWave, sizeof tinyWave) != static_cast<ssize_t>(sizeof tinyWave))
                return paths;
            ::close(fd);
            paths.append(path);
        }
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
    cantrevo::FileChecks checks(lists, {nullptr, [](const QString&) {}, [] {},
                                        [&](const QString& path) {
                                            player.LoadFromFile(QFile::encodeName(path).toStdString());
                                        },
                                        [] {}});
    for (auto _ : state)
        checks.checkFilesAreValid(cantrevo::WindowList::Audition);
    cantrevo::setMessageHook(nullptr);
    state.counters["files"] = fileCount;
    state.counters["reports"] = reports;
}

void BM_ParseHeadersAlone(benchmark::State& state) {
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
BENCHMARK(BM_ParseHeadersAlone)->Unit(benchmark::kMillisecond);

// Printing a list of 1 000 small WAVE files to a PDF file, every file loaded into the spare file
// player for its details: 91 pages of the report. The files are made in a temporary folder and
// removed.
#include "dialogs/list_report.h"
#include "playback/wave_file.h"
#include "support/bench_usage.h"
#include "support/small_waves.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

const char* const cantrevo::bench::usageText = R"(Usage: bench_print_bench [benchmark options]

Prints a list of 1 000 small WAVE files to a PDF file, every file loaded into the spare file player
for its details (91 pages), five times. Figures: time per print, entries, pdfKiB (the PDF's size).
)";

namespace {

constexpr int entryCount = 1000;

void BM_PrintThousandEntriesToPdf(benchmark::State& state) {
    const QTemporaryDir folder;
    QStringList names;
    for (int i = 0; i < entryCount; ++i)
        names.append(QStringLiteral("take%1.wav").arg(i, 4, 10, QChar(u'0')));
    const QStringList entries = cantrevo::bench::writeSmallWaves(folder.path(), names);
    if (entries.size() != entryCount) {
        state.SkipWithError("the files could not be written");
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("list.pdf")));
    cantrevo::MMWaveFile tempWave;
    for (auto _ : state) {
        if (!cantrevo::printListReport(printer, cantrevo::WindowList::Passed, entries, tempWave))
            state.SkipWithError("the printer failed");
    }
    state.counters["entries"] = entryCount;
    state.counters["pdfKiB"] = static_cast<double>(QFileInfo(printer.outputFileName()).size()) / 1024;
}

BENCHMARK(BM_PrintThousandEntriesToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

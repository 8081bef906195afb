// Runs the benchmarks of one binary inside a QApplication, so that they can run the event loop
// and create widgets as the program does. Widgets draw offscreen unless a platform is chosen.
#include "bench_usage.h"

#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (cantrevo::bench::helpAsked(argc, argv)) {
        cantrevo::bench::printUsage();
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return cantrevo::bench::runBenchmarks(argc, argv);
}

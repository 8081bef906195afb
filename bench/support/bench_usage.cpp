/*
 * Recognises the help options, prints the help and runs the library's benchmarks for a program's
 * main, which asks helpAsked before runBenchmarks.
 */
#include "bench_usage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string_view>

namespace cantrevo::bench {

bool helpAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-help" || argument == "-h")
            return true;
    }
    return false;
}

void printUsage(bool libraryOptions) {
    std::fputs(usageText, stdout);
    if (libraryOptions) {
        std::fputs("\nOptions of the benchmark library:\n", stdout);
        // Flushed so that this text comes out ahead of the library's.
        std::fflush(stdout);
        benchmark::PrintDefaultHelp();
    }
    std::fflush(stdout);
}

int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows, so whatever remains is unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace cantrevo::bench

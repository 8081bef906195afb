#pragma once
// The --help of every benchmark binary: what it measures, how to run it and what its figures mean,
// then the benchmark library's own options. Asking for help measures nothing.

namespace cantrevo::bench {

// This binary's usage text, defined by each benchmark.
extern const char* const usageText;

// True when an argument asks for help: --help, -help or -h.
bool helpAsked(int argc, char** argv);

// Prints usageText and, for a binary run by the benchmark library, the library's options.
void printUsage(bool libraryOptions = true);

// Runs the benchmarks that the arguments choose; the exit code of the process (1 for an argument
// the library does not know).
int runBenchmarks(int argc, char** argv);

} // namespace cantrevo::bench

#pragma once
// Summaries of a benchmark's runs, so that a figure stands for all of them rather than the last: the
// least and the median of what each run gave; and sides compared run by run in a changing order.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cantrevo::bench {

inline double minimumOf(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The middle value; the mean of the two middle ones for an even count.
inline double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Counters name_min and name_median over the runs' values.
inline void reportMinAndMedian(benchmark::State& state, const std::string& name,
                               const std::vector<double>& values) {
    state.counters[name + "_min"] = minimumOf(values);
    state.counters[name + "_median"] = medianOf(values);
}

// One side of a comparison: its counter (NAME_ms), what it runs (true when that worked), and the
// time of each timed run.
struct Side {
    const char* counter;
    std::function<bool()> run;
    std::vector<double> milliseconds;
};

// Runs every side once untimed, then each iteration times all of them, starting with another side
// each time; the time of the first side is the iteration's. Reports every side's least and median
// time and the first side's median over each other's.
inline void compareSides(benchmark::State& state, std::vector<Side>& sides,
                         const std::function<void()>& beforeEach, const char* failure) {
    for (Side& side : sides) {
        beforeEach();
        if (!side.run()) {
            state.SkipWithError(failure);
            return;
        }
    }
    std::size_t runIndex = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            Side& side = sides[(runIndex + i) % sides.size()];
            beforeEach();
            const auto start = std::chrono::steady_clock::now();
            if (!side.run()) {
                state.SkipWithError(failure);
                return;
            }
            side.milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(sides[0].milliseconds.back() / 1000);
        ++runIndex;
    }
    for (const Side& side : sides)
        reportMinAndMedian(state, side.counter, side.milliseconds);
    const std::string ours = sides[0].counter;
    const double oursMedian = medianOf(sides[0].milliseconds);
    for (std::size_t i = 1; i < sides.size(); ++i) {
        const std::string peer = sides[i].counter;
        const std::string ratio = ours.substr(0, ours.size() - 3) + "/" + peer.substr(0, peer.size() - 3);
        state.counters[ratio] = oursMedian / medianOf(sides[i].milliseconds);
    }
}

} // namespace cantrevo::bench

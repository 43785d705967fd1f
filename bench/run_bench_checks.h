// What every benchmark of a run checks before it reports a figure.
#pragma once
#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench_support {

// A run that asked the engine for nothing measured nothing: its figure would
// read as the goal met. The benchmark ends in an error instead; false then.
inline bool RunAskedTheEngine(benchmark::State& state, std::size_t requests) {
    if (requests > 0) return true;
    state.SkipWithError("the run made no request to the engine: nothing was measured");
    return false;
}

}  // namespace bench_support

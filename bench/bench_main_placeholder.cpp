/*
 * Times repeated calls to velmora::app_version, keeping each result alive through DoNotOptimize.
 */
#include <benchmark/benchmark.h>

#include "version.hpp"

static void BM_AppVersion(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(velmora::app_version());
}
BENCHMARK(BM_AppVersion);

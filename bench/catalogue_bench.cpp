#include <benchmark/benchmark.h>

#include "catalogue/catalogue.hpp"

namespace {

// The build runs for every project object: at start-up, on each load and on every undo and redo
// step, always over tables that already hold a catalogue.
void BM_CatalogueRebuild(benchmark::State& state) {
    velmora::CatalogueTables tables;
    velmora::build_track_catalogue(tables);
    for (auto _ : state) {
        velmora::build_track_catalogue(tables);
        benchmark::DoNotOptimize(tables.definitions.size());
    }
}
BENCHMARK(BM_CatalogueRebuild)->Unit(benchmark::kMicrosecond);

// A project object that has never held the catalogue.
void BM_CatalogueFirstBuild(benchmark::State& state) {
    for (auto _ : state) {
        velmora::CatalogueTables tables;
        velmora::build_track_catalogue(tables);
        benchmark::DoNotOptimize(tables.ports.size());
    }
}
BENCHMARK(BM_CatalogueFirstBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

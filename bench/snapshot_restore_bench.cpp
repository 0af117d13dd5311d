// An undo step on the large generated project (the writer benchmark's): Project::from_snapshot
// split into its stages (text read, catalogue and links, network rebuild) and whole, against
// the value-tree path on the same text (the tokenizer into a tree, then the value readers).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "generated_layouts.hpp"
#include "network/connectivity.hpp"
#include "platform/json_reader.hpp"
#include "project/document/project_reader.hpp"
#include "project/loading.hpp"
#include "project/project_catalogue.hpp"
#include "project/snapshot.hpp"

namespace velmora {
namespace {

std::string snapshot_of(bool with_terrain) {
    std::string out;
    (void)bench::make_large_project(with_terrain).write_json(out);
    return out;
}

// Both texts are built on the first call, whichever one is asked for, and kept for the rest of the
// run. Callers take the reference before their timed loop, so generating and writing the projects
// does not count.
const std::string& snapshot_text(bool with_terrain) {
    static const std::string with = snapshot_of(true);
    static const std::string without = snapshot_of(false);
    return with_terrain ? with : without;
}

// To be called after the loop, when iterations() holds the full count: a text of 2,000,000 bytes
// read 10 times gives 20,000,000 bytes processed, from which the library works out the rate.
void count_bytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(text.size());
}

// The text read alone, without catalogue, links or rebuild. The project is destroyed within each
// pass, so freeing it is part of the time.
void BM_SnapshotTextRead(benchmark::State& state) {
    const std::string& text = snapshot_text(state.range(0) != 0);
    for (auto _ : state) {
        auto read = read_snapshot(text);
        if (!read) state.SkipWithError(read.error().c_str());
        benchmark::DoNotOptimize(read);
    }
    count_bytes(state, text);
}
BENCHMARK(BM_SnapshotTextRead)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

// The path to compare with: the tree and the project are both built and freed within each pass, so
// the time includes the tree's whole life.
void BM_SnapshotValueTreeRead(benchmark::State& state) {
    const std::string& text = snapshot_text(state.range(0) != 0);
    for (auto _ : state) {
        auto tree = parse_json(text);
        if (!tree) state.SkipWithError("parse failed");
        auto read = project_from_value(*tree);
        if (!read) state.SkipWithError(read.error().c_str());
        benchmark::DoNotOptimize(read);
    }
    count_bytes(state, text);
}
BENCHMARK(BM_SnapshotValueTreeRead)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

// The project is read once, so from the second pass on these steps run over a catalogue and links
// already in place. The text has no terrain, so the time belongs beside the terrain:0 rows.
void BM_SnapshotCatalogue(benchmark::State& state) {
    auto read = read_snapshot(snapshot_text(false));
    if (!read) return state.SkipWithError(read.error().c_str());
    for (auto _ : state) {
        build_track_catalogue(read->infra);
        link_track_definitions(read->infra);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnapshotCatalogue)->Unit(benchmark::kMillisecond);

void BM_SnapshotRebuild(benchmark::State& state) {
    auto read = read_snapshot(snapshot_text(false));
    if (!read) return state.SkipWithError(read.error().c_str());
    // Done once, ahead of the loop and in the same order as the catalogue benchmark, so that only
    // the network rebuild is timed.
    build_track_catalogue(read->infra);
    link_track_definitions(read->infra);
    for (auto _ : state) {
        rebuild_infrastructure(read->infra);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnapshotRebuild)->Unit(benchmark::kMillisecond);

// The whole undo latency: read, catalogue, rebuild and the moves into the live project.
void BM_SnapshotRestore(benchmark::State& state) {
    const std::string& text = snapshot_text(state.range(0) != 0);
    // Made with the same terrain choice as the text, and shared by all passes, so its generation
    // stays out of the time.
    Project live = bench::make_large_project(state.range(0) != 0);
    for (auto _ : state) {
        auto restored = Project::from_snapshot(live, text);
        if (!restored) state.SkipWithError(restored.error().c_str());
    }
    count_bytes(state, text);
}
BENCHMARK(BM_SnapshotRestore)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

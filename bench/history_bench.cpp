// record_history runs before every edit: it writes the whole project compactly and keeps the
// text as an undo step. Measured with a full list of 50 steps (each new step drops the oldest),
// beside the compact write alone (BM_ProjectWriteJson), on the same large generated project.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "generated_layouts.hpp"
#include "project/history.hpp"

namespace velmora {
namespace {

std::size_t held_bytes(const Project& p) {
    std::size_t bytes = 0;
    for (const auto& entry : p.undo_stack) bytes += entry.snapshot.capacity() + entry.label.capacity() + sizeof(HistoryEntry);
    return bytes;
}

void BM_RecordHistory(benchmark::State& state) {
    Project p = bench::make_large_project(state.range(0) != 0);
    const AppHandle no_menu;  // the Edit menu refresh is a few shell calls and not measured here
    for (std::size_t i = 0; i < history_capacity; ++i) record_history(no_menu, p, "history.move_track");
    for (auto _ : state) record_history(no_menu, p, "history.move_track");
    if (p.undo_stack.size() != history_capacity) state.SkipWithError("the list is not full");
    const std::size_t doc_bytes = p.undo_stack.back().snapshot.size();
    state.SetBytesProcessed(static_cast<std::int64_t>(doc_bytes * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(doc_bytes);
    state.counters["held_bytes_50_steps"] = static_cast<double>(held_bytes(p));
}
BENCHMARK(BM_RecordHistory)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

/*
 * Measures how long UiProjectListener takes to turn a batch of updated tracks into event payloads.
 * The tracks are generated once before the timed loop, and the sink given to the listener only
 * adds up payload sizes, so delivery is not part of the result.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "events/event_listener.hpp"

namespace {

using namespace velmora;

// Only id, position and rotation vary, which keeps runs repeatable: track 100 lies at x 1250 and y
// 9.75 (100 % 97 is 3, times 3.25).
std::vector<TrackInstance> generated_tracks(std::size_t count) {
    std::vector<TrackInstance> tracks;
    tracks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TrackInstance t;
        t.id = static_cast<TrackID>(i);
        t.vendor = TrackVendor::Peco;
        t.reference = "SL-E391F";
        t.definition = 3577477850757266;
        t.position = {static_cast<double>(i) * 12.5, static_cast<double>(i % 97) * 3.25};
        t.rotation = static_cast<double>(i % 360);
        t.active_path_id = 98769980448906;
        t.port_offsets = {{719529958850265, 0.0}, {123456789, 1.5}};
        tracks.push_back(std::move(t));
    }
    return tracks;
}

// A bulk edit pays this under the project mutex: one event payload per updated track.
void BM_ListenerTrackUpdates(benchmark::State& state) {
    const auto tracks = generated_tracks(10'000);
    std::size_t bytes = 0;
    UiProjectListener listener([&bytes](std::string_view, std::string payload) { bytes += payload.size(); });
    for (auto _ : state) {
        listener.tracks_changed(tracks, {});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tracks.size()));
    // bytes grows over all passes, so it is divided by passes times tracks.
    state.counters["bytes_per_event"] = static_cast<double>(bytes) / static_cast<double>(state.iterations() * tracks.size());
}
BENCHMARK(BM_ListenerTrackUpdates)->Unit(benchmark::kMillisecond);

}  // namespace

// A flexible track dragged on the large generated layout (5,000 tracks): every pointer move
// sends one uncommitted update_flexible_track_path, which must only reshape and publish the one
// track. The anchor is what the drag must not pay: one rebuild of the derived network of the
// same layout.

#include <benchmark/benchmark.h>

#include <string>

#include "commands/dispatcher.hpp"
#include "events/event_listener.hpp"
#include "generated_layouts.hpp"
#include "network/connectivity.hpp"
#include "platform/json_reader.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

// Every 25th track of the large layout is flexible.
constexpr TrackID dragged_track = 2500;

Project large_project_with_events(std::size_t& event_bytes) {
    Project project = bench::make_large_project(false);
    rebuild_infrastructure(project.infra);
    project.infra.listener = std::make_shared<UiProjectListener>(
        [&event_bytes](std::string_view, std::string payload) { event_bytes += payload.size(); });
    return project;
}

void BM_FlexDragUncommittedUpdate(benchmark::State& state) {
    std::size_t event_bytes = 0;
    AppHandle app(std::make_shared<fake::RecordingShell>(), std::make_shared<StateRegistry>());
    ProjectHandle shared = make_shared_project(large_project_with_events(event_bytes));
    if (!shared->project.infra.tracks.find(dragged_track)->flexible_data) state.SkipWithError("not a flexible track");
    app.state().manage(shared);
    const Dispatcher dispatcher(application_command_table(), [](std::function<void()> task) { task(); });
    std::size_t failures = 0;
    double x = 0.0;
    for (auto _ : state) {
        x += 0.25;  // the pointer moves a little between calls
        const std::string args = R"({"id":2500,"commit":false,"path":[)"
                                 R"({"position":{"x":0,"y":0},"right_handle":{"x":40,"y":0}},)"
                                 R"({"position":{"x":)" +
                                 std::to_string(x) +
                                 R"(,"y":60},"left_handle":{"x":80,"y":60},"right_handle":{"x":120,"y":60}},)"
                                 R"({"position":{"x":300,"y":120},"left_handle":{"x":260,"y":120}}]})";
        Invocation inv{"update_flexible_track_path", std::move(*parse_json(args)), app,
                       Reply([&failures](bool ok, std::string) { failures += ok ? 0 : 1; })};
        dispatcher.dispatch(inv);
    }
    if (failures > 0) state.SkipWithError("an update failed");
    if (!shared->project.undo_stack.empty()) state.SkipWithError("an uncommitted update recorded a step");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["event_bytes"] =
        static_cast<double>(event_bytes) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_FlexDragUncommittedUpdate)->Unit(benchmark::kMicrosecond);

// The anchor: the rebuild of the same layout's derived network that the drag avoids.
void BM_FlexDragAnchorNetworkRebuild(benchmark::State& state) {
    std::size_t event_bytes = 0;
    Project project = large_project_with_events(event_bytes);
    for (auto _ : state) {
        rebuild_infrastructure(project.infra);
        benchmark::DoNotOptimize(project.infra.network.port_links.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FlexDragAnchorNetworkRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

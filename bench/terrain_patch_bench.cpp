// One brush stroke arriving at the back end: `apply_terrain_patch` through the command table on
// the largest relief (1000 x 1000 points), with its trial copy, its undo step (the whole project
// written) and the "scenery.terrain" event that carries the whole relief to the page. Beside it,
// the anchor: one plain copy of the grid.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_setup.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "design/terrain.hpp"
#include "model/project.hpp"
#include "platform/base64.hpp"
#include "platform/json_reader.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

constexpr std::uint32_t kSide = 1000;
// A 120 mm brush dragged 300 mm on 10 mm cells: the stroke's rectangle.
constexpr std::uint32_t kPatchCols = 42;
constexpr std::uint32_t kPatchRows = 12;

std::string patch_args(std::int16_t tenths) {
    std::vector<std::uint8_t> heights(kPatchCols * kPatchRows * 2);
    for (std::size_t i = 0; i < heights.size(); i += 2) {
        heights[i] = static_cast<std::uint8_t>(tenths & 0xff);
        heights[i + 1] = static_cast<std::uint8_t>((tenths >> 8) & 0xff);
    }
    const std::vector<std::uint8_t> free(kPatchCols * kPatchRows, 0);
    return R"({"col":480,"row":494,"cols":)" + std::to_string(kPatchCols) + R"(,"rows":)" + std::to_string(kPatchRows) +
           R"(,"heights":")" + base64_encode(heights) + R"(","free":")" + base64_encode(free) + R"("})";
}

void BM_ApplyTerrainPatch(benchmark::State& state) {
    auto shell = std::make_shared<fake::RecordingShell>();
    AppHandle app(shell, std::make_shared<StateRegistry>());
    Project project = Project::make_new();
    project.infra.listener = make_ui_project_listener(app);
    project.scenery.terrain = *terrain_new(kSide, kSide, Point{0, 0}, 10.0);
    for (std::size_t i = 0; i < project.scenery.terrain->heights.size(); ++i) {
        project.scenery.terrain->heights[i] = static_cast<std::int16_t>(i % 2000);
    }
    app.state().manage(make_shared_project(std::move(project)));
    auto table = std::make_shared<CommandTable>();
    register_baseboard_commands(*table);
    const Dispatcher dispatcher(table, [](std::function<void()> task) { task(); });

    std::size_t published = 0;
    bool refused = false;
    std::int16_t tenths = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto args = parse_json(patch_args(tenths++));
        {
            std::lock_guard lock(shell->mutex);
            shell->emitted.clear();
        }
        state.ResumeTiming();
        Invocation inv{"apply_terrain_patch", std::move(*args), app, Reply([&refused](bool ok, std::string) { refused = refused || !ok; })};
        dispatcher.dispatch(inv);
    }
    for (const auto& event : shell->emitted_snapshot()) {
        if (event.payload.find("\"scenery.terrain\"") != std::string::npos) published += event.payload.size();
    }
    if (refused) state.SkipWithError("the patch was refused");
    if (published == 0) state.SkipWithError("no relief was published");
    state.counters["published_bytes"] = static_cast<double>(published);
    state.counters["patch_points"] = static_cast<double>(kPatchCols * kPatchRows);
}
BENCHMARK(BM_ApplyTerrainPatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

// What the dispatcher itself costs per call: the arguments' text read into a value tree, the
// typed decoding of each parameter, the body (trivial here) and the reply written and handed to
// the page's sink. A small call, and one whose arguments and reply carry the whole track list of
// the large generated project (5,000 tracks).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "generated_layouts.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "project/document/track_reader.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

std::string track_list_text(const Project& project) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (std::uint32_t id : project.infra.tracks.sorted_ids()) serialize(w, *project.infra.tracks.find(id));
    w.end_array();
    return out;
}

struct Bench {
    std::shared_ptr<CommandTable> table = std::make_shared<CommandTable>();
    AppHandle app;
    std::string reply_text;  // the large reply, written once; the body hands over a copy
    std::size_t answered_bytes = 0;

    explicit Bench(Project project) {
        reply_text = track_list_text(project);
        app = AppHandle(std::make_shared<fake::RecordingShell>(), std::make_shared<StateRegistry>());
        app.state().manage(make_shared_project(std::move(project)));
        add_command(
            *table, "get_track", Runs::Direct,
            [](SharedProject&, std::uint32_t id) -> CommandResult { return id; }, state<SharedProject>("state"),
            arg("id", read_u32));
        add_command(
            *table, "set_tracks", Runs::Direct,
            [this](SharedProject&, const std::vector<TrackInstance>& tracks) -> CommandResult {
                benchmark::DoNotOptimize(tracks.data());
                return CommandValue::from_text(reply_text);
            },
            state<SharedProject>("state"), arg("tracks", list_of(track_instance_from_value)));
    }

    void call(const Dispatcher& dispatcher, const std::string& command, std::string_view args_text) {
        auto args = parse_json(args_text);
        Invocation inv{command, std::move(*args), app,
                       Reply([this](bool, std::string text) { answered_bytes += text.size(); })};
        dispatcher.dispatch(inv);
    }
};

void run(benchmark::State& state, const std::string& command, const std::string& args_text, Bench& bench) {
    const Dispatcher dispatcher(bench.table, [](std::function<void()> task) { task(); });
    for (auto _ : state) bench.call(dispatcher, command, args_text);
    if (bench.answered_bytes == 0) state.SkipWithError("nothing was answered");
    state.counters["args_bytes"] = static_cast<double>(args_text.size());
    state.counters["reply_bytes"] = static_cast<double>(bench.answered_bytes) / static_cast<double>(state.iterations());
}

void BM_DispatchSmallCommand(benchmark::State& state) {
    Bench bench(bench::make_large_project(false));
    run(state, "get_track", R"({"id":4711})", bench);
}
BENCHMARK(BM_DispatchSmallCommand)->Unit(benchmark::kMicrosecond);

void BM_DispatchTrackList(benchmark::State& state) {
    Bench bench(bench::make_large_project(false));
    const std::string args = R"({"tracks":)" + bench.reply_text + "}";
    run(state, "set_tracks", args, bench);
}
BENCHMARK(BM_DispatchTrackList)->Unit(benchmark::kMillisecond);

// The share of the call above that reading the arguments' text takes.
void BM_ReadTrackListArguments(benchmark::State& state) {
    const std::string args = R"({"tracks":)" + track_list_text(bench::make_large_project(false)) + "}";
    for (auto _ : state) benchmark::DoNotOptimize(parse_json(args));
}
BENCHMARK(BM_ReadTrackListArguments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

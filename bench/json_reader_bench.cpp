// Reading a 10 MB project document into a value tree: our tokenizer against nlohmann's parser
// on the same text, plus a syntax-only pass (what the snapshot readers pay for skipped members).

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base64.hpp"
#include "platform/json_reader.hpp"

namespace {

using nlohmann::json;

// The buffer is large enough for the 20 digits of the largest 64-bit value. to_chars writes no
// terminating zero, so the end pointer it returns marks how much to append.
std::string decimal(std::uint64_t n, std::string prefix = {}) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    prefix.append(buffer, end);
    return prefix;
}

// A document shaped like a saved project: id-keyed tables of placed tracks with positions,
// rotations and per-port numbers, connections, blocks, trains, and a terrain whose heights are
// one long base64 text. Pretty-printed with two-space indentation, as project files are.
std::string make_document(std::size_t target_bytes) {
    // A fixed seed makes each run of the same build parse the same text.
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Keeps the large ids below 2^53, so each of them also has an exact value as a double.
    std::uniform_int_distribution<std::uint64_t> big(1, (std::uint64_t{1} << 53) - 2);
    const char* vendors[] = {"Fleischmann", "Maerklin", "Peco", "Rokuhan", "Generic"};
    // Quotes, backslashes, tabs and line breaks come out as escapes, and two names hold multi-byte
    // UTF-8, so string reading is not limited to plain ASCII.
    const char* names[] = {"Station \"North\" loop", "Yard\\siding 3", "Caf\xc3\xa9 line\tA",
                           "Line\nbreak", "Plain name", "Viaduct \xe2\x80\x94 east"};

    json tracks = json::object();
    json connections = json::array();
    json blocks = json::object();
    json trains = json::object();
    std::size_t id = 1;
    std::size_t estimate = 0;
    // Size is estimated at 820 bytes per track instead of being measured. For a target of
    // 10,485,760 bytes the limit is 9,437,184, which the loop reaches after 11,509 tracks. The
    // remaining tenth leaves room for the terrain.
    while (estimate < target_bytes * 9 / 10) {
        json ports = json::object();
        json altitudes = json::object();
        for (int p = 0; p < 3; ++p) {
            const std::string port = decimal(big(rng));
            // About half the offsets are exactly zero; the others take a second draw and lie below
            // 12.
            ports[port] = unit(rng) < 0.5 ? 0.0 : unit(rng) * 12.0;
            // Cutting to a whole number of thousandths keeps the text short: a draw of 0.123456
            // gives 14,814 and then 14.814. Only the first port gets an altitude.
            if (p == 0) altitudes[port] = static_cast<double>(static_cast<int>(unit(rng) * 120000)) / 1000.0;
        }
        tracks[decimal(id)] = {
            {"id", id},
            {"definition", big(rng)},
            {"vendor", vendors[id % 5]},
            {"reference", decimal(6000 + id % 400, "R")},
            {"position", {{"x", coord(rng)}, {"y", coord(rng)}}},
            {"rotation", unit(rng) * 6.283185307179586},
            {"port_offsets", ports},
            {"port_altitudes", altitudes},
            {"flexible_data", nullptr},
            {"name", names[id % 6]},
            {"active_path", id % 3},
        };
        // nlohmann turns a brace list into an object when every element is a pair led by a string,
        // and into an array otherwise. Each connection is therefore an array of two endpoint
        // objects.
        connections.push_back({{{"track", id}, {"port", big(rng)}}, {{"track", id + 1}, {"port", big(rng)}}});
        if (id % 10 == 0) {
            blocks[decimal(id / 10)] = {{"id", id / 10},
                                               {"name", decimal(id / 10, "Block ")},
                                               {"from", {{"track", id}, {"port", big(rng)}}},
                                               {"to", {{"track", id + 9}, {"port", big(rng)}}},
                                               {"reserved_by", nullptr},
                                               {"occupied", false}};
        }
        if (id % 50 == 0) {
            trains[decimal(id / 50)] = {{"id", id / 50},
                                               {"name", decimal(id / 50, "Train ")},
                                               {"speed", -unit(rng) * 80.0},
                                               {"status", "Stopped"},
                                               {"composition", {{{"type", "Locomotive"}, {"id", id}, {"reversed", false}}}}};
        }
        estimate += 820;
        ++id;
    }
    // Base64 turns these 300,000 bytes into 400,000 characters, which the reader meets as a single
    // string without escapes.
    std::vector<std::uint8_t> heights(300000);
    for (auto& b : heights) b = static_cast<std::uint8_t>(rng());

    const json document = {
        {"metadata", {{"name", "Benchmark layout"}, {"version", "1.11"}, {"scale", "HO"}, {"last_saved", 1717200000}}},
        {"infra",
         {{"tracks", {{"next_id", id}, {"entities", tracks}}},
          {"connections", connections},
          {"blocks", {{"next_id", id / 10 + 1}, {"entities", blocks}}}}},
        {"trains", {{"next_id", id / 50 + 1}, {"entities", trains}}},
        {"mode", "Normal"},
        {"scenery", {{"terrain", {{"origin", {{"x", 0.0}, {"y", 0.0}}}, {"cell_size", 50.0}, {"heights", velmora::base64_encode(heights)}}}}},
    };
    return document.dump(2);
}

// Built on the first call and then shared, so the benchmarks read identical text. They call this
// before their timed loops, which keeps generation out of the results.
const std::string& document() {
    static const std::string text = make_document(10u << 20);
    return text;
}

// The parsed value goes out of scope within each iteration, so the time covers freeing the tree as
// well as building it. Failure comes back in the result and is reported as a benchmark error.
void BM_ParseJson_Velmora(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto value = velmora::parse_json(text);
        if (!value) state.SkipWithError(value.error().to_string().c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["document_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseJson_Velmora)->Unit(benchmark::kMillisecond);

// Also pays for freeing its tree in each iteration. Unlike the reader above, json::parse throws on
// malformed text, so there is no result to check.
void BM_ParseJson_Nlohmann(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto value = json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseJson_Nlohmann)->Unit(benchmark::kMillisecond);

// Builds no value tree. The tokenizer is created anew in each iteration so that every pass starts
// at the beginning of the text.
void BM_SkipJson_Velmora(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        velmora::JsonTokenizer tokenizer(text);
        auto skipped = tokenizer.skip_value();
        benchmark::DoNotOptimize(skipped);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SkipJson_Velmora)->Unit(benchmark::kMillisecond);

}  // namespace

// Throughput of the JSON writer on a large layout-like document, against nlohmann::json::dump
// of the same content. Each writer builds a fresh output string per iteration, as the document
// writers do.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_writer.hpp"

namespace {

struct Point {
    double x, y, z;
};

// One entry of the test document. Its members cover numbers, text, a flag, nested objects, an
// array, and maps keyed by number and by text.
struct Piece {
    std::uint32_t id = 0;
    std::string name;
    bool locked = false;
    Point position{};
    double rotation = 0;
    std::vector<Point> path;
    std::unordered_map<std::uint64_t, double> port_offsets;
    std::unordered_map<std::string, std::uint32_t> mapping;
};

// The pieces are keyed by their own id, and next_id is kept above every id in use.
struct Document {
    std::uint32_t next_id = 0;
    std::unordered_map<std::uint32_t, Piece> pieces;
};

Document make_document(std::uint32_t count) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    const char* names[] = {"Station \"Nord\"", "Yard\\Siding 3", "Tunnel\tEast", "Pont caf\xc3\xa9 / ouest",
                           "Line\n2 \x01 spur"};
    Document doc;
    for (std::uint32_t i = 0; i < count; ++i) {
        Piece p;
        // Scatters the ids over 1 to 3 * count. For 10,000 pieces they are distinct, because 7 and
        // 30,000 share no factor: piece 5,000 gets 35,000 % 30,000 + 1 = 5,001. A count divisible
        // by 7 would repeat ids, and emplace would then keep just the first piece of each.
        p.id = i * 7 % (count * 3) + 1;
        p.name = std::string(names[i % 5]) + " #" + std::to_string(i);
        p.locked = i % 3 == 0;
        // Elements of a brace list are evaluated from left to right, so the random draws keep a
        // fixed order.
        p.position = {coordinate(random), coordinate(random), coordinate(random) / 100};
        p.rotation = angle(random);
        for (int k = 0; k < 8; ++k) p.path.push_back({coordinate(random), coordinate(random), 0.25 * k});
        // Four numbers are set aside per piece and three are used, so no two pieces share a port:
        // piece 5 has 20, 21 and 22. The ull suffix makes the product 64 bits wide.
        for (std::uint64_t port = 0; port < 3; ++port) p.port_offsets[p.id * 4ull + port] = coordinate(random) / 1000;
        p.mapping["straight"] = 0;
        p.mapping["diverging"] = 1;
        doc.next_id = std::max(doc.next_id, p.id + 1);
        doc.pieces.emplace(p.id, std::move(p));
    }
    return doc;
}

void write_point(velmora::JsonWriter& w, const Point& p) {
    w.begin_object();
    w.key("x");
    w.f64(p.x);
    w.key("y");
    w.f64(p.y);
    w.key("z");
    w.f64(p.z);
    w.end_object();
}

// Serves as the callback that id_map runs for each piece, so its parameters must fit that call. A
// member added here also belongs in document_tree, or the benchmarks would no longer write the
// same content.
void write_piece(velmora::JsonWriter& w, const Piece& p) {
    w.begin_object();
    w.key("id");
    w.u64(p.id);
    w.key("name");
    w.string(p.name);
    w.key("locked");
    w.boolean(p.locked);
    w.key("position");
    write_point(w, p.position);
    w.key("rotation");
    w.f64(p.rotation);
    w.key("path");
    w.begin_array();
    for (const auto& point : p.path) write_point(w, point);
    w.end_array();
    w.key("port_offsets");
    w.id_map(p.port_offsets, [](velmora::JsonWriter& inner, const double& v) { inner.f64(v); });
    w.key("mapping");
    w.text_map(p.mapping, [](velmora::JsonWriter& inner, const std::uint32_t& v) { inner.u64(v); });
    w.end_object();
}

void write_document(velmora::JsonWriter& w, const Document& doc) {
    w.begin_object();
    w.key("next_id");
    w.u64(doc.next_id);
    w.key("entities");
    w.id_map(doc.pieces, write_piece);
    w.end_object();
}

nlohmann::json point_tree(const Point& p) { return {{"x", p.x}, {"y", p.y}, {"z", p.z}}; }

// Mirrors write_document as a value tree. Numeric ids become text because JSON object keys are
// strings. nlohmann's default object sorts its keys, so members appear in a different order from
// the direct writer's: "locked" comes before "name" here.
nlohmann::json document_tree(const Document& doc) {
    nlohmann::json entities = nlohmann::json::object();
    for (const auto& [id, p] : doc.pieces) {
        nlohmann::json path = nlohmann::json::array();
        for (const auto& point : p.path) path.push_back(point_tree(point));
        nlohmann::json offsets = nlohmann::json::object();
        for (const auto& [port, v] : p.port_offsets) offsets[std::to_string(port)] = v;
        nlohmann::json mapping = nlohmann::json::object();
        for (const auto& [name, v] : p.mapping) mapping[name] = v;
        entities[std::to_string(id)] = {
            {"id", p.id},         {"name", p.name},  {"locked", p.locked},   {"position", point_tree(p.position)},
            {"rotation", p.rotation}, {"path", path}, {"port_offsets", offsets}, {"mapping", mapping},
        };
    }
    return {{"next_id", doc.next_id}, {"entities", entities}};
}

const Document& document() {
    static const Document doc = make_document(10000);
    return doc;
}

// The first call also builds the document if it does not exist yet. Benchmarks fetch the tree
// ahead of their loops, so neither step is timed.
const nlohmann::json& tree() {
    static const nlohmann::json t = document_tree(document());
    return t;
}

// Reads the benchmark's "pretty" argument, where 0 means compact and 1 means pretty.
velmora::JsonStyle style_of(const benchmark::State& state) {
    return state.range(0) == 0 ? velmora::JsonStyle::Compact : velmora::JsonStyle::Pretty;
}

// From the in-memory model straight to text, as the document writers work.
void BM_JsonWriter_FromModel(benchmark::State& state) {
    const auto& doc = document();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Starts empty in each iteration, so the cost of growing the string is part of the
        // measurement. It is declared ahead of the writer, which fills it, and so outlives it.
        std::string out;
        velmora::JsonWriter writer(out, style_of(state));
        write_document(writer, doc);
        // Adds up the bytes really written, because the output size depends on the style.
        bytes += static_cast<std::int64_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonWriter_FromModel)->Arg(0)->Arg(1)->ArgName("pretty")->Unit(benchmark::kMillisecond);

// The same content held in a value tree, written by our writer.
void BM_JsonWriter_FromTree(benchmark::State& state) {
    const auto& t = tree();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        velmora::JsonWriter writer(out, style_of(state));
        writer.value(t);
        bytes += static_cast<std::int64_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonWriter_FromTree)->Arg(0)->Arg(1)->ArgName("pretty")->Unit(benchmark::kMillisecond);

// The reference: nlohmann's own serialiser on the same tree.
void BM_JsonWriter_NlohmannDump(benchmark::State& state) {
    const auto& t = tree();
    // An indent of -1 makes dump write everything on one line, while 2 gives line breaks with two
    // spaces per level. These stand for the same two styles that style_of selects for the other
    // benchmarks.
    const int indent = state.range(0) == 0 ? -1 : 2;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::string out = t.dump(indent);
        bytes += static_cast<std::int64_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonWriter_NlohmannDump)->Arg(0)->Arg(1)->ArgName("pretty")->Unit(benchmark::kMillisecond);

}  // namespace

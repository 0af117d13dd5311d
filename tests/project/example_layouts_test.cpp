// The example projects shipped in example-projects/: they are what the generator writes, and
// each one opens with the loader as a whole layout ready to run in simulation.

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/example_layouts.hpp"
#include "fixtures/temp_dir.hpp"
#include "network/blocks.hpp"
#include "network/geometry_queries.hpp"
#include "project/example_projects.hpp"
#include "project/loading.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const fs::path examples_root = VELMORA_EXAMPLES_DIR;

// Checks both ways: each generated file must match the shipped text exactly, and the set of
// shipped paths must equal the generated set, so a leftover file fails as surely as a missing one.
TEST(ExampleLayouts, TheShippedFilesAreWhatTheGeneratorWrites) {
    std::set<std::string> expected;
    for (const auto& file : fixtures::example_layout_files()) {
        expected.insert(file.relative_path);
        EXPECT_EQ(fixtures::read_text_file(examples_root / file.relative_path), file.text)
            << file.relative_path << " is stale: run velmora_make_examples example-projects";
    }
    std::set<std::string> shipped;
    for (const auto& entry : fs::recursive_directory_iterator(examples_root)) {
        if (entry.is_regular_file()) shipped.insert(fs::relative(entry.path(), examples_root).string());
    }
    EXPECT_EQ(shipped, expected);
}

// The world position of a port of a placed track.
Point port_position(const Infrastructure& infra, const PortReference& ref) {
    // Turns the port by the track's rotation, given in degrees, and adds the track's position; the
    // factor is pi / 180. A track at (100, 50) turned by 90 puts a port at (10, 0) on (100, 60).
    // An id that the tables do not hold makes at() throw, which fails the test.
    const TrackInstance& track = infra.tracks.entities.at(ref.track);
    const TrackPort& port = infra.catalogue.ports.at(ref.port);
    const double r = track.rotation * 0.017453292519943295;
    return Point{track.position.x + port.position.x * std::cos(r) - port.position.y * std::sin(r),
                 track.position.y + port.position.x * std::sin(r) + port.position.y * std::cos(r)};
}

TEST(ExampleLayouts, EveryExampleLoadsAsAWholeLayoutInSimulation) {
    for (const bool french : {false, true}) {
        const auto examples = list_example_projects(examples_root / (french ? "fr" : "en"));
        ASSERT_EQ(examples.size(), 2u);
        EXPECT_EQ(examples[0].label, french ? "1. Ovale" : "1. Oval");
        EXPECT_EQ(examples[1].label, french ? "2. Petite gare" : "2. Small station");
        for (const auto& example : examples) {
            std::vector<std::string> versions;
            for (const auto& file : example.files) versions.push_back(file.scale + " " + file.vendor);
            EXPECT_EQ(versions, (std::vector<std::string>{"HO Märklin C Track", "N Fleischmann", "Z Märklin"}));
            for (const auto& file : example.files) {
                SCOPED_TRACE(file.id);
                auto loaded = project_from_json(file.path);
                // Fatal, since the project is used through a reference from here on.
                ASSERT_TRUE(loaded) << loaded.error();
                const Project& p = *loaded;
                const Infrastructure& infra = p.infra;
                EXPECT_TRUE(p.simulation);
                EXPECT_FALSE(p.dirty);  // nothing was dropped or repaired
                EXPECT_TRUE(infra.unknown_track_references.empty());
                EXPECT_EQ(scale_name(p.metadata.scale), file.scale);

                // A closed network: every port of every piece is joined, at the same place.
                std::set<PortReference> joined;
                for (const auto& [id, c] : infra.connectivities.entities) {
                    // A port may belong to one connection only: inserting it a second time returns
                    // false. The set filled here is also what the count of open ends below looks
                    // ports up in.
                    EXPECT_TRUE(joined.insert(c.a).second && joined.insert(c.b).second);
                    const Point a = port_position(infra, c.a), b = port_position(infra, c.b);
                    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 1e-6);
                }
                std::size_t open_ends = 0;
                for (const auto& [id, track] : infra.tracks.entities) {
                    // Goes through the ports the catalogue gives each piece, not those named by
                    // connections, so a port that nothing joins is found.
                    for (PortID port : infra.catalogue.definitions.at(track.definition).ports) {
                        if (!joined.contains(PortReference{id, port})) ++open_ends;
                    }
                }
                // The oval has to close on itself, while the small station has exactly two ports
                // left open. The label is matched by its ending because the number comes first.
                EXPECT_EQ(open_ends, example.label.ends_with("Oval") || example.label.ends_with("Ovale") ? 0u : 2u);

                for (const auto& [id, block] : infra.blocks.entities) {
                    const auto tracks = block_tracks(infra, id);
                    EXPECT_TRUE(tracks) << block.name << ": " << (tracks ? "" : tracks.error());
                }
                for (const auto& [id, sensor] : infra.sensors.entities) {
                    EXPECT_TRUE(is_valid_network_position(infra, sensor.from));
                    EXPECT_TRUE(is_valid_network_position(infra, sensor.to));
                }
                // Has to be fatal: the walk below takes the first train from begin(), which must
                // not be dereferenced on an empty table.
                ASSERT_FALSE(p.trains.entities.empty());
                for (const auto& [id, train] : p.trains.entities) {
                    EXPECT_EQ(train.status.kind, TrainStatus::Kind::Stopped) << train.name;
                    EXPECT_TRUE(is_valid_network_position(infra, train.position)) << train.name;
                }
                // Round and round an oval: a walk of twice its length never meets an end.
                if (open_ends == 0) {
                    // One lap is the sum of the active path lengths of all pieces. If that is
                    // 4000, the walk asks for 8000, and meeting an end would leave the spans short
                    // of it. A span can run against its path's direction, with to below from, so
                    // absolute lengths are added.
                    double loop = 0.0;
                    for (const auto& [id, track] : infra.tracks.entities) loop += infra.catalogue.paths.at(track.active_path_id).length;
                    double walked = 0.0;
                    for (const auto& span : trace_spans(infra, p.trains.entities.begin()->second.position, true, 2.0 * loop)) {
                        walked += std::abs(span.to - span.from);
                    }
                    EXPECT_NEAR(walked, 2.0 * loop, 1e-6);
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmora

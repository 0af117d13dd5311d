// Every document the writers produce reads back to an equal project, and a loaded project
// survives a save and a reopen byte for byte.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "fixtures/project_fixtures.hpp"
#include "project/document/project_text_reader.hpp"
#include "project/loading.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The saved members of two projects agree. The run-time members of trains are not compared:
// the document never carries them.
void expect_same_saved_members(const Project& a, const Project& b) {
    // Members are compared one by one, so a failure names the part that differs. The dirty flag
    // and the undo and redo lists are left out, and a member missing here is covered only where a
    // test also compares the written text.
    EXPECT_EQ(a.metadata, b.metadata);
    EXPECT_EQ(a.infra.tracks, b.infra.tracks);
    EXPECT_EQ(a.infra.connectivities, b.infra.connectivities);
    EXPECT_EQ(a.infra.blocks, b.infra.blocks);
    EXPECT_EQ(a.infra.sensors, b.infra.sensors);
    EXPECT_EQ(a.infra.actuators, b.infra.actuators);
    EXPECT_EQ(a.infra.speed_limits, b.infra.speed_limits);
    EXPECT_EQ(a.infra.levels, b.infra.levels);
    EXPECT_EQ(a.locomotives, b.locomotives);
    // Takes the table by value, so the four run-time members are reset on a copy and neither
    // project changes. Both sides get the same fixed values, which makes those members equal
    // whatever they held.
    auto saved_trains = [](EntityManager<Train> trains) {
        for (auto& [id, t] : trains.entities) {
            t.extent.clear();
            t.cached_length = 0.0;
            t.previous_extent.clear();
            t.grade_factor = 1.0;
        }
        return trains;
    };
    EXPECT_EQ(saved_trains(a.trains), saved_trains(b.trains));
    EXPECT_EQ(a.simulation, b.simulation);
    EXPECT_EQ(a.interaction_mode, b.interaction_mode);
    EXPECT_EQ(a.camera_state, b.camera_state);
    EXPECT_EQ(a.floating_locomotives, b.floating_locomotives);
    EXPECT_EQ(a.hardware, b.hardware);
    EXPECT_EQ(a.scenery, b.scenery);
    EXPECT_EQ(a.baseboard, b.baseboard);
}

std::string pretty(const Project& p) {
    std::string out;
    EXPECT_TRUE(p.write_pretty_json(out));
    return out;
}
std::string compact(const Project& p) {
    std::string out;
    EXPECT_TRUE(p.write_json(out));
    return out;
}

// Reads a compact text the way undo and redo do: straight from the text, no value tree.
Project read_text_back(const std::string& text) {
    auto project = project_from_whole_text(text);
    EXPECT_TRUE(project) << (project ? "" : project.error().to_string());
    return project ? std::move(*project) : Project::make_new();
}

// Reads a document the way the loader does, without completing the run-time state.
Project read_back(const std::string& text) {
    // The text becomes a value tree, and the reader then takes that tree over by move. A failed
    // parse returns early because there is no tree to hand on; the new project lets the caller's
    // comparisons still run.
    auto root = parse_project_text(text);
    EXPECT_TRUE(root) << (root ? "" : root.error());
    if (!root) return Project::make_new();
    auto project = read_project_document(std::move(*root));
    EXPECT_TRUE(project) << (project ? "" : project.error());
    return project ? std::move(*project) : Project::make_new();
}

// The free flags as a document holds them: eight per byte, none at all when no flag is set.
void canonical_free_flags(Project& p) {
    // A reread gives the flags in whole bytes, so a fixture is brought to that form before it is
    // compared. Twenty flags with one set become (20 + 7) / 8 * 8 = 24, padded with false. Twenty
    // unset flags become an empty list, and an empty list stays empty because find returns end at
    // once. A project without terrain is left as it is.
    if (!p.scenery.terrain) return;
    auto& free = p.scenery.terrain->free;
    if (std::find(free.begin(), free.end(), true) == free.end()) {
        free.clear();
    } else {
        free.resize((free.size() + 7) / 8 * 8, false);
    }
}

// Gives a test a directory named after it and a station maker that returns a NullStation. The
// maker is set outside the fixture object, so TearDown has to put it back or it would stay in
// force for later tests.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // The rich fixture is in Normal mode: its load asks the factory, which never starts a driver here.
        set_station_driver_maker([](const CommandStationConfig&) -> std::unique_ptr<CommandStation> {
            return std::make_unique<NullStation>();
        });
        dir = fs::temp_directory_path() /
              ("velmora-round-trip-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        set_station_driver_maker(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Saves `text` as a file and loads it.
    Project save_and_load(const std::string& text) {
        const fs::path path = dir / "project.vlm";
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the loader opens the file. Binary mode keeps newlines from being
        // translated, which the byte comparisons rely on, and truncation lets a second call in a
        // test replace the first file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        auto project = project_from_json(path);
        EXPECT_TRUE(project) << (project ? "" : project.error());
        return project ? std::move(*project) : Project::make_new();
    }
    fs::path dir;
};

TEST_F(RoundTrip, TheFixturesReadBackToEqualProjectsInBothEncodings) {
    for (auto make : {fixtures::make_minimal_project, fixtures::make_rich_project}) {
        Project original = make();
        canonical_free_flags(original);
        expect_same_saved_members(read_back(pretty(original)), original);
        expect_same_saved_members(read_back(compact(original)), original);
        // Reading the pretty text and writing it compactly has to give the compact text, so the
        // two encodings may differ in layout only and must carry the same members.
        EXPECT_EQ(compact(read_back(pretty(original))), compact(original));
    }
}

// The undo snapshots are compact, but the text reader gets the pretty encoding as well, so it also
// has to accept spaces and newlines between tokens.
TEST_F(RoundTrip, TheTextReaderReadsTheFixturesBackInBothEncodings) {
    for (auto make : {fixtures::make_minimal_project, fixtures::make_rich_project}) {
        Project original = make();
        canonical_free_flags(original);
        expect_same_saved_members(read_text_back(compact(original)), original);
        expect_same_saved_members(read_text_back(pretty(original)), original);
    }
}

TEST_F(RoundTrip, ALoadedRichProjectSurvivesSaveAndReopenByteForByte) {
    const Project rich = fixtures::make_rich_project_on_catalogue_pieces();

    // The first load may complete or change members, so its result, and not the fixture's own
    // text, is the reference. From then on a load and a save must change nothing.
    const std::string first = pretty(save_and_load(pretty(rich)));
    Project reopened = save_and_load(first);
    EXPECT_FALSE(reopened.dirty);
    EXPECT_EQ(reopened.infra.tracks.size(), 3u);
    EXPECT_EQ(pretty(reopened), first);
}

// The first load settles what becomes of pieces the loader does not know. The second starts from
// that settled text, so it must neither mark the project dirty nor write a different byte.
TEST_F(RoundTrip, AProjectWithUnknownPiecesIsStableAfterItsFirstLoad) {
    const std::string first = pretty(save_and_load(pretty(fixtures::make_rich_project())));
    Project reopened = save_and_load(first);
    EXPECT_FALSE(reopened.dirty);  // nothing left to drop
    EXPECT_EQ(pretty(reopened), first);
}

// ----- generated projects ---------------------------------------------------------------------

class Generator {
public:
    // Builds a project from random values, all drawn from one seeded engine. Adding, removing or
    // moving a draw therefore changes the values drawn after it, and a seed noted earlier then
    // gives another project. The values only have to be writable: ids, lengths and references need
    // not fit together, which is why these projects go through the plain readers and not the
    // loader.
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    Project project() {
        Project p = Project::make_new();
        auto& m = p.metadata;
        m.id = text();
        m.name = text();
        m.scale = pick<Scale>(3);
        m.unit = pick<LengthUnit>(3);
        m.speed_unit = pick<SpeedUnit>(4);
        m.auto_speed = maybe_f64();
        m.diverging_speed = maybe_f64();
        m.max_grade = maybe_f64();
        m.max_grade_change = maybe_f64();
        m.min_flex_radius = maybe_f64();
        if (coin()) m.last_saved = u64();
        infrastructure(p.infra);
        table(p.locomotives, [&] { return locomotive(); });
        table(p.trains, [&] { return train(); });
        p.simulation = coin();
        p.interaction_mode = pick<InteractionMode>(3);
        if (coin()) p.camera_state = CameraState{coin(), {f32(), f32(), f32()}, {f32(), f32(), f32()}, f32()};
        for (int i = count(3); i > 0; --i) p.floating_locomotives.push_back({u32(), point()});
        p.hardware.command_stations.clear();
        for (int i = count(3); i > 0; --i) p.hardware.command_stations.push_back(station());
        scenery(p.scenery);
        if (coin()) p.baseboard = baseboard();
        return p;
    }

private:
    bool coin() { return (rng_() & 1) != 0; }
    // Gives 0 to most, both included: count(3) is a remainder by 4, so 0, 1, 2 or 3. A list sized
    // by it can come out empty.
    int count(int most) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(most + 1)); }
    // Casts a number from 0 to variants - 1, so a count of 3 draws 0, 1 or 2. The count has to be
    // kept in step with the enum: too small leaves enumerators untested, too large makes values
    // that name none.
    template <class E>
    E pick(int variants) {
        return static_cast<E>(rng_() % static_cast<std::uint64_t>(variants));
    }
    // Zero and the largest value each take about a quarter of the draws. The narrower helpers cut
    // the result down, so the largest value becomes 4294967295, 65535 or 255 and the limits of
    // those widths stay frequent too.
    std::uint64_t u64() {
        switch (rng_() % 4) {
            case 0: return 0;
            case 1: return std::numeric_limits<std::uint64_t>::max();
            default: return rng_();
        }
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u64()); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u64()); }
    std::uint8_t u8() { return static_cast<std::uint8_t>(u64()); }

    // Any finite double, the awkward ones often.
    double f64() {
        static const double special[] = {0.0,    -0.0, 1.0,   0.1,  1e15, 1e16,  1e-5, 1e-6, 1.5e-7, 5e-324,
                                         -1e308, 1e308, 123.456, -2.5, 0.3, 1e100, 2.2250738585072014e-308};
        // About one draw in three takes a listed value: both zeros, short decimals, very large
        // magnitudes and the smallest subnormal and normal doubles are among them.
        if (rng_() % 3 == 0) return special[rng_() % std::size(special)];
        for (;;) {
            // The bits are random, so the whole range of exponents can turn up. Patterns for
            // infinity and NaN are drawn again: JSON has no number for them, and a NaN would not
            // compare equal even to itself.
            const double v = std::bit_cast<double>(rng_());
            if (std::isfinite(v)) return v;
        }
    }
    std::optional<double> maybe_f64() { return coin() ? std::optional(f64()) : std::nullopt; }
    float f32() {
        for (;;) {
            const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
            if (std::isfinite(v)) return v;
        }
    }
    Point point() { return {f64(), f64()}; }
    std::string text() {
        // The pieces cover quotes, backslashes, control characters and UTF-8 sequences of two,
        // three and four bytes. A sequence is one piece, so joining pieces never splits it and the
        // text stays valid UTF-8.
        static const char* pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\t", "\n", "\r", "\b", "\f",
                                       "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e", "0", "{}"};
        std::string out;
        for (int i = count(6); i > 0; --i) out += pieces[rng_() % std::size(pieces)];
        return out;
    }

    template <class T, class Make>
    void table(EntityManager<T>& t, Make make) {
        t.next_id = u32();
        for (int i = count(3); i > 0; --i) {
            const std::uint32_t key = u32();
            T entity = make();
            // The entity's own id usually repeats its key, but the readers keep whatever it says.
            entity.id = coin() ? key : u32();
            // Keys repeat often because zero and the largest value are common. The later entity
            // then replaces the earlier one, so the table can hold fewer entities than were drawn.
            t.entities.insert_or_assign(key, std::move(entity));
        }
    }

    // An unordered map has no fixed order, so getting equal text after a reread also needs a
    // writer whose key order does not depend on how the map was filled.
    std::unordered_map<PortID, double> port_map() {
        std::unordered_map<PortID, double> map;
        for (int i = count(3); i > 0; --i) map.insert_or_assign(u64(), f64());
        return map;
    }
    PortReference port() { return {u32(), u64()}; }
    NetworkPosition position() { return {u32(), u64(), f64()}; }
    VehicleRepresentation representation() {
        return coin() ? VehicleRepresentation::with_color(text()) : VehicleRepresentation::with_model(text());
    }

    void infrastructure(Infrastructure& infra) {
        table(infra.tracks, [&] {
            TrackInstance t;
            t.vendor = pick<TrackVendor>(6);
            t.reference = text();
            t.definition = u64();
            t.position = point();
            t.rotation = f64();
            t.active_path_id = u64();
            if (coin()) {
                // The path can stay empty while the member is present, so empty flexible data and
                // no flexible data have to remain different after a reread.
                FlexibleData flex;
                for (int i = count(3); i > 0; --i) {
                    flex.path.push_back(FlexNode{point(), coin() ? std::optional(point()) : std::nullopt,
                                                 coin() ? std::optional(point()) : std::nullopt});
                }
                flex.length = f64();
                t.flexible_data = std::move(flex);
            }
            t.port_offsets = port_map();
            t.port_altitudes = port_map();
            t.real_length = maybe_f64();
            return t;
        });
        table(infra.connectivities, [&] { return Connectivity{0, port(), port()}; });
        table(infra.blocks, [&] {
            return Block{0, text(), port(), port(), coin() ? std::optional(u32()) : std::nullopt, coin()};
        });
        table(infra.sensors, [&] {
            return Sensor{0,          SensorAddress{pick<SensorAddress::Kind>(4), u8(), u8()},
                          coin(),     position(),
                          position(), coin() ? std::optional(u32()) : std::nullopt,
                          coin()};
        });
        table(infra.actuators, [&] {
            Actuator a;
            a.track_id = u32();
            a.role = text();
            a.kind = pick<ActuatorKind>(3);
            a.label = text();
            a.address = u16();
            a.address_chosen = coin();
            a.state = text();
            a.is_inverted = coin();
            for (int i = count(3); i > 0; --i) a.mapping.insert_or_assign(text(), u32());
            return a;
        });
        for (auto* map : {&infra.speed_limits.tracks, &infra.speed_limits.blocks, &infra.speed_limits.diverging}) {
            for (int i = count(2); i > 0; --i) map->insert_or_assign(u32(), f64());
        }
        table(infra.levels, [&] { return Level{0, text(), f64()}; });
        // A document without levels does not keep the table's next id.
        if (infra.levels.empty()) infra.levels.next_id = 0;
    }

    Locomotive locomotive() {
        Locomotive l;
        l.name = text();
        l.address = u16();
        for (int i = count(3); i > 0; --i) {
            l.functions.push_back(LocoFunction{u8(), text(), pick<FunctionType>(2),
                                               coin() ? std::optional(text()) : std::nullopt, coin()});
        }
        for (int i = count(4); i > 0; --i) l.active_functions.insert(u8());
        l.max_speed = f64();
        l.scale = pick<Scale>(3);
        l.speed_steps = u16();
        for (int i = count(3); i > 0; --i) l.calibration_table.push_back({u8(), f64()});
        l.representation = representation();
        l.length_mm = f64();
        l.decoder_reversed = coin();
        l.grade_sensitivity = f64();
        return l;
    }

    // Leaves extent, cached_length, previous_extent and grade_factor alone, as the document has no
    // place for them. The kind of vehicle is drawn anew for each entry, so mixed trains occur.
    Train train() {
        Train t;
        t.name = text();
        for (int i = count(3); i > 0; --i) {
            if (coin()) {
                t.composition.push_back(LocomotiveVehicle{u32(), coin()});
            } else {
                t.composition.push_back(Wagon{representation(), f64(), coin()});
            }
        }
        t.speed = f64();
        t.target_speed = f64();
        t.acceleration = f64();
        t.position = position();
        t.forward_direction = coin();
        switch (rng_() % 4) {
            case 0: t.status = TrainStatus::running(); break;
            case 1: t.status = TrainStatus::stopped(); break;
            case 2: t.status = TrainStatus::derailed(text()); break;
            default: t.status = TrainStatus::off_network(); break;
        }
        t.position_lost = coin();
        t.cruise_speed = maybe_f64();
        return t;
    }

    CommandStationConfig station() {
        switch (rng_() % 3) {
            case 0: return {text(), Z21Endpoint{text(), u16()}};
            case 1: return {text(), EcosEndpoint{text(), u16()}};
            default: return {text(), LenzEndpoint{text(), coin() ? std::optional(u8()) : std::nullopt}};
        }
    }

    std::vector<SceneryPoint> scenery_points() {
        std::vector<SceneryPoint> points;
        for (int i = count(3); i > 0; --i) points.push_back({f64(), f64(), f64()});
        return points;
    }

    SceneryKind scenery_kind() {
        // The remainder runs from 0 to 6, with 6 falling to Lake. A new kind needs a larger
        // divisor as well as a case, or it is never drawn.
        switch (rng_() % 7) {
            case 0: return House{f64(), f64(), u8(), f64(), pick<RoofShape>(3), f64(), text(), text()};
            case 1: return Tree{pick<TreeVariant>(4), f64(), text(), u32()};
            case 2: {
                std::vector<TreeVariant> variants;
                for (int i = count(3); i > 0; --i) variants.push_back(pick<TreeVariant>(4));
                return Forest{scenery_points(), f64(), std::move(variants), f64(), f64(), u32()};
            }
            case 3: return Road{scenery_points(), f64(), text(), coin(), pick<CenterLine>(3), coin()};
            case 4: return Fence{scenery_points(), pick<FenceStyle>(5), f64(), f64()};
            case 5: return River{scenery_points(), f64(), f64(), text(), coin()};
            default: return Lake{scenery_points(), f64(), text(), coin()};
        }
    }

    void scenery(Scenery& s) {
        table(s.objects, [&] {
            return SceneryObject{0,      coin() ? std::optional(text()) : std::nullopt,
                                 point(), f64(),
                                 coin() ? f64() : 0.0, coin(),
                                 scenery_kind()};
        });
        if (coin()) {
            Terrain t;
            t.origin = point();
            t.cell_size = 0.5 + static_cast<double>(rng_() % 1000);
            // Each side has 2 to 6 points, and exactly cols * rows heights follow, so the grid
            // agrees with itself and holds 4 to 36 heights.
            t.cols = 2 + static_cast<std::uint32_t>(rng_() % 5);
            t.rows = 2 + static_cast<std::uint32_t>(rng_() % 5);
            for (std::uint32_t i = 0; i < t.cols * t.rows; ++i) t.heights.push_back(static_cast<std::int16_t>(u16()));
            if (coin()) {
                // Sized in whole bytes, as a reread gives them: 25 heights need (25 + 7) / 8 * 8 =
                // 32 flags. One flag is then forced on, because a list with none set would come
                // back empty and no longer match.
                t.free.resize((t.heights.size() + 7) / 8 * 8);
                for (std::size_t i = 0; i < t.free.size(); ++i) t.free[i] = coin();
                t.free[rng_() % t.free.size()] = true;
            }
            s.terrain = std::move(t);
        }
        for (int i = count(3); i > 0; --i) s.structures.insert_or_assign(u32(), pick<TrackStructure>(6));
        // A document without scenery does not keep the object table's next id.
        if (s.empty()) s.objects.next_id = 0;
    }

    Baseboard baseboard() {
        Baseboard b;
        // Points, template and margins are drawn apart, so an outline of fewer than three points,
        // or more edge margins than points, must also be kept as written.
        for (int i = count(5); i > 0; --i) b.outline.push_back(point());
        switch (rng_() % 4) {
            case 0: break;
            case 1: b.template_ = RectangleTemplate{point(), f64(), f64()}; break;
            case 2: b.template_ = LTemplate{point(), f64(), f64(), f64(), f64(), u16()}; break;
            default: b.template_ = UTemplate{point(), f64(), f64(), f64(), f64(), u16()}; break;
        }
        b.margin = maybe_f64();
        for (int i = count(4); i > 0; --i) b.edge_margins.push_back(maybe_f64());
        return b;
    }

    std::mt19937_64 rng_;
};

TEST(GeneratedDocuments, EveryWrittenDocumentReadsBackToAnEqualProject) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const Project original = Generator(seed).project();
        const std::string compact_text = compact(original);
        const std::string pretty_text = pretty(original);
        const Project from_compact = read_back(compact_text);
        expect_same_saved_members(from_compact, original);
        expect_same_saved_members(read_back(pretty_text), original);
        // Zero and negative zero are equal under ==, so the comparison of members cannot tell them
        // apart. Writing the project again and comparing the text can show a sign lost in reading.
        EXPECT_EQ(compact(from_compact), compact_text);
        // Stops after the first failing seed. HasFailure also counts the EXPECT failures inside
        // the helpers, and the trace names the seed to look at.
        if (::testing::Test::HasFailure()) break;
    }
}

// Uses the same 300 seeds as the test above. Comparing with the value reader as well as with the
// original ties the two readers together, so a change to the document's form has to be made in
// both.
TEST(GeneratedDocuments, TheTextReaderReadsEveryWrittenDocumentAsTheValueReaderDoes) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const Project original = Generator(seed).project();
        const std::string compact_text = compact(original);
        const Project from_text = read_text_back(compact_text);
        expect_same_saved_members(from_text, original);
        expect_same_saved_members(from_text, read_back(compact_text));
        EXPECT_EQ(compact(from_text), compact_text);
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace velmora

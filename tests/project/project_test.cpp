/*
 * Pins the state of a freshly made Project and the way EntityManager hands out ids. The first two
 * tests only read a new project; the last fills small tables, once through add and once by writing
 * to their members, as a reader of documents could.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/project.hpp"

namespace velmora {
namespace {

TEST(ProjectNew, HasTheDocumentedDefaults) {
    const Project p = Project::make_new();
    EXPECT_EQ(p.metadata.id, "default-id");
    EXPECT_EQ(p.metadata.name, "New Project");
    EXPECT_EQ(p.metadata.version, "1.11");
    EXPECT_EQ(p.metadata.scale, Scale::HO);
    EXPECT_EQ(p.metadata.unit, LengthUnit::Mm);
    EXPECT_EQ(p.metadata.speed_unit, SpeedUnit::Percent);
    // Joined into one check: a single optional that is set fails it.
    EXPECT_FALSE(p.metadata.auto_speed || p.metadata.diverging_speed || p.metadata.max_grade ||
                 p.metadata.max_grade_change || p.metadata.min_flex_radius || p.metadata.last_saved);
    EXPECT_TRUE(p.simulation);
    EXPECT_EQ(p.interaction_mode, InteractionMode::Edit);
    EXPECT_FALSE(p.camera_state);
    EXPECT_FALSE(p.baseboard);
    EXPECT_TRUE(p.scenery.empty());
    EXPECT_FALSE(p.file_path);
    EXPECT_FALSE(p.dirty);
    // A new project comes without a track catalogue, so code that needs definitions has to build
    // it first.
    EXPECT_TRUE(p.infra.catalogue.definitions.empty());
    EXPECT_EQ(p.infra.tracks.next_id, 0u);
    // Request and travel ids start at 1, unlike the table ids, which start at 0.
    EXPECT_EQ(p.supervisor.next_request_id, 1u);
    EXPECT_EQ(p.supervisor.next_travel_id, 1u);
    EXPECT_EQ(p.supervisor.queue_interval, 10u);
    ASSERT_NE(dynamic_cast<NoopProjectListener*>(p.infra.listener.get()), nullptr);
}

TEST(ProjectNew, HasOneZ21ButDrivesTheNullStationInSimulation) {
    const Project p = Project::make_new();
    ASSERT_EQ(p.hardware.command_stations.size(), 1u);
    const auto& station = p.hardware.command_stations.front();
    EXPECT_EQ(station.id, "z21");
    // Fatal on purpose: std::get below would throw on another kind.
    ASSERT_TRUE(std::holds_alternative<Z21Endpoint>(station.kind));
    EXPECT_EQ(std::get<Z21Endpoint>(station.kind).port, 21105);
    ASSERT_NE(dynamic_cast<NullStation*>(p.command_station.get()), nullptr);
    EXPECT_TRUE(p.command_station->station_statuses().empty());
    EXPECT_EQ(p.command_station->max_accessory_address(), 2048);
}

// A small entry type, so the table is tested without the model's own types.
struct Named {
    std::uint32_t id = 0;
    std::string name;
    bool operator==(const Named&) const = default;
};

TEST(EntityManager, IdsStartAtZeroAndAreNeverHandedOutTwice) {
    EntityManager<Named> table;
    EXPECT_EQ(table.add({0, "a"}), 0u);
    EXPECT_EQ(table.add({0, "b"}), 1u);
    table.remove(1);
    EXPECT_EQ(table.add({0, "c"}), 2u) << "next_id is not lowered by a removal";

    // A document may carry a next_id that is not above its highest id.
    EntityManager<Named> read;
    read.next_id = 1;
    read.entities.emplace(1, Named{1, "kept"});
    read.entities.emplace(2, Named{2, "kept too"});
    // Starting from next_id 1, both 1 and 2 are taken, so the new entry gets 3 and overwrites
    // neither.
    EXPECT_EQ(read.add({0, "new"}), 3u);
    EXPECT_EQ(read.find(1)->name, "kept");
    EXPECT_EQ(read.find(2)->name, "kept too");
    EXPECT_EQ(read.sorted_ids(), (std::vector<std::uint32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace velmora

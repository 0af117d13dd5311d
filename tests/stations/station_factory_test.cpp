/*
 * Checks how a project gets its command station, with a fake driver in place of real hardware. The
 * fixture installs a maker that notes each id it builds, and the fake notes its id again when
 * destroyed, so the two lists show which stations were made and released. Tests put a mode and a
 * configuration into a Project, call the rebuild functions and compare those lists with the
 * station the project then holds. Some tests replace the maker first, and that has to happen
 * before the rebuild that should use it. The last test hands stations to the project directly to
 * check the list of missing locomotives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/project.hpp"
#include "platform/channel.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

// A stand-in driver that records which configuration it was built for.
class RecordingStation final : public CommandStation {
public:
    // The station does not own the list behind dropped, which must outlive it because the
    // destructor writes there. In these tests the list belongs to the fixture and so outlives the
    // Project in a test body. A known of nullopt means the station keeps no locomotive list, which
    // differs from an empty set.
    explicit RecordingStation(std::string id, std::vector<std::string>* dropped,
                              std::optional<std::set<std::uint16_t>> known = std::nullopt)
        : id_(std::move(id)), dropped_(dropped), known_(std::move(known)) {}
    ~RecordingStation() override { dropped_->push_back(id_); }
    void set_track_power(bool) override {}
    void set_loco_drive(std::uint16_t, std::uint8_t, bool, std::uint16_t) override {}
    void set_loco_function(std::uint16_t, std::uint8_t, LocoFunctionAction) override {}
    void set_turnout(std::uint16_t, std::uint8_t, bool) override {}
    // The id is the single key, so begin()->first on the result tells which configuration the
    // station was built for.
    std::map<std::string, ConnectionState> station_statuses() const override { return {{id_, ConnectionState::Connecting}}; }
    std::map<std::string, TrackPower> track_powers() const override { return {}; }
    std::map<std::string, StationDetails> station_details() const override { return {}; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return known_; }
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    std::string id_;
    std::vector<std::string>* dropped_;
    std::optional<std::set<std::uint16_t>> known_;
};

// The built and dropped lists start empty for each test, because GoogleTest creates a new fixture
// object per test.
class StationFactory : public ::testing::Test {
protected:
    void SetUp() override {
        set_station_driver_maker([this](const CommandStationConfig& config) -> std::unique_ptr<CommandStation> {
            built.push_back(config.id);
            return std::make_unique<RecordingStation>(config.id, &dropped);
        });
    }
    // The maker captures this, so it must not stay installed once the fixture is gone.
    void TearDown() override { set_station_driver_maker(nullptr); }
    std::vector<std::string> built;
    std::vector<std::string> dropped;
};

TEST_F(StationFactory, NormalModeDrivesOnlyTheFirstStationAndSimulationDropsIt) {
    Project p = Project::make_new();
    // The new project already holds the station z21, so this one comes second in the list.
    p.hardware.command_stations.push_back(CommandStationConfig{"second", EcosEndpoint{"127.0.0.1", 15471}});
    p.simulation = false;
    rebuild_command_station(p);
    EXPECT_EQ(built, (std::vector<std::string>{"z21"}));
    EXPECT_EQ(p.command_station->station_statuses().begin()->first, "z21");

    p.simulation = true;
    rebuild_command_station(p);
    EXPECT_EQ(dropped, (std::vector<std::string>{"z21"}));
    // The list was not cleared after the first rebuild, so a size of 1 means the second rebuild
    // never called the maker.
    EXPECT_EQ(built.size(), 1u) << "Simulation builds no driver";
    EXPECT_NE(dynamic_cast<NullStation*>(p.command_station.get()), nullptr);
    EXPECT_TRUE(p.command_station->station_statuses().empty());
}

TEST_F(StationFactory, EmptyListFallsBackToTheDefaultZ21) {
    Project p = Project::make_new();
    p.hardware.command_stations.clear();
    p.simulation = false;
    std::optional<CommandStationConfig> used;
    // This replaces the maker from SetUp so that the whole configuration can be inspected, not
    // just its id. It refers to the local variable used, so no rebuild may run after the test body
    // ends.
    set_station_driver_maker([&](const CommandStationConfig& config) -> std::unique_ptr<CommandStation> {
        used = config;
        return std::make_unique<RecordingStation>(config.id, &dropped);
    });
    rebuild_command_station(p);
    ASSERT_TRUE(used);
    EXPECT_EQ(used->id, "z21");
    // This is an ASSERT because std::get below throws when the variant holds another kind.
    ASSERT_TRUE(std::holds_alternative<Z21Endpoint>(used->kind));
    EXPECT_EQ(std::get<Z21Endpoint>(used->kind).port, 21105);
    EXPECT_EQ(std::get<Z21Endpoint>(used->kind).host, default_station_host());
    EXPECT_TRUE(p.hardware.command_stations.empty()) << "the built-in station is not written into the configuration";
}

TEST_F(StationFactory, OldStationIsDroppedBeforeTheNewOneIsBuilt) {
    Project p = Project::make_new();
    p.simulation = false;
    rebuild_command_station(p);
    // The check sits inside the maker because only there can the order be seen: if the old station
    // were released after the build, dropped would still be empty at this moment.
    set_station_driver_maker([this](const CommandStationConfig& config) -> std::unique_ptr<CommandStation> {
        // The previous driver must already be gone, so an exclusive port is free.
        EXPECT_EQ(dropped.size(), 1u);
        return std::make_unique<RecordingStation>(config.id + "-new", &dropped);
    });
    rebuild_command_station(p);
    // The "-new" station is still alive in the project here, so its id is not in the list yet.
    EXPECT_EQ(dropped, (std::vector<std::string>{"z21"}));
}

TEST_F(StationFactory, AMakerWithoutADriverForTheKindLeavesANullStation) {
    Project p = Project::make_new();
    p.simulation = false;
    set_station_driver_maker([](const StationSetup&) -> std::unique_ptr<CommandStation> { return nullptr; });
    rebuild_command_station(p);
    EXPECT_NE(dynamic_cast<NullStation*>(p.command_station.get()), nullptr);
}

TEST_F(StationFactory, TheSetupCarriesTheEndpointTimingsAndACopyOfTheProcessSender) {
    // Start-up may already have filled the process-wide slot; either way it is filled from here on.
    auto [tx, rx] = make_channel<HardwareEvent>();
    init_hardware_event_sender(tx);

    // Taken before the call to give a lower bound for the creation time.
    const auto before = std::chrono::steady_clock::now();
    const StationSetup setup =
        station_setup(HardwareConfig{{CommandStationConfig{"lenz", LenzEndpoint{"/dev/ttyUSB0", 30}},
                                      CommandStationConfig{"ignored", Z21Endpoint{"127.0.0.1", 1}}}});
    EXPECT_EQ(static_cast<const CommandStationConfig&>(setup),
              (CommandStationConfig{"lenz", LenzEndpoint{"/dev/ttyUSB0", 30}}));
    // Only presence is checked, since the slot may hold a sender that was put there earlier in the
    // process.
    EXPECT_TRUE(setup.events.has_value());
    EXPECT_EQ(setup.status_period, std::chrono::seconds(1));
    EXPECT_EQ(setup.offline_after, std::chrono::seconds(3));
    EXPECT_GE(setup.created, before);
}

// The station follows the mode and the configuration only: restoring a snapshot that changed
// something else keeps a live connection.
TEST_F(StationFactory, RebuildsOnlyWhenTheModeOrTheConfigurationChanged) {
    // The last field lists the ids built by the second rebuild alone. It can be empty although
    // rebuilt is true, because a change to or within Simulation replaces the station without
    // calling the maker.
    struct Case {
        const char* name;
        bool start_simulation;
        std::function<void(Project&)> change;
        bool rebuilt;
        std::vector<std::string> built;
    };
    const std::vector<Case> cases{
        {"nothing changed", false, [](Project&) {}, false, {}},
        {"only the layout changed", false, [](Project& p) { p.metadata.name = "Other"; p.infra.tracks.next_id = 9; },
         false, {}},
        {"Simulation to Normal", true, [](Project& p) { p.simulation = false; }, true, {"z21"}},
        {"Normal to Simulation", false, [](Project& p) { p.simulation = true; }, true, {}},
        {"configuration changed in Normal", false,
         [](Project& p) { p.hardware.command_stations[0].id = "main"; }, true, {"main"}},
        {"configuration changed in Simulation", true,
         [](Project& p) { p.hardware.command_stations.clear(); }, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p = Project::make_new();
        p.simulation = c.start_simulation;
        rebuild_command_station(p);
        // Forgets the build made by the first rebuild, so that only the one under test is counted.
        built.clear();
        // Kept for comparing addresses and never dereferenced, since a rebuild destroys the
        // object. The comparison is made only when no rebuild is expected; after one, a new
        // station could happen to get the same address.
        const CommandStation* station = p.command_station.get();
        // Must be taken before the change is applied, or there would be no difference to find.
        const StationInputs before = station_inputs(p);
        c.change(p);
        EXPECT_EQ(rebuild_command_station_if_changed(p, before), c.rebuilt);
        EXPECT_EQ(built, c.built);
        if (!c.rebuilt) {
            EXPECT_EQ(p.command_station.get(), station) << "the running station stays in place";
        }
        EXPECT_EQ(dynamic_cast<NullStation*>(p.command_station.get()) != nullptr, p.simulation);
    }
}

TEST_F(StationFactory, MissingLocomotivesByAddressThenName) {
    Project p = Project::make_new();
    // The first element fixes the type as a pair of const char* and int, and the other braces
    // convert to it.
    for (auto [name, address] : {std::pair{"b", 5}, {"a", 5}, {"known", 3}, {"z", 1}}) {
        Locomotive l;
        l.name = name;
        l.address = static_cast<std::uint16_t>(address);
        p.locomotives.add(l);
    }
    EXPECT_TRUE(missing_locomotives(p).empty()) << "the NullStation keeps no list";

    p.command_station = std::make_unique<RecordingStation>("ecos", &dropped, std::set<std::uint16_t>{});
    EXPECT_EQ(missing_locomotives(p).size(), 4u) << "an empty list misses every locomotive";

    p.command_station = std::make_unique<RecordingStation>("ecos", &dropped, std::set<std::uint16_t>{3, 7});
    // The middle number is the place in the order of adding, from 0: z was added fourth and has 3.
    // Address 1 comes before 5, and at address 5 the name puts a before b. The locomotive at
    // address 3 is on the station's list and drops out, while 7 has no locomotive and adds
    // nothing.
    EXPECT_EQ(missing_locomotives(p),
              (std::vector<MissingLocomotive>{{"z", 3, 1}, {"a", 1, 5}, {"b", 0, 5}}));
}

}  // namespace
}  // namespace velmora

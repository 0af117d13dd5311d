/*
 * Runs the hardware commands through a command harness and checks their answers, undo steps,
 * published paths, window titles and the dirty flag. The fixture installs a maker that gives the
 * project recording stations, so the stations built and the power calls they receive end up in one
 * shared log. In simulation that maker is not called, so a test that needs a running station calls
 * drive_stations first. Tests then send a configuration as JSON and compare the project and the
 * log with what stood before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "project/recent_projects.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// A driver stand-in that keeps what it was built for and what it was told.
struct StationLog {
    std::vector<std::string> built;  // "id kind" of each station built, in order
    std::vector<bool> powers;
    // While this is unset the station reports no details at all, which differs from details whose
    // interface address is still unknown.
    std::optional<StationDetails> details;
};

// Writes into a log owned by the fixture, because the project holds the station and may replace it
// on a rebuild. What a station recorded therefore outlives the station itself.
class RecordingStation final : public CommandStation {
public:
    RecordingStation(std::string id, StationLog& log) : id_(std::move(id)), log_(log) {}
    void set_track_power(bool on) override { log_.powers.push_back(on); }
    void set_loco_drive(std::uint16_t, std::uint8_t, bool, std::uint16_t) override {}
    void set_loco_function(std::uint16_t, std::uint8_t, LocoFunctionAction) override {}
    void set_turnout(std::uint16_t, std::uint8_t, bool) override {}
    // Reports its own id, so a status answer shows which station runs. The simulation station
    // answers with an empty object instead.
    std::map<std::string, ConnectionState> station_statuses() const override { return {{id_, ConnectionState::Connecting}}; }
    std::map<std::string, TrackPower> track_powers() const override { return {}; }
    std::map<std::string, StationDetails> station_details() const override {
        if (!log_.details) return {};
        return {{id_, *log_.details}};
    }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return std::nullopt; }
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    std::string id_;
    StationLog& log_;
};

class HardwareCommands : public ::testing::Test {
protected:
    void SetUp() override {
        h.app.state().manage(std::make_shared<RecentProjects>());
        set_station_driver_maker([this](const StationSetup& setup) -> std::unique_ptr<CommandStation> {
            log.built.push_back(setup.id + " " + std::string(station_kind_name(setup.kind.index())));
            return std::make_unique<RecordingStation>(setup.id, log);
        });
    }
    // The maker captures the fixture's this pointer, so it has to be gone before the fixture is
    // destroyed.
    void TearDown() override { set_station_driver_maker(nullptr); }

    // Switches the project to Normal, so that a real driver (the recording one) runs.
    void drive_stations() {
        // The flag has to change before the rebuild: while it is still true, the rebuild would not
        // call the maker and no recorder would run.
        h.project().simulation = false;
        rebuild_command_station(h.project());
        // Forgets the build of the starting station, so that tests see only the stations built by
        // the command under test.
        log.built.clear();
    }

    // Declared before the harness on purpose: members are destroyed in reverse order, so stations
    // held by the harness's project go first and their reference to this log never dangles.
    StationLog log;
    fixture::CommandHarness h;
};

const json lenz_config = {
    {"command_stations", {{{"id", "lenz"}, {"kind", "Lenz"}, {"serial_port", "/dev/ttyUSB0"}, {"xpressnet_address", 5}}}}};

TEST_F(HardwareCommands, SendingBackTheSameConfigurationChangesNothing) {
    drive_stations();
    // Kept only to compare addresses. A rebuild would put another object in place even if the
    // configuration came out equal.
    const CommandStation* running = h.project().command_station.get();
    const json current = h.call("get_hardware_config").value;

    const auto answer = h.call("update_hardware_config", {{"config", current}});
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
    EXPECT_EQ(h.undo_steps(), 0u);
    EXPECT_TRUE(h.published_paths().empty());
    EXPECT_TRUE(h.shell->titles.empty());
    EXPECT_FALSE(h.project().dirty);
    EXPECT_EQ(h.project().command_station.get(), running);
    EXPECT_TRUE(log.built.empty());
}

TEST_F(HardwareCommands, ANewConfigurationIsOneUndoStepThatRebuildsAndPublishesTheStation) {
    drive_stations();
    const auto answer = h.call("update_hardware_config", {{"config", lenz_config}});
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(log.built, std::vector<std::string>{"lenz Lenz"});
    EXPECT_EQ(h.call("get_station_statuses").value, (json{{"lenz", "connecting"}}));
    EXPECT_EQ(h.call("get_hardware_config").value, lenz_config);
    // Asserted rather than expected, because the next line calls back() on the stack, which is
    // undefined on an empty one.
    ASSERT_EQ(h.undo_steps(), 1u);
    EXPECT_EQ(h.project().undo_stack.back().label, "history.update_hardware");
    ASSERT_EQ(h.published_paths(), std::vector<std::string>{"hardware"});
    EXPECT_EQ(h.listener->values.back().second, lenz_config);
    EXPECT_TRUE(h.project().dirty);
    ASSERT_FALSE(h.shell->titles.empty());
    // The asterisk in the title marks unsaved changes.
    EXPECT_NE(h.shell->titles.back().find('*'), std::string::npos) << h.shell->titles.back();

    // Undo puts the Z21 station back and drives it again.
    ASSERT_TRUE(h.call("undo").ok);
    EXPECT_EQ(h.project().hardware, default_hardware_config());
    EXPECT_EQ(log.built.back(), "z21 Z21");
}

TEST_F(HardwareCommands, InSimulationTheDoNothingStationStays) {
    ASSERT_TRUE(h.call("update_hardware_config", {{"config", lenz_config}}).ok);
    // The new configuration is stored in the project, yet no driver is made for it, and the status
    // answer stays empty.
    EXPECT_TRUE(log.built.empty());
    EXPECT_EQ(h.call("get_station_statuses").value, json::object());
    EXPECT_EQ(h.project().hardware.command_stations.front().id, "lenz");
}

TEST_F(HardwareCommands, AnEmptyConfigObjectIsTheDefaultStation) {
    // Set directly, without a command, so that the project starts away from the default. Otherwise
    // the empty object would equal what is already there and prove nothing.
    h.project().hardware.command_stations = {{"lenz", LenzEndpoint{"/dev/ttyUSB0", std::nullopt}}};
    ASSERT_TRUE(h.call("update_hardware_config", {{"config", json::object()}}).ok);
    EXPECT_EQ(h.project().hardware, default_hardware_config());
}

TEST_F(HardwareCommands, RefusalsLeaveProjectStationAndTitleAlone) {
    drive_stations();
    const HardwareConfig before = h.project().hardware;
    struct Case {
        json config;
        json refusal;
    };
    // The second case breaks two rules, a repeated id and a host with a leading space, and the
    // host is the one reported. In the third, 32 lies just outside the accepted addresses.
    // Parameters come back as text, so the number 32 is expected as "32".
    const std::vector<Case> cases = {
        {{{"command_stations", json::array()}}, {{"key", "hardware.error.no_station"}, {"params", json::object()}}},
        {{{"command_stations",
           {{{"id", "a"}, {"kind", "Z21"}, {"host", " h"}, {"port", 21105}},
            {{"id", "a"}, {"kind", "Z21"}, {"host", "h"}, {"port", 21105}}}}},
         {{"key", "hardware.error.invalid_host"}, {"params", {{"host", " h"}}}}},
        {{{"command_stations", {{{"id", "l"}, {"kind", "Lenz"}, {"serial_port", "p"}, {"xpressnet_address", 32}}}}},
         {{"key", "hardware.error.invalid_xpressnet_address"}, {"params", {{"address", "32"}}}}},
    };
    for (const Case& c : cases) {
        const auto answer = h.call("update_hardware_config", {{"config", c.config}});
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, c.refusal) << c.config;
    }
    // A station without a kind fails while the JSON is read, so the error is checked as a message
    // that names the field, not as a key with parameters.
    EXPECT_NE(h.error("update_hardware_config", {{"config", {{"command_stations", {{{"id", "x"}}}}}}}).find("kind"),
              std::string::npos);
    EXPECT_EQ(h.project().hardware, before);
    EXPECT_EQ(h.undo_steps(), 0u);
    EXPECT_TRUE(h.published_paths().empty());
    EXPECT_TRUE(h.shell->titles.empty());
    EXPECT_TRUE(log.built.empty());
}

TEST_F(HardwareCommands, TrackPowerGoesStraightToTheStation) {
    drive_stations();
    EXPECT_TRUE(h.call("set_track_power", {{"on", true}}).value.is_null());
    EXPECT_TRUE(h.call("set_track_power", {{"on", false}}).ok);
    EXPECT_EQ(log.powers, (std::vector<bool>{true, false}));
    EXPECT_NE(h.error("set_track_power", {{"on", "yes"}}).find("on"), std::string::npos);
    // Still two entries: the text "yes" was refused before it reached the station.
    EXPECT_EQ(log.powers.size(), 2u);
    EXPECT_EQ(h.undo_steps(), 0u);
    EXPECT_FALSE(h.project().dirty);
}

TEST_F(HardwareCommands, StationDetailsNameTheInterfaceAddressOnlyOnceReported) {
    drive_stations();
    log.details = StationDetails{};
    // The id is that of the configured z21 station, while the kind is Lenz, so the kind does not
    // follow the configuration. An address not yet reported is left out, not sent as null.
    EXPECT_EQ(h.call("get_station_details").value, (json{{"z21", {{"kind", "Lenz"}}}}));
    log.details = StationDetails{7};
    EXPECT_EQ(h.call("get_station_details").value, (json{{"z21", {{"kind", "Lenz"}, {"interface_address", 7}}}}));
}

}  // namespace
// Checked again when the station changes: a configuration whose station cannot carry a
// locomotive's address is refused, naming every such locomotive, and nothing changes.
TEST_F(HardwareCommands, AStationThatCannotCarryALocomotiveAddressIsRefused) {
    Project& p = h.project();
    // Written straight into the project, so that it already holds a station with locomotive
    // addresses above the Z21 limit when the command runs.
    p.hardware.command_stations = {CommandStationConfig{"ecos", EcosEndpoint{"127.0.0.1", 15471}}};
    std::vector<LocomotiveID> ids;
    // With a limit of 16383, 20000 is far beyond it, 16384 is the first address too high, and 3
    // fits and must not be named.
    for (auto [name, address] : {std::pair{"Big Boy", 20000}, std::pair{"BR 01", 3}, std::pair{"Crocodile", 16384}}) {
        Locomotive locomotive;
        locomotive.name = name;
        locomotive.address = static_cast<std::uint16_t>(address);
        // The ids are kept because the locomotive is moved away here and its address is changed
        // later through them.
        ids.push_back(p.locomotives.add(std::move(locomotive)));
    }
    const HardwareConfig before = p.hardware;
    const json z21_config = {{"command_stations", {{{"id", "z21"}, {"kind", "Z21"}, {"host", "h"}, {"port", 21105}}}}};
    const auto answer = h.call("update_hardware_config", {{"config", z21_config}});
    EXPECT_FALSE(answer.ok);
    // Offenders are joined in the order they were added, each with its address in brackets. The
    // limits are sent as text.
    EXPECT_EQ(answer.value, (json{{"key", "hardware.error.locomotive_address_out_of_range"},
                                  {"params",
                                   {{"locomotives", "Big Boy (20000), Crocodile (16384)"},
                                    {"station", "Z21"},
                                    {"min", "1"},
                                    {"max", "16383"}}}}));
    EXPECT_EQ(p.hardware, before);
    EXPECT_EQ(h.undo_steps(), 0u);
    EXPECT_TRUE(log.built.empty());

    // Both offenders are brought into range, one to exactly 16383, which shows that the upper
    // limit is inclusive. The same configuration is then accepted.
    p.locomotives.find(ids[0])->address = 200;
    p.locomotives.find(ids[2])->address = 16383;
    EXPECT_TRUE(h.call("update_hardware_config", {{"config", z21_config}}).ok);
}

}  // namespace velmora

/*
 * Checks how words typed at the console are turned into ids, states and switches. The tests for
 * locomotives, trains, blocks and turnouts hand a word to a resolver and compare either the id it
 * finds or the full error text. The fixture holds clashes on purpose-built names, such as an
 * address 12 beside a locomotive named "12", so the order in which a resolver tries its keys
 * decides the result. Some tests then edit the project to remove the first match and see the next
 * key take over.
 */
#include "console/console_lookups.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_fixture.hpp"

namespace velmora {
namespace {

using namespace console_fixture;

// The project is rebuilt for each test, so renamed blocks and changed addresses stay within the
// test that makes them.
class ConsoleLookupsTest : public ::testing::Test {
protected:
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    Project project = make_console_project(calls);
};

// Folds both results of a resolver into one string, so a table can hold successes and failures
// side by side: the error text, a found string as it is, or "#" and the id, such as "#2". The
// choice is made with if constexpr because std::to_string has no overload for a string.
template <class T>
std::string outcome(const std::expected<T, std::string>& found) {
    if (!found) return found.error();
    if constexpr (std::is_same_v<T, std::string>) {
        return *found;
    } else {
        return "#" + std::to_string(*found);
    }
}

TEST_F(ConsoleLookupsTest, LocomotivesByAddressFirstThenNameThenTrain) {
    // 70000 does not fit the 16 bits of an address, yet it gives no error of its own: it fails
    // with the same text as an unknown name.
    const std::pair<std::string_view, std::string> rows[] = {
        {"12", "#2"},        // Shunter's address wins over the locomotive named "12"
        {"+3", "#0"},        // BR 218's address, with a plus
        {"br 218", "#0"},    // name, any ASCII case
        {"express", "#0"},   // the train's first locomotive in composition order, past its wagon
        {"Empty", "no locomotive 'Empty' (a name or a DCC address)"},
        {"70000", "no locomotive '70000' (a name or a DCC address)"},
        {"lonely", "#3"},
    };
    for (const auto& [word, expected] : rows) {
        SCOPED_TRACE(std::string(word));
        EXPECT_EQ(outcome(resolve_console_locomotive(project, word)), expected);
    }
    // With no address 12 left, the name is tried.
    project.locomotives.find(loco_shunter)->address = 13;
    EXPECT_EQ(outcome(resolve_console_locomotive(project, "12")), "#1");
}

TEST_F(ConsoleLookupsTest, AnEmptyTrainMetFirstFailsAtOnce) {
    // A second train of the same name with a locomotive is never tried.
    Train later;
    // Differs from the fixture's "Empty" only in case, so both trains match the word "empty".
    later.name = "EMPTY";
    later.composition = {LocomotiveVehicle{loco_lonely, false}};
    project.trains.add(later);
    // Had the search gone on to the second train, the answer would be "#3", the id of Lonely.
    EXPECT_EQ(outcome(resolve_console_locomotive(project, "empty")), "no locomotive 'empty' (a name or a DCC address)");
}

TEST_F(ConsoleLookupsTest, TrainsByNameOrByOneOfTheirLocomotives) {
    // The word "12" resolves as a locomotive first, with the address ahead of the name. It gives
    // Shunter and so Express (#0), although the locomotive named "12" runs in Local (#2). Lonely
    // is a known locomotive but has no train, and fails with the same text as the unknown Nobody.
    const std::pair<std::string_view, std::string> rows[] = {
        {"LOCAL", "#2"},
        {"12", "#0"},  // Shunter, address 12, runs in Express
        {"40", "#2"},
        {"Lonely", "no train 'Lonely' (a train name, or a locomotive name or DCC address)"},
        {"Nobody", "no train 'Nobody' (a train name, or a locomotive name or DCC address)"},
    };
    for (const auto& [word, expected] : rows) {
        SCOPED_TRACE(std::string(word));
        EXPECT_EQ(outcome(resolve_console_train(project, word)), expected);
    }
}

TEST_F(ConsoleLookupsTest, BlocksByNameWithTheNamesSortedByBytesOnFailure) {
    auto& blocks = project.infra.blocks;
    EXPECT_EQ(outcome(resolve_console_block(blocks, "YARD")), "#0");
    EXPECT_EQ(outcome(resolve_console_block(blocks, "yard 2")), "#1");
    // Byte order puts capitals before small letters, so Zeta (0x5a) comes before alpha (0x61).
    EXPECT_EQ(outcome(resolve_console_block(blocks, "X")), "no block 'X' (blocks: Yard, Yard 2, Zeta, alpha)");
    blocks.find(block_zeta)->name = "Y\xc3\x80RD";  // YÀRD
    // The two spellings differ in their last byte of the accented letter, 0xa0 against 0x80, and
    // only ASCII letters are folded, so there is no match. In the list the byte 0xc3 sorts after
    // the "a" of Yard.
    EXPECT_EQ(outcome(resolve_console_block(blocks, "Y\xc3\xa0rd")),
              "no block 'Y\xc3\xa0rd' (blocks: Yard, Yard 2, Y\xc3\x80RD, alpha)");
    // With no blocks the message keeps its form and the list in it is empty.
    EXPECT_EQ(outcome(resolve_console_block(EntityManager<Block>{}, "Yard")), "no block 'Yard' (blocks: )");
}

TEST_F(ConsoleLookupsTest, TurnoutsByAddressFirstThenLabel) {
    auto& actuators = project.infra.actuators;
    EXPECT_EQ(outcome(resolve_console_turnout(actuators, "5")), "#0");  // address 5, not the label "5"
    EXPECT_EQ(outcome(resolve_console_turnout(actuators, "gare NORD 3")), "#0");
    EXPECT_EQ(outcome(resolve_console_turnout(actuators, "9")), "#1");
    // A label has to match as a whole; the start of "Gare Nord 3" is not enough.
    EXPECT_EQ(outcome(resolve_console_turnout(actuators, "Gare")), "no turnout 'Gare' (a DCC address or a label)");
    actuators.find(actuator_gare_nord)->address = 6;
    // Address 5 is gone now, so the same word falls through to the second motor's label.
    EXPECT_EQ(outcome(resolve_console_turnout(actuators, "5")), "#1");
}

TEST_F(ConsoleLookupsTest, TurnoutStatesComeFromThePathsOfThePiece) {
    // The answer carries the spelling of the piece's state, not the one typed, so callers can pass
    // it on unchanged.
    EXPECT_EQ(outcome(resolve_turnout_state(project, actuator_gare_nord, "thrown")), "Thrown");
    EXPECT_EQ(outcome(resolve_turnout_state(project, actuator_gare_nord, "STRAIGHT")), "Straight");
    EXPECT_EQ(outcome(resolve_turnout_state(project, actuator_gare_nord, "left")),
              "no state 'left' for this turnout (states: Straight, Thrown)");
    // With this role no path of the piece yields a state, so even a word that worked above is
    // refused and the list is empty. An unknown actuator id gets the same answer.
    project.infra.actuators.find(actuator_gare_nord)->role = "Other";
    EXPECT_EQ(outcome(resolve_turnout_state(project, actuator_gare_nord, "Straight")),
              "no state 'Straight' for this turnout (states: )");
    EXPECT_EQ(outcome(resolve_turnout_state(project, 99, "Straight")), "no state 'Straight' for this turnout (states: )");
}

TEST_F(ConsoleLookupsTest, TrainNamesAndSensorAddresses) {
    EXPECT_EQ(console_train_name(project, train_local), "Local");
    // No train has id 7, so the id itself stands in for the name.
    EXPECT_EQ(console_train_name(project, 7), "#7");
    EXPECT_EQ(train_holding_locomotive(project, loco_shunter), train_express);
    EXPECT_EQ(train_holding_locomotive(project, loco_lonely), std::nullopt);
    ASSERT_NE(find_sensor_by_address(project.infra.sensors, SensorAddress::wio(3, 7)), nullptr);
    // The numbers are those of the sensor just found, but the kind differs, so the kind is part of
    // the match.
    EXPECT_EQ(find_sensor_by_address(project.infra.sensors, SensorAddress::rs(3, 7)), nullptr);
}

TEST(ConsoleParsersTest, SidesFunctionsAndSwitches) {
    EXPECT_EQ(parse_console_side("start")->side, BlockSide::Start);
    EXPECT_EQ(parse_console_side("end")->side, BlockSide::End);
    // "any" is a successful parse that holds no side, which callers must keep apart from a failed
    // parse, as for "left".
    EXPECT_EQ(parse_console_side("any")->side, std::nullopt);
    // Side words are matched with their case, unlike the names of blocks and trains.
    EXPECT_FALSE(parse_console_side("Start"));
    EXPECT_FALSE(parse_console_side("left"));

    // The leading f is optional, may be doubled and may have either case. The rest must be a whole
    // unsigned number that fits 8 bits, so "f256" fails, and so does "f" with nothing after it.
    const std::pair<std::string_view, std::optional<std::uint8_t>> functions[] = {
        {"f0", 0}, {"F12", 12}, {"ff3", 3}, {"7", 7}, {"fF+4", 4}, {"f", std::nullopt},
        {"f-1", std::nullopt}, {"f256", std::nullopt}, {"g4", std::nullopt}, {"f4x", std::nullopt},
    };
    for (const auto& [word, expected] : functions) {
        SCOPED_TRACE(std::string(word));
        EXPECT_EQ(parse_function_number(word), expected);
    }

    EXPECT_EQ(parse_on_off("on"), true);
    EXPECT_EQ(parse_on_off("off"), false);
    EXPECT_EQ(parse_on_off("On"), std::nullopt);
    EXPECT_EQ(format_console_modes(false, InteractionMode::Manual), "real manual");
    EXPECT_EQ(format_console_modes(true, InteractionMode::Auto), "simulation auto");
    EXPECT_EQ(format_console_modes(true, InteractionMode::Edit), "simulation edit");
}

}  // namespace
}  // namespace velmora

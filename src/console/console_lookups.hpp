#pragma once

// How the console finds what a person names: a locomotive by name or DCC address, a train by
// its name or one of its locomotives, a block by its name, a turnout by address or label, and
// the small word parsers the commands share. Callers hold the project lock. A failed lookup
// answers the text the console shows.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "model/project.hpp"

namespace velmora {

std::expected<LocomotiveID, std::string> resolve_console_locomotive(const Project& project, std::string_view word);
std::expected<TrainID, std::string> resolve_console_train(const Project& project, std::string_view word);
std::expected<BlockID, std::string> resolve_console_block(const EntityManager<Block>& blocks, std::string_view name);
std::expected<ActuatorID, std::string> resolve_console_turnout(const EntityManager<Actuator>& actuators,
                                                               std::string_view text);
// The state name as stored, among those the paths of the actuator's piece require of its role.
std::expected<std::string, std::string> resolve_turnout_state(const Project& project, ActuatorID actuator,
                                                              std::string_view word);

std::optional<TrainID> train_holding_locomotive(const Project& project, LocomotiveID locomotive);
// The train's name, or "#" and the id when no train has it.
std::string console_train_name(const Project& project, TrainID train);
const Sensor* find_sensor_by_address(const EntityManager<Sensor>& sensors, SensorAddress address);

// "start", "end", or "any" for no side.
struct ConsoleSide {
    std::optional<BlockSide> side;
};
std::optional<ConsoleSide> parse_console_side(std::string_view word);
// Any number of leading "f" or "F", then an 8-bit number.
std::optional<std::uint8_t> parse_function_number(std::string_view word);
std::optional<bool> parse_on_off(std::string_view word);

// "real" or "simulation", a blank, and "edit", "manual" or "auto".
std::string format_console_modes(bool simulation, InteractionMode mode);

}  // namespace velmora

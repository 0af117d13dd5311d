#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "model/project.hpp"
#include "platform/shell.hpp"

namespace velmora {

// Sets one actuator to a state at once, under its own project lock: refused in the Auto
// interaction mode and by the under-train guard before the undo step; in the Normal execution
// mode the station gets an order too. An unknown actuator is not refused. The console's
// set-turnout action runs the same body.
std::expected<void, std::string> switch_actuator_body(const AppHandle& app, SharedProject& shared, ActuatorID id,
                                                      std::string state);

// Under the caller's project lock: the translated refusal when switching the actuator to
// `wanted` would move a turnout under a train, as the interaction and execution modes decide.
std::expected<void, std::string> check_turnout_free(const AppHandle& app, const Project& project, ActuatorID id,
                                                    const std::string& wanted);

}  // namespace velmora

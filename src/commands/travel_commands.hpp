#pragma once

// The operations behind the travel commands that the console runs as well.

#include <cstdint>
#include <expected>
#include <string>

#include "model/project.hpp"
#include "model/project_listener.hpp"
#include "model/supervisor.hpp"
#include "services/console_operations.hpp"

namespace velmora {

// Queues a copy of a registered request, only in the Auto interaction mode. It takes the
// project lock itself, once for the mode check and once for the queuing.
std::expected<void, std::string> start_travel_request(SharedProject& shared, TravelRequestID id);

// Under the caller's project lock: ends the train's travel, if it has one, and stops the train.
// An unknown train changes nothing.
void cancel_travel_body(Project& project, TrainID train);

}  // namespace velmora

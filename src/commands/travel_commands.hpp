#pragma once

// The operations behind the travel commands that the console runs as well.

#include <cstdint>
#include <expected>
#include <string>

#include "project/project.hpp"
#include "project/project_listener.hpp"
#include "supervisor/supervisor.hpp"

namespace velmora {

// Queues a copy of a registered request, only in the Auto interaction mode. It takes the
// project lock itself, once for the mode check and once for the queuing.
std::expected<void, std::string> start_travel_request(SharedProject& shared, TravelRequestID id);

// Under the caller's project lock: queues a copy of the registered request, stamped "queued" and
// with the present time, and publishes the queue; the request itself stays registered, so the
// same id can be queued again.
std::expected<void, std::string> submit_travel_request(Project& project, TravelRequestID id);

// Takes every copy of the request out of the queue and publishes the queue, changed or not.
void drop_queued_travel_by_id(Supervisor& supervisor, TravelRequestID id, ProjectListener& listener);

// Under the caller's project lock: ends the train's travel, if it has one, and stops the train.
// An unknown train changes nothing.
void cancel_travel_body(Project& project, TrainID train);

}  // namespace velmora

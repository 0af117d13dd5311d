#pragma once

// The operations of the commands that the console drives as well, with the same checks and
// replies; the command groups (commands/) provide them.

#include <expected>
#include <optional>
#include <string>

#include "base/i18n_message.hpp"
#include "model/project.hpp"
#include "model/project_listener.hpp"
#include "model/supervisor.hpp"
#include "services/command_result.hpp"

namespace velmora {

CommandResult set_locomotive_speed(SharedProject& shared, LocomotiveID id, double speed);

// Under the caller's project lock: queues a copy of the registered request, stamped "queued" and
// with the present time, and publishes the queue; the request itself stays registered, so the
// same id can be queued again.
std::expected<void, std::string> submit_travel_request(Project& project, TravelRequestID id);

// Takes every copy of the request out of the queue and publishes the queue, changed or not.
void drop_queued_travel_by_id(Supervisor& supervisor, TravelRequestID id, ProjectListener& listener);

// Places the train that holds the locomotive so that the locomotive's middle stands at
// `position` facing `forward`: the train is stopped, trusted, reserves every block under it and
// occupies the block under its front, which is the result (a copy; none outside every block).
// It takes the project lock itself; callers must not hold it.
std::expected<std::optional<Block>, I18nMessage> assign_locomotive_at(SharedProject& shared, LocomotiveID locomotive,
                                                                      const NetworkPosition& position, bool forward);

}  // namespace velmora

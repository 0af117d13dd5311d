#pragma once

#include "model/project.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// The whole document in the writer's style: the saved members in document order, "scenery"
// and "baseboard" left out when the project has none. Project::write_json and
// Project::write_pretty_json wrap it.
void write_project(JsonWriter& w, const Project& project);

}  // namespace velmora

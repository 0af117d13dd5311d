#pragma once

#include <nlohmann/json.hpp>

#include "model/project.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// A whole project from a document value (after the loader's migrations). "infra", "locomotives"
// and "mode" are required; every other member takes the value of a new project. The run-time
// members are those of a new project, with a NullStation that the loader replaces; the catalogue
// and the derived network tables stay empty until the loader builds them.
ReadResult<Project> project_from_value(const nlohmann::json& value);

// "mode" ("Normal", "Simulation", or "Mixed" for Normal) as the project's simulation flag.
ReadResult<bool> simulation_from_value(const nlohmann::json& value);

}  // namespace velmora

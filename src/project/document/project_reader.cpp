/*
 * Builds a project from a JSON value by running the shared field list over it, then sets the
 * run-time members that the field list does not supply. A failed read returns before that step
 * with its error unchanged.
 */
#include "project/document/project_reader.hpp"

#include <chrono>
#include <memory>

#include "project/document/baseboard_reader.hpp"
#include "project/document/hardware_reader.hpp"
#include "project/document/infrastructure_reader.hpp"
#include "project/document/metadata_reader.hpp"
#include "project/document/record_fields.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/document/scenery_reader.hpp"
#include "project/document/view_reader.hpp"

namespace velmora {

ReadResult<bool> simulation_from_value(const nlohmann::json& value) {
    auto mode = execution_mode_from_value(value);
    if (!mode) return std::unexpected(std::move(mode.error()));
    // Every mode but Simulation gives false.
    return *mode == ExecutionMode::Simulation;
}

ReadResult<Project> project_from_value(const nlohmann::json& value) {
    auto project = read_record(value, RecordShape{"struct Project"}, record_fields::project_start(),
                               record_fields::project());
    if (!project) return project;
    // A steady clock's reading means nothing in another run, so it is taken afresh at each read.
    project->created = std::chrono::steady_clock::now();
    project->command_station = std::make_unique<NullStation>();
    return project;
}

}  // namespace velmora

#include "project/document/project_reader.hpp"

#include <chrono>
#include <memory>

#include "project/document/baseboard_reader.hpp"
#include "project/document/hardware_reader.hpp"
#include "project/document/infrastructure_reader.hpp"
#include "project/document/metadata_reader.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/document/scenery_reader.hpp"
#include "project/document/view_reader.hpp"

namespace velmora {

namespace {

ReadResult<bool> simulation_from_value(const nlohmann::json& value) {
    auto mode = execution_mode_from_value(value);
    if (!mode) return std::unexpected(std::move(mode.error()));
    return *mode == ExecutionMode::Simulation;
}

}  // namespace

ReadResult<Project> project_from_value(const nlohmann::json& value) {
    using namespace fields;
    using P = Project;
    Project init;
    init.metadata = ProjectMetadata{};
    init.hardware = default_hardware_config();
    init.supervisor = Supervisor::make_new();
    init.interaction_mode = InteractionMode::Edit;
    auto project = read_record(value, RecordShape{"struct Project"}, std::move(init),  //
                               defaulted("metadata", &P::metadata, project_metadata_from_value),
                               required("infra", &P::infra, infrastructure_from_value),
                               required("locomotives", &P::locomotives, read_locomotive_table),
                               defaulted("trains", &P::trains, read_train_table),
                               required("mode", &P::simulation, simulation_from_value),
                               defaulted("interaction_mode", &P::interaction_mode, interaction_mode_from_value),
                               defaulted("camera_state", &P::camera_state, camera_state_from_value),
                               defaulted("floating_locomotives", &P::floating_locomotives, read_floating_locomotives),
                               defaulted("hardware", &P::hardware, hardware_config_from_value),
                               defaulted("scenery", &P::scenery, scenery_from_value),
                               defaulted("baseboard", &P::baseboard, baseboard_from_value));
    if (!project) return project;
    project->created = std::chrono::steady_clock::now();
    project->command_station = std::make_unique<NullStation>();
    return project;
}

}  // namespace velmora

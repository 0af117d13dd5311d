/*
 * Builds a fresh project and puts a project behind the shared handle that threads lock. A new one
 * starts in simulation and edit mode.
 */
#include "model/project.hpp"

#include <utility>

#include "stations/station_factory.hpp"

namespace velmora {

Project Project::make_new() {
    Project project;
    project.metadata = ProjectMetadata{};
    project.infra = Infrastructure{};
    project.supervisor = Supervisor::make_new();
    project.created = std::chrono::steady_clock::now();
    project.hardware = default_hardware_config();
    project.simulation = true;
    project.interaction_mode = InteractionMode::Edit;
    project.command_station = std::make_unique<NullStation>();
    // Comes after the hardware and the simulation flag are set, as the station depends on them.
    rebuild_command_station(project);
    return project;
}

ProjectHandle make_shared_project(Project project) {
    auto shared = std::make_shared<SharedProject>();
    shared->project = std::move(project);
    return shared;
}

}  // namespace velmora

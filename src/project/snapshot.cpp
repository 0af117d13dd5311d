#include "project/snapshot.hpp"

#include <memory>
#include <utility>

#include "network/connectivity.hpp"
#include "project/document/project_text_reader.hpp"
#include "project/loading.hpp"
#include "project/project_catalogue.hpp"
#include "stations/station_factory.hpp"

namespace velmora {

std::expected<Project, std::string> read_snapshot(std::string_view snapshot) {
    auto read = project_from_whole_text(snapshot);
    if (!read) return std::unexpected(read.error().to_string());
    return std::move(*read);
}

void prepare_snapshot(Project& read) {
    build_track_catalogue(read.infra);
    // A restore logs nothing about unknown pieces and keeps them, unlike a load.
    link_track_definitions(read.infra);
    rebuild_infrastructure(read.infra);
}

void apply_snapshot(Project& live, Project&& read) {
    std::shared_ptr<ProjectListener> listener = live.infra.listener;
    const StationInputs before = station_inputs(live);
    live.actuator_edit.reset();
    live.metadata = std::move(read.metadata);
    live.infra = std::move(read.infra);
    live.locomotives = std::move(read.locomotives);
    live.trains = std::move(read.trains);
    live.simulation = read.simulation;
    live.interaction_mode = read.interaction_mode;
    live.floating_locomotives = std::move(read.floating_locomotives);
    live.hardware = std::move(read.hardware);
    live.scenery = std::move(read.scenery);
    live.baseboard = std::move(read.baseboard);
    // From here on, changes of the restored model reach the live listener.
    live.infra.listener = std::move(listener);
    // A live connection (and an exclusive serial port) survives an undo that leaves the mode
    // and the stations alone.
    rebuild_command_station_if_changed(live, before);
}

std::expected<void, std::string> Project::from_snapshot(Project& live, std::string_view snapshot) {
    auto read = read_snapshot(snapshot);
    if (!read) return std::unexpected(std::move(read.error()));
    prepare_snapshot(*read);
    apply_snapshot(live, std::move(*read));
    return {};
}

}  // namespace velmora

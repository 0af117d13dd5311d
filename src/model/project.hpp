#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/command_station.hpp"
#include "model/entity_manager.hpp"
#include "model/hardware_config.hpp"
#include "model/infrastructure.hpp"
#include "model/metadata.hpp"
#include "model/pending_order.hpp"
#include "model/rolling_stock.hpp"
#include "model/scenery_types.hpp"
#include "model/supervisor.hpp"
#include "model/view_state.hpp"

namespace velmora {

// One undo or redo step: a compact snapshot of the whole project and its label key.
struct HistoryEntry {
    std::string snapshot;
    std::string label;
};

inline constexpr std::size_t history_capacity = 50;

// The whole layout and everything that runs on it.
struct Project {
    // Saved members, in document order.
    ProjectMetadata metadata;
    Infrastructure infra;
    EntityManager<Locomotive> locomotives;
    EntityManager<Train> trains;
    bool simulation = true;  // the execution mode: true for Simulation, false for Normal
    InteractionMode interaction_mode = InteractionMode::Edit;
    std::optional<CameraState> camera_state;
    std::vector<FloatingLocomotiveState> floating_locomotives;
    HardwareConfig hardware;
    Scenery scenery;
    std::optional<Baseboard> baseboard;

    // Run-time members, never saved.
    std::vector<HistoryEntry> undo_stack;
    std::vector<HistoryEntry> redo_stack;
    std::vector<PendingOrder> pending_orders;
    // The actuator whose live configuration already has its undo step: its later previews and
    // the commit that ends the edit record none. Any other step, undo or redo closes the edit.
    std::optional<ActuatorID> actuator_edit;
    std::optional<std::string> file_path;
    bool dirty = false;
    Supervisor supervisor;
    std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
    // When the execution loop last moved the trains; a new project starts its clock here.
    std::chrono::steady_clock::time_point last_tick = created;
    std::unique_ptr<CommandStation> command_station = std::make_unique<NullStation>();

    // The default project. The catalogue stays empty: whoever creates the project builds it.
    static Project make_new();

    // Append the whole document: compact for undo snapshots, pretty (two-space indentation) for
    // files. On failure nothing is appended. They read the project and never change it.
    std::expected<void, std::string> write_json(std::string& out) const;
    std::expected<void, std::string> write_pretty_json(std::string& out) const;

    // Puts an undo or redo snapshot (a text of write_json) back into `live`: the saved members
    // are replaced, the catalogue and the network rebuilt, the station rebuilt only when the
    // mode or the stations changed. A text that does not read changes nothing and gives the
    // refusal with its line and column.
    static std::expected<void, std::string> from_snapshot(Project& live, std::string_view snapshot);

    ExecutionMode execution_mode() const { return simulation ? ExecutionMode::Simulation : ExecutionMode::Normal; }
};

// The open project, shared by every thread behind one mutex.
struct SharedProject {
    std::mutex mutex;
    Project project;
};
using ProjectHandle = std::shared_ptr<SharedProject>;

ProjectHandle make_shared_project(Project project);

}  // namespace velmora

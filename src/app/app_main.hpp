#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "base/logger.hpp"
#include "model/project.hpp"
#include "platform/embedded_files.hpp"
#include "platform/shell.hpp"
#include "project/project_catalogue.hpp"
#include "stations/hardware_events.hpp"
#include "trains/execution_thread.hpp"
#include "trains/hardware_event_thread.hpp"

namespace velmora {

// What start-up starts besides the application. Each is filled by the part that owns it;
// an empty one is skipped, so no thread is started that has nothing to do.
struct StartupSeams {
    std::function<void(Project&)> build_track_catalogue = [](Project& project) { velmora::build_track_catalogue(project); };
    std::function<void(HardwareEventSender)> start_wio_listener;
    std::function<void(ProjectHandle)> start_execution_thread = [](ProjectHandle project) {
        velmora::start_execution_thread(std::move(project));
    };
    std::function<void(HardwareEventReceiver, ProjectHandle)> start_hardware_event_thread =
        [](HardwareEventReceiver receiver, ProjectHandle project) {
            velmora::start_hardware_event_thread(std::move(receiver), std::move(project));
        };
    std::function<void(ProjectHandle)> start_console_thread;
};

struct StartedProcess {
    ProjectHandle project;
    HardwareEventSender run_sender;  // the one handed to `run`
};

// Steps of start-up before the application runs: the start line, the default project behind
// its mutex, the hardware-event channel and its senders, the background threads.
StartedProcess start_up(const StartupSeams& seams, Log& log = process_log());

// The process entry. It never returns.
[[noreturn]] void app_main(ShellRuntime& runtime, std::span<const std::string> args, const EmbeddedFileTable& files,
                           const StartupSeams& seams = {});

}  // namespace velmora

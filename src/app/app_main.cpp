#include "app/app_main.hpp"

#include <mutex>
#include <vector>

#include "app/run.hpp"
#include "stations/station_drivers.hpp"
#include "stations/wio/wio_server.hpp"
#include "trains/simulated_detection.hpp"

namespace velmora {

namespace {
// Without the hardware-event thread the receiving end is kept for the life of the process,
// so that sending never fails.
void keep_receiver(HardwareEventReceiver receiver) {
    static std::mutex mutex;
    static std::vector<HardwareEventReceiver> kept;
    std::lock_guard lock(mutex);
    kept.push_back(std::move(receiver));
}
}  // namespace

StartedProcess start_up(const StartupSeams& seams, Log& log) {
    // 1. The start line: the first entry of the process, a plain message.
    log.write(make_message_entry(Severity::Info, "Application starting...", "Main", log));

    // A project opened in the Simulation mode takes its sensors from its trains, not from the file.
    install_load_detection_refresh();

    // 2-4.
    Project project = Project::make_new();
    if (seams.build_track_catalogue) seams.build_track_catalogue(project);
    ProjectHandle handle = make_shared_project(std::move(project));

    // 5-7.
    auto [sender, receiver] = make_channel<HardwareEvent>();
    if (seams.start_wio_listener) seams.start_wio_listener(sender);
    init_hardware_event_sender(sender);

    // 8-10.
    if (seams.start_execution_thread) seams.start_execution_thread(handle);
    if (seams.start_hardware_event_thread) {
        seams.start_hardware_event_thread(std::move(receiver), handle);
    } else {
        keep_receiver(std::move(receiver));
    }
    if (seams.start_console_thread) seams.start_console_thread(handle);

    return {std::move(handle), std::move(sender)};
}

void app_main(ShellRuntime& runtime, std::span<const std::string> args, const EmbeddedFileTable& files,
              const StartupSeams& seams) {
    set_station_driver_maker(built_in_station_drivers());
    StartupSeams process_seams = seams;
    if (!process_seams.start_wio_listener) {
        process_seams.start_wio_listener = [](HardwareEventSender sender) {
            (void)start_wio_listener(std::move(sender), wio_server_options_from_environment());
        };
    }
    auto started = start_up(process_seams);
    // 11.
    run(runtime, std::move(started.project), std::move(started.run_sender), args, files);
}

}  // namespace velmora

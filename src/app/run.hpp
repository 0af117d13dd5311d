#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/command_line_args.hpp"
#include "base/threads.hpp"
#include "stations/hardware_events.hpp"
#include "platform/embedded_files.hpp"
#include "platform/shell.hpp"
#include "model/project.hpp"

namespace velmora {

// The command entry: true when the name is one of the application's commands, which then
// answers the reply (an asynchronous one from the command pool, after this returns). Any other
// name is left unanswered, to the shell's error.
bool invoke_handler(Invocation& invocation);

// Window events on the main thread; true holds a requested close back.
bool on_window_event(const AppHandle& app, const WindowEvent& event);

// Registers the project handle, SharedEventTx and CloseRequests, in this order.
void register_run_state(StateRegistry& state, ProjectHandle project, HardwareEventSender sender);

// Runs `task` on a thread with an 8 MiB stack and waits for it; a thread that cannot be
// created is fatal.
void run_on_large_stack(const std::function<void()>& task);

// Everything `run` hands to the shell, without running it.
struct RunPlan {
    WindowSizeOptions window_size;
    AppContext context;
    AppHandlers handlers;
    std::shared_ptr<StateRegistry> state;
};
RunPlan prepare_run(ProjectHandle project, HardwareEventSender sender, std::span<const std::string> args,
                    const EmbeddedFileTable& files, const char* automation_env);

// The application run: reads the command line, registers the state and handlers, builds the
// context and runs the shell's main loop. It never returns.
[[noreturn]] void run(ShellRuntime& runtime, ProjectHandle project, HardwareEventSender sender,
                      std::span<const std::string> args, const EmbeddedFileTable& files);

}  // namespace velmora

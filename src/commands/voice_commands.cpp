/*
 * Connects the voice commands to the voice model code: status check, installation and
 * interpretation of a text. The handlers work out the voice directories from the application
 * handle, call the service and turn its result into a command reply. The status check runs
 * directly, the two long operations as asynchronous commands.
 */
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "platform/data_directories.hpp"
#include "platform/task_pool.hpp"
#include "voice/voice_interpretation.hpp"
#include "voice/voice_model_files.hpp"

namespace velmora {

namespace {

// Worked out afresh on each call, so no handler keeps directories of its own.
VoiceDirectories directories_of(const AppHandle& app) {
    return voice_directories(app_directories(app));
}

CommandResult check_status(const AppHandle& app, VoiceState& voice) {
    return check_voice_model_status(voice, directories_of(app));
}

// Unpacking runs on the pool for blocking work; the command's worker waits for it.
CommandResult install_model(const AppHandle& app, const std::string& path) {
    // The task holds its own copies of the path and the directories, so it refers to nothing on
    // this stack.
    auto installed = run_and_wait(blocking_work_pool(),
                                  [path, directories = directories_of(app)] { return install_voice_model(path, directories); });
    // Two layers can fail: the outer result tells whether the task ran, the inner one whether the
    // installation succeeded. The inner one may be read only after the outer check.
    if (!installed) return std::unexpected(installed.error());
    if (!*installed) return std::unexpected(installed->error());
    return nullptr;
}

// The generation occupies the command's worker until it ends.
CommandResult parse_command(const AppHandle& app, VoiceState& voice, SharedProject& project, const std::string& text) {
    auto command = parse_voice_command(voice, project, text, directories_of(app));
    if (!command) return std::unexpected(command.error());
    return std::move(*command);
}

}  // namespace

void register_voice_commands(CommandTable& table) {
    add_command(table, "check_voice_model_status", Runs::Direct, check_status, app_handle(),
                state<VoiceState>("voiceState"));
    add_command(table, "install_voice_model", Runs::Async, install_model, app_handle(), arg("path", read_string));
    add_command(table, "parse_voice_command", Runs::Async, parse_command, app_handle(),
                state<VoiceState>("voiceState"), state<SharedProject>("projectState"), arg("text", read_string));
}

}  // namespace velmora

#pragma once

// Where the voice model lives, whether one is available, and how an archive is installed.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/data_directories.hpp"
#include "voice/voice_state.hpp"

namespace velmora {

inline constexpr std::string_view voice_directory_name = "voice-command";
inline constexpr std::string_view voice_model_directory_name = "qwen2.5-0.5b-q4";
inline constexpr std::string_view voice_archive_name = "voice-command-2.0.1.zip";
inline constexpr std::string_view voice_log_source = "Voice";

// The directories the model is looked for in.
struct VoiceDirectories {
    std::filesystem::path app_data;
    std::optional<std::filesystem::path> resources;
    std::filesystem::path development_model;

    std::filesystem::path voice_directory() const { return app_data / voice_directory_name; }
    std::filesystem::path installed_model() const { return voice_directory() / voice_model_directory_name; }
    std::filesystem::path pending_archive() const { return voice_directory() / voice_archive_name; }
    std::optional<std::filesystem::path> resource_model() const;
};

// The working directory (or, outside the back end's source directory, its "src" directory),
// then "voice-command/qwen2.5-0.5b-q4".
std::filesystem::path voice_model_dev_dir();
// The application's data and resource directories, and the development directory.
VoiceDirectories voice_directories(const AppDirectories& app);

// A directory holds a model when its "model.safetensors" exists, whatever kind of entry it is.
bool holds_voice_model(const std::filesystem::path& directory);

// True when a model is loaded, installed, waiting as an archive, shipped with the program or
// present in the development tree. Never waits for a running generation.
bool check_voice_model_status(VoiceState& state, const VoiceDirectories& directories);

// The model directory to load, installing the pending archive when only that is there; none
// when no model is found anywhere; the installer's error when the archive cannot be installed.
std::expected<std::optional<std::filesystem::path>, std::string> locate_voice_model(const VoiceDirectories& directories);

// Unpacks a voice-command archive into `target` with the external "unzip" and deletes it
// afterwards. Errors are i18n keys ("voice.error.…") or the system's text.
std::expected<void, std::string> install_voice_archive(const std::filesystem::path& archive,
                                                       const std::filesystem::path& target,
                                                       const char* unzip_program = "unzip");

// The body of the install command: the archive the user chose, into the voice directory.
std::expected<void, std::string> install_voice_model(const std::string& path, const VoiceDirectories& directories);

}  // namespace velmora

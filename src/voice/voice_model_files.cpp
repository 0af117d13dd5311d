/*
 * Finds the voice model on disk and installs it from a zip archive. The search goes through the
 * installed copy, a pending archive, the resources and the development directory, and unpacks the
 * archive on the way if it gets that far. Both ways of installing end in the same function, which
 * runs one installation at a time, has an external unzip do the work, and deletes the archive once
 * the model file is in place.
 */
#include "voice/voice_model_files.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "base/logger.hpp"
#include "platform/os_error.hpp"
#include "platform/utf8.hpp"

// POSIX leaves this declaration to the program; it is passed on so that unzip gets the same
// environment.
extern char** environ;

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view wrong_archive = "voice.error.wrong_archive";
constexpr std::string_view archive_not_found = "voice.error.archive_not_found";
constexpr std::string_view unzip_failed = "voice.error.unzip_failed";

// A parameter that is itself a translation key is written so that the interface translates it.
std::string log_parameter(std::string text) {
    // "voice.error.unzip_failed" becomes "$t(voice.error.unzip_failed)", while a system error text
    // passes through unchanged.
    if (text.starts_with("voice.error.")) return "$t(" + text + ")";
    return text;
}

bool archive_name_accepted(const fs::path& archive) {
    // Just the file name is judged, with case: "voice-command-2.zip" passes, "Voice-Command.zip"
    // does not. What the archive holds is checked after unpacking.
    const std::string name = utf8_lossy(archive.filename().string());
    return name.size() >= 13 && name.starts_with("voice-command") && name.ends_with(".zip");
}

// Runs unzip with an argument vector (no shell) and the standard streams inherited; answers
// its wait status, or the errno of a start or wait that failed.
std::expected<int, int> run_unzip(const char* program, const std::string& archive, const std::string& target) {
    // With -o, unzip overwrites existing files without asking; a question on the inherited input
    // could leave the wait below hanging.
    std::vector<std::string> args{program, "-o", archive, "-d", target};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // outlive the spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, and looks a bare program
    // name up in PATH.
    if (const int error = ::posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ); error != 0) {
        return std::unexpected(error);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while unzip is still running, so EINTR means waiting
        // again.
        if (errno != EINTR) return std::unexpected(errno);
    }
    return status;
}

}  // namespace

std::optional<fs::path> VoiceDirectories::resource_model() const {
    if (!resources) return std::nullopt;
    return *resources / voice_directory_name / voice_model_directory_name;
}

fs::path voice_model_dev_dir() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    if (ec) dir.clear();
    // From /work/app this gives /work/app/src, and from /work/app/src the same directory. If the
    // current directory cannot be read, the path becomes relative, starting at "src".
    if (dir.filename() != "src") dir /= "src";
    return dir / voice_directory_name / voice_model_directory_name;
}

VoiceDirectories voice_directories(const AppDirectories& app) {
    return {app.data, app.resources, voice_model_dev_dir()};
}

bool holds_voice_model(const fs::path& directory) {
    std::error_code ec;
    // symlink_status does not follow links, so a link of that name counts whatever it points to.
    // An error while looking counts as no model.
    return fs::exists(fs::symlink_status(directory / "model.safetensors", ec));
}

bool check_voice_model_status(VoiceState& state, const VoiceDirectories& directories) {
    if (state.model_available_now()) return true;
    if (holds_voice_model(directories.installed_model())) return true;
    std::error_code ec;
    // A pending archive counts as available without being unpacked or examined, so installing it
    // can still fail later in locate_voice_model.
    if (fs::exists(directories.pending_archive(), ec)) return true;
    if (auto resource = directories.resource_model(); resource && holds_voice_model(*resource)) return true;
    return holds_voice_model(directories.development_model);
}

std::expected<std::optional<fs::path>, std::string> locate_voice_model(const VoiceDirectories& directories) {
    const fs::path installed = directories.installed_model();
    if (holds_voice_model(installed)) return installed;
    std::error_code ec;
    if (fs::exists(directories.pending_archive(), ec)) {
        if (auto r = install_voice_archive(directories.pending_archive(), directories.voice_directory()); !r) {
            // A failed installation ends the search; the resource and development copies are not
            // tried after it.
            return std::unexpected(r.error());
        }
        if (holds_voice_model(installed)) return installed;
    }
    if (auto resource = directories.resource_model(); resource && holds_voice_model(*resource)) return resource;
    if (holds_voice_model(directories.development_model)) return directories.development_model;
    return std::optional<fs::path>();
}

std::expected<void, std::string> install_voice_archive(const fs::path& archive, const fs::path& target,
                                                       const char* unzip_program) {
    // Two installations at once (a sentence installing the pending archive while the dialog
    // installs a dropped one) would unpack into the same directory together.
    static std::mutex installing;
    // Held until the archive is removed. A second call for the same archive that waited here then
    // finds it gone and answers archive_not_found.
    std::lock_guard lock(installing);

    if (!archive_name_accepted(archive)) return std::unexpected(std::string(wrong_archive));
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) return std::unexpected(std::string(archive_not_found));
    fs::create_directories(target, ec);
    // A directory that already exists sets no error, so ec is tested rather than the returned
    // bool.
    if (ec) return std::unexpected(os_error_text(ec.value()));

    const std::string source(voice_log_source);
    log_info("log.voice.archive_found", log_params_1("path", archive.string()), source);
    const auto status = run_unzip(unzip_program, archive.string(), target.string());
    if (!status) {
        std::string error = os_error_text(status.error());
        log_error("log.voice.extraction_failed", log_params_1("error", log_parameter(error)), source);
        return std::unexpected(std::move(error));
    }
    // The exit code has meaning only after a normal exit, so that is tested first. A signal or any
    // code other than 0 counts as failure.
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        log_error("log.voice.extraction_failed", log_params_1("error", log_parameter(std::string(unzip_failed))), source);
        return std::unexpected(std::string(unzip_failed));
    }
    // Returning before the removal below keeps the archive; whatever was unpacked stays in the
    // target as well.
    if (!fs::exists(target / voice_model_directory_name / "model.safetensors", ec)) {
        return std::unexpected(std::string(wrong_archive));
    }
    log_info("log.voice.extraction_success", {}, source);
    // A failed removal is logged but the installation still succeeds. A leftover pending archive
    // is not unpacked again while the installed model is found first.
    if (fs::remove(archive, ec); ec) {
        log_error("log.voice.remove_zip_failed", log_params_1("error", log_parameter(os_error_text(ec.value()))), source);
    } else {
        log_info("log.voice.remove_zip_success", {}, source);
    }
    return {};
}

std::expected<void, std::string> install_voice_model(const std::string& path, const VoiceDirectories& directories) {
    // On success the file at path is deleted from where the caller had it.
    return install_voice_archive(path, directories.voice_directory());
}

}  // namespace velmora

#pragma once

// The copy of an unsaved project that a background thread keeps in the autosave directory, and
// the copy a run that did not end cleanly left behind, which the next run offers back.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "model/project.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

inline constexpr std::chrono::seconds autosave_interval{30};
// The copy a run that did not end cleanly left behind, in the autosave directory.
inline constexpr std::string_view previous_autosave_copy = "previous.vlm";

// Where a copy came from, in the side file beside it.
struct RecoveryInfo {
    std::optional<std::string> path;  // none for a project never saved or loaded from a file
    std::string name;                 // "" for an empty name or the new project's own name
    std::uint64_t saved_at = 0;       // milliseconds since 1970 (UTC)
    bool operator==(const RecoveryInfo&) const = default;
};

// {"path", "name", "savedAt"} in that order.
std::string recovery_info_text(const RecoveryInfo& info, JsonStyle style);
// The side file's text: an object (unknown members ignored, "path" may be missing) or an array
// of the three members. None for anything else, a repeated member or text after the value.
std::optional<RecoveryInfo> parse_recovery_info(std::string_view text);
// The name a copy is recorded under: "" for an empty name or "New Project".
std::string recovery_name(const ProjectMetadata& metadata);

// Shared by the autosave thread and the commands.
class AutosaveState {
public:
    AutosaveState(std::filesystem::path dir, int lock_fd, bool owner);
    ~AutosaveState();
    AutosaveState(const AutosaveState&) = delete;
    AutosaveState& operator=(const AutosaveState&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // False when another running instance holds the directory: this one then neither rotates,
    // writes nor deletes any copy there.
    bool owner() const { return owner_; }

    std::filesystem::path file(std::string_view name) const { return dir_ / name; }

    // Guards `last_hash` and every write or deletion of the current pair.
    std::mutex mutex;
    std::optional<std::uint64_t> last_hash;
    // Bumped by every clear; a copy taken before a clear is stale and never written.
    std::atomic<std::uint64_t> generation{0};

private:
    std::filesystem::path dir_;
    int lock_fd_;
    bool owner_;
};
using AutosaveHandle = std::shared_ptr<AutosaveState>;

// Builds the state for "autosave" in the data directory, takes the directory's lock, and turns a
// current copy left by the last run into the previous one. Errors are ignored.
AutosaveHandle open_autosave(const std::filesystem::path& data_dir);

enum class AutosaveOutcome : std::uint8_t { Clean, Unchanged, Written, Failed, Stale, NotOwner };

// Milliseconds since 1970 of the wall clock, 0 before it.
using WallClockMs = std::function<std::uint64_t()>;
std::uint64_t system_wall_clock_ms();

// One cycle after the wait: copies a dirty project unless the same text and path were copied
// last. A failure is logged as a Warning and retried next cycle.
AutosaveOutcome autosave_cycle(AutosaveState& state, SharedProject& project, const WallClockMs& now_ms);

struct AutosaveClock {
    std::function<void(std::chrono::milliseconds)> sleep;  // on the monotonic clock
    WallClockMs now_ms;
};
AutosaveClock system_autosave_clock();

// The autosave thread's body: wait, copy, forever.
[[noreturn]] void autosave_loop(AutosaveHandle state, ProjectHandle project, AutosaveClock clock);

// Starts the "autosave" thread on the system clocks; it runs until the process ends.
void start_autosave_thread(AutosaveHandle state, ProjectHandle project);

// Deletes the current pair and forgets the last copy, so the next dirty cycle writes again.
// Callers may hold the project lock.
void clear_current_autosave(AutosaveState& state);
// Deletes the previous pair.
void clear_previous_autosave(AutosaveState& state);

// The recovery offer: none without "previous.vlm"; the side file's record, or one with no path,
// an empty name and the copy's modification time when the side file cannot be read.
std::optional<RecoveryInfo> read_recovery_info(const AutosaveState& state);

}  // namespace velmora

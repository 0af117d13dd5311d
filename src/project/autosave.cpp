/*
 * Keeps a copy of a dirty project on disk while the program runs and offers back the one an
 * earlier run left. open_autosave locks the directory and moves a leftover current pair (project
 * copy and JSON side file) to the previous names. The thread then runs autosave_cycle after each
 * wait: it takes the text under the project lock, releases that, and compares and writes under the
 * state's mutex. clear_current_autosave raises the generation under the same mutex, so a cycle
 * already holding an older copy drops it. read_recovery_info looks at the previous pair alone.
 */
#include "project/autosave.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "base/logger.hpp"
#include "platform/atomic_file.hpp"
#include "platform/data_directories.hpp"
#include "platform/json_reader.hpp"
#include "platform/siphash.hpp"
#include "platform/utf8.hpp"
#include "project/loading.hpp"

namespace velmora {

namespace {

// A copy and its side file belong together: rotation, deletion and writing handle both names of a
// pair.
constexpr std::string_view current_copy = "current.vlm";
constexpr std::string_view current_info = "current.json";
constexpr std::string_view previous_copy = previous_autosave_copy;
constexpr std::string_view previous_info = "previous.json";

// A file that is not there is no error for remove; real errors are dropped too, so callers go on
// with the next file.
void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A missing source, such as a copy without its side file, leaves the target as it was.
void rename_quietly(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ignored;
    std::filesystem::rename(from, to, ignored);
}

// --- Reading the side file -------------------------------------------------------------------

struct RecoveryReader {
    JsonTokenizer& t;

    // Null succeeds without touching `out`, so the path stays none. Any other type than a string
    // is a failure, not a missing path.
    bool path(std::optional<std::string>& out) {
        auto next = t.peek();
        if (!next) return false;
        if (*next == JsonNext::Null) return t.read_null().has_value();
        if (*next != JsonNext::String) return false;
        auto text = t.read_string();
        if (!text) return false;
        out = std::string(*text);
        return true;
    }
    bool name(std::string& out) {
        auto next = t.peek();
        if (!next || *next != JsonNext::String) return false;
        auto text = t.read_string();
        if (!text) return false;
        out = std::string(*text);
        return true;
    }
    // Numbers of another kind than Unsigned are refused rather than converted.
    bool saved_at(std::uint64_t& out) {
        auto next = t.peek();
        if (!next || *next != JsonNext::Number) return false;
        auto number = t.read_number();
        if (!number || number->kind != JsonNumberKind::Unsigned) return false;
        out = number->unsigned_value;
        return true;
    }

    // next_name has two layers: an empty outer result is a read error, an empty inner one is the
    // end of the object.
    std::optional<RecoveryInfo> object() {
        RecoveryInfo info;
        bool seen_path = false, seen_name = false, seen_saved_at = false;
        if (!t.begin_object()) return std::nullopt;
        for (;;) {
            auto member = t.next_name();
            if (!member) return std::nullopt;
            if (!*member) break;
            const std::string_view key = **member;
            bool read = true;
            if (key == "path") {
                // exchange marks the member as seen and returns the earlier flag, so a first
                // "path" is read, while a second one fails before its value is touched.
                read = !std::exchange(seen_path, true) && path(info.path);
            } else if (key == "name") {
                read = !std::exchange(seen_name, true) && name(info.name);
            } else if (key == "savedAt") {
                read = !std::exchange(seen_saved_at, true) && saved_at(info.saved_at);
            } else {
                read = t.skip_value().has_value();
            }
            if (!read) return std::nullopt;
        }
        // A missing "path" is let through and leaves the path none; the other two members are
        // required.
        if (!t.end_object() || !seen_name || !seen_saved_at) return std::nullopt;
        return info;
    }

    // Goes by position: path, name, time, as in [null, "Yard", 1700000000000]. A project without a
    // path still needs the null in first place.
    std::optional<RecoveryInfo> array() {
        RecoveryInfo info;
        if (!t.begin_array()) return std::nullopt;
        // An error and an array that ends too early both count as failure here.
        auto element = [&](auto&& read) {
            auto more = t.next_element();
            return more && *more && read();
        };
        if (!element([&] { return path(info.path); }) || !element([&] { return name(info.name); }) ||
            !element([&] { return saved_at(info.saved_at); })) {
            return std::nullopt;
        }
        // Asks once more to make sure that the array ends after the third element.
        auto more = t.next_element();
        if (!more || *more || !t.end_array()) return std::nullopt;
        return info;
    }
};

// A time before 1970 gives 0, since the cast to unsigned would turn it into a huge value.
// Nanoseconds are cut to whole milliseconds: 12 s and 345,678,901 ns give 12345.
std::uint64_t modification_time_ms(const struct stat& st) {
    if (st.st_mtim.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
}

// --- One cycle -------------------------------------------------------------------------------

struct TakenCopy {
    // The cycle owns all of this, so hashing and writing need no project lock.
    std::string text;
    RecoveryInfo info;
    // The state's generation when the text was taken, compared again just before writing.
    std::uint64_t generation = 0;
};

// Leaves out saved_at, which differs from cycle to cycle and would make an unchanged project look
// new. The name has no separate part in the hash either. The 1 or 0 keeps "no path" apart from an
// empty path, and 0xFF, which occurs in no well-formed UTF-8, marks where a string ends.
std::uint64_t copy_hash(const TakenCopy& copy) {
    SipHash13 hash;
    hash.update(copy.text);
    hash.update_byte(0xFF);
    hash.update_u64_le(copy.info.path ? 1 : 0);
    if (copy.info.path) {
        hash.update(*copy.info.path);
        hash.update_byte(0xFF);
    }
    return hash.finish();
}

// The caller holds state.mutex, which guards the current pair.
std::expected<void, std::string> write_pair(const AutosaveState& state, const TakenCopy& copy) {
    std::error_code error;
    // Run on each write, so a directory deleted since the start is made again; one that exists is
    // no error.
    std::filesystem::create_directories(state.dir(), error);
    if (error) return std::unexpected("cannot create " + state.dir().string() + ": " + error.message());
    // Both temporaries are complete before either is moved into place, so the pair is replaced
    // back to back and a failed write leaves the older pair whole.
    const auto copy_path = state.file(current_copy);
    const auto info_path = state.file(current_info);
    auto copy_file = prepare_file(copy_path, copy.text);
    if (!copy_file) return std::unexpected(std::move(copy_file.error()));
    auto info_file = prepare_file(info_path, recovery_info_text(copy.info, JsonStyle::Pretty));
    if (!info_file) return std::unexpected(std::move(info_file.error()));
    // If either commit fails, the caller does not record the hash, so the next dirty cycle writes
    // both files again.
    if (auto r = copy_file->commit(); !r) return r;
    return info_file->commit();
}

void log_autosave_failure(std::string error) {
    log_warning("log.project.autosave_failed", log_params_1("error", std::move(error)), "Project");
}

}  // namespace

// Writes "path" even when there is none, as null, which parse_recovery_info reads back as no path.
std::string recovery_info_text(const RecoveryInfo& info, JsonStyle style) {
    std::string out;
    JsonWriter w(out, style);
    w.begin_object();
    w.key("path");
    // A file name the system allows but that is no UTF-8 would make the whole record unreadable
    // JSON, losing the name and the time with it; the copy is then offered as untitled instead.
    if (info.path && is_valid_utf8(*info.path)) {
        w.string(*info.path);
    } else {
        w.null();
    }
    w.key("name");
    w.string(info.name);
    w.key("savedAt");
    w.u64(info.saved_at);
    w.end_object();
    return out;
}

// The first token picks the object or the array form; any other value leaves `info` empty. finish
// is asked only after a record was read.
std::optional<RecoveryInfo> parse_recovery_info(std::string_view text) {
    JsonTokenizer t(text);
    RecoveryReader reader{t};
    auto next = t.peek();
    if (!next) return std::nullopt;
    std::optional<RecoveryInfo> info;
    if (*next == JsonNext::Object) {
        info = reader.object();
    } else if (*next == JsonNext::Array) {
        info = reader.array();
    }
    if (!info || !t.finish()) return std::nullopt;
    return info;
}

// Compares with a default ProjectMetadata, so the new project's name is not spelled out a second
// time here. An empty name comes back unchanged.
std::string recovery_name(const ProjectMetadata& metadata) {
    if (metadata.name == ProjectMetadata{}.name) return "";
    return metadata.name;
}

// Takes over lock_fd and closes it at the end; -1 means that no lock is held.
AutosaveState::AutosaveState(std::filesystem::path dir, int lock_fd, bool owner)
    : dir_(std::move(dir)), lock_fd_(lock_fd), owner_(owner) {}

// Closing the descriptor gives up the flock, so another instance can then become the owner.
AutosaveState::~AutosaveState() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

AutosaveHandle open_autosave(const std::filesystem::path& data_dir) {
    auto dir = data_dir / "autosave";
    // The lock is held on the directory itself for as long as the state lives; a directory that
    // cannot be made or opened has no other owner either.
    create_directory_tree(dir);
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
    // hold the lock beyond this state's life.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool owner = true;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means that someone else holds the lock. After any other failure, such
        // as a file system without locks, this instance counts as owner but has no lock. errno is
        // read before close, which may change it.
        owner = errno != EWOULDBLOCK;
        ::close(fd);
        // Keeps the destructor from closing the same descriptor again.
        fd = -1;
    }
    auto state = std::make_shared<AutosaveState>(std::move(dir), fd, owner);
    if (!owner) return state;
    std::error_code error;
    if (std::filesystem::exists(state->file(current_copy), error)) {
        // The old pair goes first: if current.json is missing, an old previous.json would
        // otherwise end up beside the newly moved copy. Without a current copy the previous pair
        // stays and can still be offered.
        clear_previous_autosave(*state);
        rename_quietly(state->file(current_copy), state->file(previous_copy));
        rename_quietly(state->file(current_info), state->file(previous_info));
    }
    return state;
}

std::uint64_t system_wall_clock_ms() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

AutosaveOutcome autosave_cycle(AutosaveState& state, SharedProject& shared, const WallClockMs& now_ms) {
    if (!state.owner()) return AutosaveOutcome::NotOwner;
    TakenCopy copy;
    {
        std::lock_guard lock(shared.mutex);
        const Project& project = shared.project;
        if (!project.dirty) return AutosaveOutcome::Clean;
        // Read under the same lock as the text, so a clear that comes after the copy shows up as a
        // different generation.
        copy.generation = state.generation.load();
        if (auto written = project.write_pretty_json(copy.text); !written) {
            log_autosave_failure(written.error());
            return AutosaveOutcome::Failed;
        }
        copy.info = RecoveryInfo{project.file_path, recovery_name(project.metadata), now_ms()};
    }
    const std::uint64_t hash = copy_hash(copy);
    // The project lock is released by now, so slow disk writes do not hold up its users. Do not
    // take it inside this section: clear_current_autosave may be called with it held and then
    // waits for this mutex, which could deadlock.
    std::lock_guard lock(state.mutex);
    if (state.last_hash == hash) return AutosaveOutcome::Unchanged;
    // A save, load or new project since the copy was taken: it belongs to a project that is gone.
    if (state.generation.load() != copy.generation) return AutosaveOutcome::Stale;
    if (auto written = write_pair(state, copy); !written) {
        log_autosave_failure(written.error());
        return AutosaveOutcome::Failed;
    }
    // Set only after both files are in place, so a failed write is not taken for Unchanged next
    // time.
    state.last_hash = hash;
    return AutosaveOutcome::Written;
}

AutosaveClock system_autosave_clock() {
    auto sleep = [](std::chrono::milliseconds duration) {
        timespec deadline{};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        // Adds in nanoseconds, then carries whole seconds: 900,000,000 ns plus 30 s is
        // 30,900,000,000, so tv_sec grows by 30 and tv_nsec stays 900,000,000, below the limit of
        // one second.
        const auto total_ns = deadline.tv_nsec + std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        deadline.tv_sec += static_cast<time_t>(total_ns / 1'000'000'000);
        deadline.tv_nsec = static_cast<long>(total_ns % 1'000'000'000);
        // An interrupted sleep goes on to the same deadline.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    };
    return AutosaveClock{sleep, system_wall_clock_ms};
}

// The outcome is not used: whatever it was, the next cycle looks at the project afresh.
void autosave_loop(AutosaveHandle state, ProjectHandle project, AutosaveClock clock) {
    for (;;) {
        clock.sleep(autosave_interval);
        autosave_cycle(*state, *project, clock.now_ms);
    }
}

// The lambda owns both handles, so the state and its directory lock last as long as the thread
// does.
void start_autosave_thread(AutosaveHandle state, ProjectHandle project) {
    std::thread thread([state = std::move(state), project = std::move(project)]() mutable {
        autosave_loop(std::move(state), std::move(project), system_autosave_clock());
    });
    // Must come before detach, after which the thread object no longer has the thread's handle.
    pthread_setname_np(thread.native_handle(), "autosave");
    thread.detach();
}

// Waits for a write in progress, then deletes its result. The generation and hash are reset even
// when this instance is not the owner; only the files are left alone.
void clear_current_autosave(AutosaveState& state) {
    std::lock_guard lock(state.mutex);
    state.generation.fetch_add(1);
    state.last_hash.reset();
    if (!state.owner()) return;
    remove_quietly(state.file(current_copy));
    remove_quietly(state.file(current_info));
}

// Takes no mutex: that one guards the current pair, and autosave_cycle does not touch the previous
// names.
void clear_previous_autosave(AutosaveState& state) {
    if (!state.owner()) return;
    remove_quietly(state.file(previous_copy));
    remove_quietly(state.file(previous_info));
}

std::optional<RecoveryInfo> read_recovery_info(const AutosaveState& state) {
    // The owning instance offers its own recovery copy; a second one stays out of it.
    if (!state.owner()) return std::nullopt;
    struct stat st {};
    // The copy decides whether there is an offer; a side file alone gives none.
    if (::stat(state.file(previous_copy).c_str(), &st) != 0) return std::nullopt;
    if (auto text = read_project_text(state.file(previous_info))) {
        if (auto info = parse_recovery_info(*text)) return info;
    }
    // Reached when the side file is missing, unreadable or malformed, so the copy itself is still
    // offered.
    return RecoveryInfo{std::nullopt, "", modification_time_ms(st)};
}

}  // namespace velmora

#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// A whole file written beside its target and not yet moved into place. The temporary has a
// fresh name created exclusively in the target's directory, so it never replaces a file of the
// user's; it is removed on every way out but `commit`.
class PreparedFile {
public:
    PreparedFile(PreparedFile&& other) noexcept;
    PreparedFile& operator=(PreparedFile&& other) noexcept;
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;
    ~PreparedFile();

    // Renames the temporary over the target. Errors name the file the caller asked for.
    std::expected<void, std::string> commit();

private:
    friend std::expected<PreparedFile, std::string> prepare_file(const std::filesystem::path& target,
                                                                 std::string_view content);
    PreparedFile(std::filesystem::path temporary, std::filesystem::path destination, std::filesystem::path named);
    void discard() noexcept;

    std::filesystem::path temporary_;
    std::filesystem::path destination_;  // the target with its symbolic links followed
    std::filesystem::path named_;        // the target as the caller named it, for error texts
};

// Writes the whole content to a new temporary beside `target` and flushes it to the disk, after
// removing the leftovers of earlier writes to it that were killed before their rename.
// A symbolic link at `target` is followed, so the link stays and its file gets the content;
// an existing file keeps its permission bits, a new one gets the usual ones (0666 less the
// umask). Errors: "file name contained an unexpected NUL byte", or "cannot create|write PATH:
// TEXT" with the target's path and the system's text.
std::expected<PreparedFile, std::string> prepare_file(const std::filesystem::path& target, std::string_view content);

// Removes what a write to `target` killed before its rename left beside it: the regular files of
// the target's directory named exactly as its temporaries are (".NAME.XXXXXX.tmp", NAME the
// target's file name, XXXXXX six letters or digits). Nothing else is touched; failures are ignored.
void remove_leftover_temporaries(const std::filesystem::path& target) noexcept;

// `prepare_file` and `commit`: the target holds either its old or its new content, never a
// part, and a failed write leaves the target untouched and no temporary behind.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace velmora

#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <utility>

#include "platform/os_error.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> failure(std::string_view what, const fs::path& path, int error) {
    return std::unexpected(std::string(what) + " " + path.string() + ": " + os_error_text(error));
}

// As many hops as the system itself follows before it gives up with ELOOP.
constexpr int max_link_hops = 40;

// The file a write to `path` should replace: the last component's links followed, each relative
// one from the directory of the link that holds it. A missing target (or a dangling link's
// missing file) is where the new file goes.
std::expected<fs::path, int> followed_links(fs::path path) {
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code error;
        fs::path link = fs::read_symlink(path, error);
        if (error) return std::unexpected(error.value());
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::unexpected(ELOOP);
}

// The permission bits the new content keeps: those of the file it replaces, if any.
std::optional<mode_t> existing_mode(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info.st_mode & 07777;
}

std::string random_suffix() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = letters[pick(generator)];
    return suffix;
}

constexpr std::size_t suffix_length = 6;
constexpr std::string_view temporary_extension = ".tmp";

// The NAME of ".NAME.XXXXXX.tmp": the destination's name shortened so the whole stays a valid
// file name.
std::string temporary_stem(const fs::path& destination) {
    constexpr std::size_t decoration = 1 + 1 + suffix_length + temporary_extension.size();
    std::string name = destination.filename().string();
    if (name.size() + decoration > NAME_MAX) name.resize(NAME_MAX - decoration);
    return name;
}

fs::path temporary_candidate(const fs::path& destination) {
    return destination.parent_path() /
           ("." + temporary_stem(destination) + "." + random_suffix() + std::string(temporary_extension));
}

bool is_suffix_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `file` is named as one of the temporaries of a destination whose stem is `stem`.
bool is_temporary_of(std::string_view file, std::string_view stem) {
    const std::size_t prefix = 1 + stem.size() + 1;
    if (file.size() != prefix + suffix_length + temporary_extension.size()) return false;
    if (file.front() != '.' || file.substr(1, stem.size()) != stem || file[prefix - 1] != '.') return false;
    if (!file.ends_with(temporary_extension)) return false;
    const std::string_view suffix = file.substr(prefix, suffix_length);
    return std::all_of(suffix.begin(), suffix.end(), is_suffix_letter);
}

struct CreatedTemporary {
    int fd;
    fs::path path;
};

std::expected<CreatedTemporary, int> create_temporary(const fs::path& destination) {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        fs::path candidate = temporary_candidate(destination);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return CreatedTemporary{fd, std::move(candidate)};
        if (errno != EEXIST) return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

int write_all(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    // On the disk before the rename makes it the target, so a power cut cannot leave an empty one.
    if (::fdatasync(fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

}  // namespace

void remove_leftover_temporaries(const fs::path& target) noexcept {
    try {
        auto destination = followed_links(target);
        if (!destination) return;
        const std::string stem = temporary_stem(*destination);
        fs::path directory = destination->parent_path();
        if (directory.empty()) directory = ".";
        std::error_code error;
        for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (!is_temporary_of(path.filename().string(), stem)) continue;
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
        }
    } catch (...) {
        // Only tidying: a directory that cannot be read keeps its leftovers.
    }
}

PreparedFile::PreparedFile(fs::path temporary, fs::path destination, fs::path named)
    : temporary_(std::move(temporary)), destination_(std::move(destination)), named_(std::move(named)) {}

PreparedFile::PreparedFile(PreparedFile&& other) noexcept
    : temporary_(std::exchange(other.temporary_, {})),
      destination_(std::move(other.destination_)),
      named_(std::move(other.named_)) {}

PreparedFile& PreparedFile::operator=(PreparedFile&& other) noexcept {
    if (this != &other) {
        discard();
        temporary_ = std::exchange(other.temporary_, {});
        destination_ = std::move(other.destination_);
        named_ = std::move(other.named_);
    }
    return *this;
}

PreparedFile::~PreparedFile() { discard(); }

void PreparedFile::discard() noexcept {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::expected<void, std::string> PreparedFile::commit() {
    if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const int error = errno;
        discard();
        return failure("cannot move into place", named_, error);
    }
    temporary_.clear();
    return {};
}

std::expected<PreparedFile, std::string> prepare_file(const fs::path& target, std::string_view content) {
    if (has_nul_byte(target)) return std::unexpected(std::string(nul_in_file_name_error));
    auto destination = followed_links(target);
    if (!destination) return failure("cannot create", target, destination.error());
    remove_leftover_temporaries(*destination);
    auto created = create_temporary(*destination);
    if (!created) return failure("cannot create", target, created.error());
    // Owned from here: every early return below removes the temporary.
    PreparedFile prepared(created->path, *destination, target);
    int error = 0;
    if (auto mode = existing_mode(*destination); mode && ::fchmod(created->fd, *mode) != 0) error = errno;
    if (error == 0) error = write_all(created->fd, content);
    if (::close(created->fd) != 0 && error == 0) error = errno;
    if (error != 0) return failure("cannot write", target, error);
    return prepared;
}

std::expected<void, std::string> write_file_atomically(const fs::path& target, std::string_view content) {
    auto prepared = prepare_file(target, content);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    return prepared->commit();
}

}  // namespace velmora

#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os_error.hpp"

namespace velmora {

namespace {

std::unexpected<std::string> failure(std::string_view what, const std::filesystem::path& path, int error) {
    return std::unexpected(std::string(what) + " " + path.string() + ": " + os_error_text(error));
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failure("cannot create", path, errno);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return failure("cannot write", path, error);
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    // On the disk before the rename makes it the target, so a power cut cannot leave an empty one.
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        return failure("cannot write", path, error);
    }
    if (::close(fd) != 0) return failure("cannot write", path, errno);
    return {};
}

std::expected<void, std::string> rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return failure("cannot move into place", to, errno);
    return {};
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view content) {
    const auto temporary = temporary_path_for(target);
    if (auto written = write_whole_file(temporary, content); !written) return written;
    return rename_file(temporary, target);
}

}  // namespace velmora

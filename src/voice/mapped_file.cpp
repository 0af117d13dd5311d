/*
 * Maps a regular file into memory and hands it out under shared ownership. The descriptor is
 * closed on every way out of opening, since a mapping outlives it.
 */
#include "voice/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "platform/os_error.hpp"

namespace velmora {

namespace {

std::string system_failure(const std::string& path, int error) {
    return fmt::format("{}: {}", path, os_error_text(error));
}

}  // namespace

std::expected<std::shared_ptr<const MappedFile>, std::string> MappedFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(system_failure(path, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return std::unexpected(system_failure(path, error));
    }
    // Directories and special files such as pipes or devices are refused; their st_size does not
    // give a length to map.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(system_failure(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) {
        // mmap refuses an empty length; an empty file maps to nothing.
        ::close(fd);
        // The constructor is private, which rules out std::make_shared.
        return std::shared_ptr<const MappedFile>(new MappedFile(nullptr, 0));
    }
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int error = errno;
    ::close(fd);
    if (address == MAP_FAILED) return std::unexpected(system_failure(path, error));
    return std::shared_ptr<const MappedFile>(new MappedFile(static_cast<const unsigned char*>(address), size));
}

MappedFile::~MappedFile() {
    // A null pointer marks the empty file, for which nothing was mapped.
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
}

}  // namespace velmora

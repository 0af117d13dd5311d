#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

namespace velmora {

// A whole file mapped read-only into memory; unmapped when the last owner lets go.
class MappedFile {
public:
    // The file system's text (with the path) when the file cannot be opened, read or mapped.
    static std::expected<std::shared_ptr<const MappedFile>, std::string> open(const std::string& path);

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    const unsigned char* data_;
    std::size_t size_;
};

}  // namespace velmora

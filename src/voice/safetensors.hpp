#pragma once

// The safetensors weight format: an 8-byte little-endian header length N, N bytes of JSON
// naming each tensor's element type, shape and byte range, then the tensor bytes. Everything
// in the header is outside input and is checked before any byte range is used.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "voice/mapped_file.hpp"

namespace velmora {

struct TensorEntry {
    std::string dtype;  // as written in the header ("F32", "BF16", "I8", ...)
    std::vector<std::uint64_t> shape;
    std::size_t offset = 0;  // from the start of the file
    std::size_t bytes = 0;
};

// A tensor as 32-bit floats, row-major: a view into the mapped file when it is stored as
// aligned F32, else into a converted copy. The keeper holds whichever memory it points into.
struct FloatTensor {
    const float* data = nullptr;
    std::size_t count = 0;
    std::vector<std::uint64_t> shape;
    std::shared_ptr<const void> keeper;
    bool copied = false;  // true when the values live in a buffer of their own
};

class SafetensorsFile {
public:
    static std::expected<SafetensorsFile, std::string> open(const std::string& path);
    // Reads the header of bytes already in memory (the file keeps them alive).
    static std::expected<SafetensorsFile, std::string> parse(std::shared_ptr<const MappedFile> file);

    const TensorEntry* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    const std::map<std::string, TensorEntry, std::less<>>& tensors() const { return tensors_; }

    // The tensor as 32-bit floats; fails naming the tensor when it is missing, has another
    // shape than `shape`, or has an element type other than F32, F16 and BF16.
    std::expected<FloatTensor, std::string> read_f32(std::string_view name,
                                                     const std::vector<std::uint64_t>& shape) const;

private:
    std::shared_ptr<const MappedFile> file_;
    std::map<std::string, TensorEntry, std::less<>> tensors_;
};

// Bytes of one element of a safetensors element type, or 0 for a name the format does not have.
std::size_t safetensors_element_size(std::string_view dtype);

float f16_to_f32(std::uint16_t bits);
float bf16_to_f32(std::uint16_t bits);

// "[2, 3]"
std::string shape_text(const std::vector<std::uint64_t>& shape);

}  // namespace velmora

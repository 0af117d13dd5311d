/*
 * Turns a safetensors file into float tensors that can be read by name. open maps the file and
 * parse checks the whole header once, so each entry that reaches the tensor map already has a
 * known element type and a byte range that lies inside the file and fits its shape. read_f32
 * relies on those checks and only compares the shape the caller expects. It returns either a view
 * into the mapping or a converted copy, and in both cases the tensor owns a share of the memory it
 * points into.
 */
#include "voice/safetensors.hpp"

#include <bit>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "platform/json_reader.hpp"

namespace velmora {

namespace {

// A header larger than this is refused before it is read; real headers are a few hundred KB.
constexpr std::uint64_t header_limit = 100u * 1024u * 1024u;

// Only a non-negative JSON integer passes: -1, 2.0 and "3" are all refused. The text in what names
// the place in the error message.
std::expected<std::uint64_t, std::string> unsigned_member(const nlohmann::json& v, const std::string& what) {
    if (!v.is_number_unsigned()) return std::unexpected(fmt::format("safetensors header: {} is not an unsigned integer", what));
    return v.get<std::uint64_t>();
}

// Divides instead of multiplying first, since an unsigned product would wrap silently. The test
// for zero guards the division. As a is taken by value, out may be the same variable as a, which
// the shape loop uses.
bool multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return false;
    out = a * b;
    return true;
}

// Checks run from the JSON types to the byte range, and the offset is computed only after all have
// passed. For F32 with shape [2, 3] and offsets [8, 32], 6 elements of 4 bytes give 24, which
// equals 32 - 8, so the tensor starts at data_start + 8.
std::expected<TensorEntry, std::string> read_entry(const std::string& name, const nlohmann::json& v,
                                                   std::uint64_t data_size, std::size_t data_start) {
    const auto refuse = [&](std::string_view why) {
        return std::unexpected(fmt::format("safetensors header: tensor \"{}\" {}", name, why));
    };
    if (!v.is_object()) return refuse("is not an object");
    const auto dtype = v.find("dtype");
    const auto shape = v.find("shape");
    const auto offsets = v.find("data_offsets");
    if (dtype == v.end() || !dtype->is_string()) return refuse("has no element type");
    if (shape == v.end() || !shape->is_array()) return refuse("has no shape");
    if (offsets == v.end() || !offsets->is_array() || offsets->size() != 2) return refuse("has no data offsets");

    TensorEntry entry;
    entry.dtype = dtype->get<std::string>();
    const std::size_t element = safetensors_element_size(entry.dtype);
    if (element == 0) return refuse(fmt::format("has the unknown element type {}", entry.dtype));

    // Starting at 1 makes an empty shape a scalar of one element. A dimension of 0 brings the
    // count to 0, which then needs equal start and end offsets.
    std::uint64_t count = 1;
    for (const auto& dim : *shape) {
        auto d = unsigned_member(dim, fmt::format("a dimension of tensor \"{}\"", name));
        if (!d) return std::unexpected(d.error());
        entry.shape.push_back(*d);
        if (!multiply(count, *d, count)) return refuse("has too many elements");
    }
    auto begin = unsigned_member((*offsets)[0], fmt::format("the start offset of tensor \"{}\"", name));
    if (!begin) return std::unexpected(begin.error());
    auto end = unsigned_member((*offsets)[1], fmt::format("the end offset of tensor \"{}\"", name));
    if (!end) return std::unexpected(end.error());
    // Having begin <= end keeps the subtraction below from wrapping, and end <= data_size keeps
    // the range inside the mapping.
    if (*begin > *end || *end > data_size) return refuse("lies outside the file");
    std::uint64_t bytes = 0;
    if (!multiply(count, element, bytes) || bytes != *end - *begin) {
        return refuse(fmt::format("has {} bytes for the shape {}", *end - *begin, shape_text(entry.shape)));
    }
    entry.offset = data_start + static_cast<std::size_t>(*begin);
    entry.bytes = static_cast<std::size_t>(bytes);
    return entry;
}

// Assembles the value byte by byte, low byte first, so p needs no alignment: the bytes 00 3c give
// 0x3c00.
std::uint16_t load_u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// The 0 for an unknown name is what read_entry turns into a refusal.
std::size_t safetensors_element_size(std::string_view dtype) {
    if (dtype == "F64" || dtype == "I64" || dtype == "U64") return 8;
    if (dtype == "F32" || dtype == "I32" || dtype == "U32") return 4;
    if (dtype == "F16" || dtype == "BF16" || dtype == "I16" || dtype == "U16") return 2;
    if (dtype == "I8" || dtype == "U8" || dtype == "BOOL" || dtype == "F8_E4M3" || dtype == "F8_E5M2") return 1;
    return 0;
}

// Half floats have an exponent bias of 15 and 10 mantissa bits, 32-bit floats a bias of 127 and 23
// bits. Hence the added 112 and the shift by 13: 0x3c00 has exponent 15, which becomes 127, so the
// result is 1.0.
float f16_to_f32(std::uint16_t h) {
    const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1fu;
    std::uint32_t mantissa = h & 0x3ffu;
    std::uint32_t bits = 0;
    if (exponent == 0x1f) {
        bits = sign | 0x7f800000u | (mantissa << 13);  // infinity or NaN
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa != 0) {
        // Subnormal: shift the mantissa up until its leading one becomes the implicit bit.
        exponent = 113;
        // Each shift doubles the mantissa, so the exponent drops by one to keep the value. For
        // 0x0001 ten shifts reach 0x400 and the exponent goes from 113 to 103, which is 2^-24.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3ffu) << 13);
    } else {
        // Zero keeps its sign, so 0x8000 becomes -0.0.
        bits = sign;
    }
    return std::bit_cast<float>(bits);
}

// A bf16 value is the upper half of a 32-bit float, so no rounding or special case is needed:
// 0x3f80 becomes 0x3f800000, which is 1.0.
float bf16_to_f32(std::uint16_t bits) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits) << 16);
}

std::string shape_text(const std::vector<std::uint64_t>& shape) {
    return fmt::format("[{}]", fmt::join(shape, ", "));
}

std::expected<SafetensorsFile, std::string> SafetensorsFile::open(const std::string& path) {
    auto file = MappedFile::open(path);
    if (!file) return std::unexpected(file.error());
    return parse(std::move(*file));
}

// The file pointer must not be null, as it is dereferenced at once. One bad entry refuses the
// whole file.
std::expected<SafetensorsFile, std::string> SafetensorsFile::parse(std::shared_ptr<const MappedFile> file) {
    const std::size_t size = file->size();
    if (size < 8) return std::unexpected(std::string("safetensors file too short for its header length"));
    std::uint64_t header_size = 0;
    // Goes from the last byte to the first, which reads the little-endian length on a host of any
    // byte order.
    for (int i = 7; i >= 0; --i) header_size = (header_size << 8) | file->data()[i];
    // The subtraction cannot wrap because size is at least 8 here, while adding 8 to an unchecked
    // header_size could.
    if (header_size > size - 8 || header_size > header_limit) {
        return std::unexpected(fmt::format("safetensors header length {} exceeds the file", header_size));
    }
    const std::string_view header(reinterpret_cast<const char*>(file->data()) + 8, static_cast<std::size_t>(header_size));
    auto value = parse_json(header);
    if (!value) return std::unexpected("safetensors header: " + value.error().to_string());
    if (!value->is_object()) return std::unexpected(std::string("safetensors header is not a JSON object"));

    SafetensorsFile out;
    const std::size_t data_start = 8 + static_cast<std::size_t>(header_size);
    const std::uint64_t data_size = size - data_start;
    for (const auto& [name, entry] : value->items()) {
        // This reserved key holds free-form text about the file and has no type, shape or offsets.
        if (name == "__metadata__") continue;
        auto read = read_entry(name, entry, data_size, data_start);
        if (!read) return std::unexpected(read.error());
        out.tensors_.emplace(name, std::move(*read));
    }
    out.file_ = std::move(file);
    return out;
}

// The pointer refers to a node of the map, so it is valid only while this object lives.
const TensorEntry* SafetensorsFile::find(std::string_view name) const {
    const auto it = tensors_.find(name);
    return it == tensors_.end() ? nullptr : &it->second;
}

std::expected<FloatTensor, std::string> SafetensorsFile::read_f32(std::string_view name,
                                                                  const std::vector<std::uint64_t>& shape) const {
    const TensorEntry* entry = find(name);
    if (entry == nullptr) return std::unexpected(fmt::format("tensor \"{}\" is missing", name));
    if (entry->shape != shape) {
        return std::unexpected(fmt::format("tensor \"{}\" has the shape {}, expected {}", name,
                                           shape_text(entry->shape), shape_text(shape)));
    }
    const unsigned char* bytes = file_->data() + entry->offset;
    FloatTensor out;
    out.shape = entry->shape;
    if (entry->dtype == "F32") {
        out.count = entry->bytes / 4;
        // The header may have any length, so the tensor bytes can start at an address that is no
        // multiple of 4, and reading floats through such a pointer is undefined. Those tensors are
        // copied instead.
        if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(float) == 0) {
            out.data = reinterpret_cast<const float*>(bytes);
            // Sharing the mapping lets the tensor outlive the SafetensorsFile it came from.
            out.keeper = file_;
            return out;
        }
        auto copy = std::make_shared<std::vector<float>>(out.count);
        std::memcpy(copy->data(), bytes, entry->bytes);
        // The data pointer is taken before copy is moved from. Moving the shared pointer leaves
        // the vector's buffer where it is, so the pointer stays valid.
        out.data = copy->data();
        out.keeper = std::move(copy);
        out.copied = true;
        return out;
    }
    // Stays null for every type without a conversion, F64 and the integers among them.
    float (*convert)(std::uint16_t) = nullptr;
    if (entry->dtype == "F16") convert = f16_to_f32;
    if (entry->dtype == "BF16") convert = bf16_to_f32;
    if (convert == nullptr) {
        return std::unexpected(fmt::format("tensor \"{}\" has the element type {}, which cannot be read as 32-bit floats",
                                           name, entry->dtype));
    }
    out.count = entry->bytes / 2;
    auto copy = std::make_shared<std::vector<float>>(out.count);
    for (std::size_t i = 0; i < out.count; ++i) (*copy)[i] = convert(load_u16(bytes + 2 * i));
    out.data = copy->data();
    out.keeper = std::move(copy);
    out.copied = true;
    return out;
}

}  // namespace velmora

/*
 * Decodes the base64 texts of a terrain into samples and flags, mirroring the byte and bit order
 * the writer uses; neither function knows the grid's size.
 */
#include "project/document/terrain_values.hpp"

#include "platform/base64.hpp"

namespace velmora {

std::expected<std::vector<std::int16_t>, std::string> decode_terrain_heights(std::string_view text) {
    auto bytes = base64_decode(text);
    if (!bytes || bytes->size() % 2 != 0) return std::unexpected(std::string(invalid_heights_error));
    std::vector<std::int16_t> samples(bytes->size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<std::uint16_t>((*bytes)[2 * i]);
        const auto high = static_cast<std::uint16_t>((*bytes)[2 * i + 1]);
        // Joined as unsigned, then reinterpreted as signed: bytes 0x18, 0xFC give 0xFC18, which is
        // -1000.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return samples;
}

ReadResult<std::vector<bool>> read_terrain_free_mask(const nlohmann::json& value) {
    if (!value.is_string()) return wrong_type(value, "a string");
    auto bytes = base64_decode(value.get_ref<const std::string&>());
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // Sized by whole bytes, so ten flags packed into two bytes come back as sixteen, the last six
    // being padding.
    std::vector<bool> flags(bytes->size() * 8);
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        const std::uint8_t byte = (*bytes)[i];
        for (unsigned bit = 0; bit < 8; ++bit) flags[8 * i + bit] = ((byte >> bit) & 1u) != 0;
    }
    return flags;
}

}  // namespace velmora

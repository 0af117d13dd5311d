/*
 * Reads a baseboard and its list members from JSON by giving the shared record, sequence and
 * optional readers the rule for each element.
 */
#include "project/document/baseboard_reader.hpp"

#include "project/document/baseboard_values.hpp"
#include "project/document/record_fields.hpp"

namespace velmora {

ReadResult<std::vector<Point>> read_point_list(const nlohmann::json& value) {
    return read_sequence(value, point_from_value);
}

ReadResult<std::vector<std::optional<double>>> read_edge_margins(const nlohmann::json& value) {
    return read_sequence(value, [](const nlohmann::json& margin) { return read_optional(margin, read_f64); });
}

// Null is settled before the record reader, which would expect a record. Fields start from a
// default Baseboard, and a read error is passed on.
ReadResult<std::optional<Baseboard>> baseboard_from_value(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    auto board = read_record(value, RecordShape{"struct Baseboard"}, Baseboard{}, record_fields::baseboard());
    if (!board) return std::unexpected(std::move(board.error()));
    return std::optional(std::move(*board));
}

}  // namespace velmora

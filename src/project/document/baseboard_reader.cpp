#include "project/document/baseboard_reader.hpp"

#include "events/baseboard_values.hpp"

namespace velmora {

ReadResult<std::vector<Point>> read_point_list(const nlohmann::json& value) {
    return read_sequence(value, point_from_value);
}

ReadResult<std::vector<std::optional<double>>> read_edge_margins(const nlohmann::json& value) {
    return read_sequence(value, [](const nlohmann::json& margin) { return read_optional(margin, read_f64); });
}

ReadResult<std::optional<Baseboard>> baseboard_from_value(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    using namespace fields;
    using B = Baseboard;
    auto board = read_record(value, RecordShape{"struct Baseboard"}, B{},                         //
                             required("outline", &B::outline, read_point_list),                  //
                             optional_defaulted("template", &B::template_, read_baseboard_template),  //
                             optional_defaulted("margin", &B::margin),                          //
                             defaulted("edge_margins", &B::edge_margins, read_edge_margins));
    if (!board) return std::unexpected(std::move(board.error()));
    return std::optional(std::move(*board));
}

}  // namespace velmora

/*
 * Reads plan points and baseboard templates from JSON by describing their members to the shared
 * read rules. A template goes from baseboard_template_from_value(), which adds the null case, to
 * read_baseboard_template(), which selects one of three variant readers by the tag. Each variant
 * reader fills its own struct and returns it as a BaseboardTemplate, reading the origin through
 * point_from_value().
 */
#include "baseboard_values.hpp"

#include <array>
#include <string_view>

namespace velmora {

namespace {

// The order matches the reader array in read_baseboard_template(): Rectangle, L, U. A new template
// needs its name and its reader at the same position in both.
constexpr std::array<std::string_view, 3> template_names{"Rectangle", "L", "U"};

}  // namespace

ReadResult<Point> point_from_value(const nlohmann::json& value) {
    using namespace fields;
    return read_record(value, RecordShape{"struct Point"}, Point{},  //
                       required("x", &Point::x),                     //
                       required("y", &Point::y));
}

ReadResult<BaseboardTemplate> read_rectangle_template(const Members& members) {
    using namespace fields;
    using T = RectangleTemplate;
    // The template argument names the common BaseboardTemplate, not T, so that the three readers
    // share one signature and fit into one function pointer array.
    return read_variant_body<BaseboardTemplate>(members, "struct variant BaseboardTemplate::Rectangle", T{},
                                                required("origin", &T::origin, point_from_value),
                                                required("width", &T::width),  //
                                                required("depth", &T::depth));
}

ReadResult<BaseboardTemplate> read_l_template(const Members& members) {
    using namespace fields;
    using T = LTemplate;
    return read_variant_body<BaseboardTemplate>(members, "struct variant BaseboardTemplate::L", T{},
                                                required("origin", &T::origin, point_from_value),
                                                required("width", &T::width),  //
                                                required("depth", &T::depth),  //
                                                required("x_arm", &T::x_arm),  //
                                                required("y_arm", &T::y_arm),  //
                                                required("orientation", &T::orientation));
}

ReadResult<BaseboardTemplate> read_u_template(const Members& members) {
    using namespace fields;
    using T = UTemplate;
    return read_variant_body<BaseboardTemplate>(members, "struct variant BaseboardTemplate::U", T{},
                                                required("origin", &T::origin, point_from_value),
                                                required("width", &T::width),  //
                                                required("depth", &T::depth),  //
                                                required("arm", &T::arm),      //
                                                required("base", &T::base),    //
                                                required("orientation", &T::orientation));
}

ReadResult<BaseboardTemplate> read_baseboard_template(const nlohmann::json& value) {
    // Nothing but the position ties a reader to its name in template_names; swapping two entries
    // here would read one shape with the members of another.
    static constexpr std::array<ReadResult<BaseboardTemplate> (*)(const Members&), 3> bodies{
        read_rectangle_template, read_l_template, read_u_template};
    return read_tagged(value, TagRule{"internally tagged enum BaseboardTemplate", template_names}, bodies);
}

ReadResult<std::optional<BaseboardTemplate>> baseboard_template_from_value(const nlohmann::json& value) {
    return read_optional(value, read_baseboard_template);
}

}  // namespace velmora

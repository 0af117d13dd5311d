/*
 * Converts baseboards and their templates between JSON and the model, in both directions. On
 * reading, the tag of a template picks one of three body readers, each of which fills a default
 * struct and returns it as the variant. On writing, baseboard_value builds the object and visits
 * the variant for the template part. The list of body readers, the tags and the variant's
 * alternatives are matched by position, so a new template kind must take the same place in each of
 * them.
 */
#include "project/document/baseboard_values.hpp"

#include "project/document/record_fields.hpp"

#include <array>
#include <string_view>
#include <type_traits>

#include "events/event_values.hpp"
#include "project/document/baseboard_reader.hpp"

namespace velmora {

// Used both for the corners of an outline and for a template's origin, so the two accept the same
// forms.
ReadResult<Point> point_from_value(const nlohmann::json& value) {
    return read_record(value, RecordShape{"struct Point"}, Point{}, record_fields::point());
}

// Gets the members after the tag has been dealt with. All three are required, so no value of the
// default T{} remains after a successful read.
ReadResult<BaseboardTemplate> read_rectangle_template(const Members& members) {
    using namespace fields;
    using T = RectangleTemplate;
    return read_variant_body<BaseboardTemplate>(members, "struct variant BaseboardTemplate::Rectangle", T{},
                                                required("origin", &T::origin, point_from_value),
                                                required("width", &T::width),  //
                                                required("depth", &T::depth));
}

// origin names its own reader, point_from_value; the other fields leave the choice to `required`.
// Both arms and the orientation are required too.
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

// Differs from the L form in having one `arm` and a `base` in place of the two arms.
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

// The entries carry no names, so their order must be that of baseboard_template_tags; swapping two
// would read one kind's members with another's rules.
ReadResult<BaseboardTemplate> read_baseboard_template(const nlohmann::json& value) {
    static constexpr std::array<ReadResult<BaseboardTemplate> (*)(const Members&), 3> bodies{
        read_rectangle_template, read_l_template, read_u_template};
    return read_tagged(value, TagRule{"internally tagged enum BaseboardTemplate", baseboard_template_tags}, bodies);
}

// Null gives none; any other value must be a complete tagged template.
ReadResult<std::optional<BaseboardTemplate>> baseboard_template_from_value(const nlohmann::json& value) {
    return read_optional(value, read_baseboard_template);
}

}  // namespace velmora


namespace velmora {

// Arguments that are no object, a missing member and a null member all give none, so the caller
// cannot tell them apart. An error comes only from a value that is present and malformed.
ReadResult<std::optional<Baseboard>> baseboard_from_arguments(const nlohmann::json& arguments, std::string_view name) {
    if (!arguments.is_object()) return std::nullopt;
    const auto it = arguments.find(name);
    if (it == arguments.end()) return std::nullopt;
    return baseboard_from_value(*it);
}

// Replaces a member that already has this name.
void write_point_field(nlohmann::json& object, std::string_view name, const Point& point) {
    object[std::string(name)] = point_value(point);
}

namespace {

nlohmann::json template_value(const BaseboardTemplate& shape) {
    using nlohmann::json;
    return std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            // The variant's index picks the tag. These members and the origin exist in all three
            // kinds, so they are written without a case.
            json value{{"type", baseboard_template_tag(shape.index())},
                       {"width", number_value(t.width)},
                       {"depth", number_value(t.depth)}};
            write_point_field(value, "origin", t.origin);
            // if constexpr is needed, not a plain if: the lambda is compiled once for each kind,
            // and x_arm does not exist in the others. A rectangle matches neither branch and adds
            // nothing.
            if constexpr (std::is_same_v<T, LTemplate>) {
                value["x_arm"] = number_value(t.x_arm);
                value["y_arm"] = number_value(t.y_arm);
                value["orientation"] = t.orientation;
            } else if constexpr (std::is_same_v<T, UTemplate>) {
                value["arm"] = number_value(t.arm);
                value["base"] = number_value(t.base);
                value["orientation"] = t.orientation;
            }
            return value;
        },
        shape);
}

}  // namespace

// "outline" and "edge_margins" are written even when empty, while "template" and "margin" are left
// out when none, which baseboard_from_value reads back as none.
nlohmann::json baseboard_value(const std::optional<Baseboard>& baseboard) {
    using nlohmann::json;
    if (!baseboard) return nullptr;
    // Starts as an array because a default json is null, and an empty list has to come out as [].
    json outline = json::array();
    for (const auto& corner : baseboard->outline) outline.push_back(point_value(corner));
    json margins = json::array();
    // A margin that is none is written as null to keep the places of the others: 5, none, 3 gives
    // three elements with null in the middle.
    for (const auto& margin : baseboard->edge_margins) margins.push_back(margin ? number_value(*margin) : json(nullptr));
    json value{{"outline", std::move(outline)}, {"edge_margins", std::move(margins)}};
    if (baseboard->template_) value["template"] = template_value(*baseboard->template_);
    if (baseboard->margin) value["margin"] = number_value(*baseboard->margin);
    return value;
}

}  // namespace velmora

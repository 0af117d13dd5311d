/*
 * Writes the metadata and its unit enumerations as JSON through a `JsonWriter`. The object
 * overload calls the enumeration overloads for single values, and the member function wraps it for
 * callers that hold only a string.
 */
#include "project/document/metadata_writer.hpp"

#include <new>
#include <optional>
#include <string_view>

namespace velmora {

namespace {

// Key and value are written together or not at all; a key alone would leave the object malformed.
void write_if_set(JsonWriter& w, MemberName name, const std::optional<double>& value) {
    if (!value) return;
    w.key(name);
    w.f64(*value);
}

}  // namespace

void write_json(JsonWriter& w, Scale scale) { w.string(scale_name(scale)); }
void write_json(JsonWriter& w, LengthUnit unit) { w.string(length_unit_name(unit)); }
void write_json(JsonWriter& w, SpeedUnit unit) { w.string(speed_unit_name(unit)); }

void write_json(JsonWriter& w, const ProjectMetadata& m) {
    w.begin_object();
    w.key("id");
    w.string(m.id);
    w.key("name");
    w.string(m.name);
    w.key("scale");
    write_json(w, m.scale);
    w.key("unit");
    write_json(w, m.unit);
    w.key("speed_unit");
    write_json(w, m.speed_unit);
    write_if_set(w, "auto_speed", m.auto_speed);
    write_if_set(w, "diverging_speed", m.diverging_speed);
    write_if_set(w, "max_grade", m.max_grade);
    write_if_set(w, "max_grade_change", m.max_grade_change);
    write_if_set(w, "min_flex_radius", m.min_flex_radius);
    w.key("last_saved");
    if (m.last_saved) {
        w.u64(*m.last_saved);
    } else {
        w.null();
    }
    w.key("version");
    w.string(m.version);
    w.end_object();
}

std::expected<void, std::string> ProjectMetadata::write_json(std::string& out) const {
    // The text is appended, so this length marks where to cut back: if `out` held 10 characters, a
    // failed write leaves 10.
    const std::size_t start = out.size();
    try {
        JsonWriter w(out, JsonStyle::Compact);
        // Qualified because the member function of the same name hides the free overloads here.
        velmora::write_json(w, *this);
    } catch (const std::bad_alloc&) {
        out.resize(start);
        return std::unexpected(std::string("out of memory while writing the project metadata"));
    }
    return {};
}

}  // namespace velmora

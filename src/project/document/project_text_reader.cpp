/*
 * Reads a project and its settings from JSON text through a tokenizer, without first building a
 * value tree for the whole document. Most readers pass a starting value and a shared field list to
 * the record reader. Command stations differ: their members are collected first, because the tag
 * that selects the kind can stand anywhere. The reader for current documents also notes which root
 * members it meets, and uses those names to tell an older form from a faulty text.
 */
#include "project/document/project_text_reader.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <tuple>
#include <vector>

#include "project/document/record_fields.hpp"
#include "project/document/text_rules.hpp"

namespace velmora {

namespace {

// The run-time part of a project just read.
void start_read_project(Project& project) {
    project.created = std::chrono::steady_clock::now();
    project.command_station = std::make_unique<NullStation>();
}

// The names of the root's members as they are read: whether an older form needs migrating.
struct RootMembersRead {
    // Names are added in reading order and may repeat; `has` only asks whether one occurs.
    std::vector<std::string_view> names;
    bool has(std::string_view name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
};

// The same field, its reading noted in `read`.
template <class Owner, class M, class R, fields::Presence P>
auto noting(const fields::Field<Owner, M, R, P>& field, RootMembersRead& read) {
    // The name is noted before the inner reader runs, so a member whose reader then refuses still
    // counts as met. That is how "world" is recorded although its reader gives nothing but a
    // refusal. `read` is captured by reference and must outlive the returned field.
    auto reader = [inner = field.reader, name = field.name, &read](JsonTokenizer& t) {
        read.names.push_back(name);
        return inner(t);
    };
    // The alias goes along unchanged, but the noted name is the field's main one, whichever
    // spelling the text used.
    return fields::Field<Owner, M, decltype(reader), P>{field.name, field.member, std::move(reader), field.alias};
}

constexpr std::string_view wrapped_document = "an older document wrapped in `world`";

}  // namespace

TextResult<Project> project_from_whole_text(std::string_view text) { return read_whole_text(text, project_from_text); }

TextResult<Project> project_from_text(JsonTokenizer& t) {
    auto project = read_record_text(t, RecordShape{"struct Project"}, record_fields::project_start(),
                                    record_fields::project());
    // The run-time part is set only on success; a refusal passes through as it is.
    if (project) start_read_project(*project);
    return project;
}

TextResult<std::optional<Project>> current_project_from_whole_text(std::string_view text) {
    // Three outcomes are kept apart: a project, an empty optional for an older form, and an error
    // for a refused text. The order of the checks below decides which one a text gets.
    JsonTokenizer t(text);
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    // Member names say something about the form only when the root is an object; in an array,
    // position selects the reader.
    const bool object_root = *next == JsonNext::Object;
    RootMembersRead read;
    // "world" stops the read as soon as it is met; the member it names is never assigned.
    auto world = fields::defaulted("world", &Project::dirty, [](JsonTokenizer& tt) -> TextResult<bool> {
        return text_refusal(tt, std::string(wrapped_document));
    });
    // The extra "world" field goes last, so the positions of the real fields stay the same in the
    // array form.
    auto field_list = std::apply([&](const auto&... f) { return std::tuple(noting(f, read)..., noting(world, read)); },
                                 record_fields::project());
    auto project = read_record_text(t, RecordShape{"struct Project"}, record_fields::project_start(), field_list);
    // This must come before the error check: meeting "world" makes the read itself fail, and that
    // failure would otherwise be reported instead of the empty result.
    if (object_root && read.has("world")) return std::nullopt;
    if (!project) return std::unexpected(std::move(project.error()));
    // Text left over after the root is an error, even when the root has an older form that the
    // next check would recognise.
    if (auto end = t.finish(); !end) return std::unexpected(std::move(end.error()));
    // An object with "locomotives" but no "trains" was read without error, yet the result is
    // dropped. With neither member noted, this check does not apply.
    if (object_root && read.has("locomotives") && !read.has("trains")) return std::nullopt;
    start_read_project(*project);
    return std::optional(std::move(*project));
}

TextResult<ProjectMetadata> project_metadata_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct ProjectMetadata"}, record_fields::metadata_start(),
                            record_fields::metadata());
}

TextResult<std::optional<CameraState>> camera_state_from_text(JsonTokenizer& t) {
    return read_optional_text(t, [](JsonTokenizer& tt) {
        // A present camera state starts from a default one, so members the field list allows to be
        // absent keep their default values.
        return read_record_text(tt, RecordShape{"struct CameraState"}, CameraState{}, record_fields::camera_state());
    });
}

TextResult<std::array<float, 3>> read_camera_vector_text(JsonTokenizer& t) {
    constexpr std::string_view expected = "an array of length 3";
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::Array) return wrong_kind_text(t, expected);
    if (auto open = t.begin_array(); !open) return std::unexpected(std::move(open.error()));
    std::array<float, 3> vector{};
    for (std::size_t i = 0; i < vector.size(); ++i) {
        auto more = t.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        // Ending early is refused with the count read so far: `[1, 2]` stops at i = 2 and gives
        // "invalid length 2, expected an array of length 3".
        if (!*more) return text_refusal(t, invalid_length_error(i, expected));
        auto number = read_f32_text(t);
        if (!number) return std::unexpected(std::move(number.error()));
        vector[i] = *number;
    }
    // The loop asks for exactly three elements, so whatever follows the third is met by this call.
    if (auto close = t.end_array(); !close) return std::unexpected(std::move(close.error()));
    return vector;
}

TextResult<FloatingLocomotiveState> floating_locomotive_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct FloatingLocomotiveState"}, FloatingLocomotiveState{},
                            record_fields::floating_locomotive());
}

TextResult<std::vector<FloatingLocomotiveState>> read_floating_locomotives_text(JsonTokenizer& t) {
    return read_sequence_text(t, floating_locomotive_from_text);
}

TextResult<HardwareConfig> hardware_config_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct HardwareConfig"}, default_hardware_config(),
                            record_fields::hardware_config());
}

TextResult<std::vector<CommandStationConfig>> read_command_stations_text(JsonTokenizer& t) {
    return read_sequence_text(t, command_station_config_from_text);
}

// The id is read as it is met; every other member, the kind's tag included, is kept for the
// kind's reader, which the value reader shares.
TextResult<CommandStationConfig> command_station_config_from_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::Object) return wrong_kind_text(t, "struct CommandStationConfig");
    if (auto open = t.begin_object(); !open) return std::unexpected(std::move(open.error()));
    std::optional<std::string> id;
    // Members are kept as name and value pairs in text order, repeats included, so that the kind's
    // reader can still count them.
    KeptMembers kept;
    for (;;) {
        auto name = t.next_name();
        if (!name) return std::unexpected(std::move(name.error()));
        if (!*name) break;
        if (**name == "id") {
            // Only a repeated "id" is judged here, and at once, before its second value is read.
            if (id) return text_refusal(t, duplicate_field_error("id"));
            auto text = read_string_text(t);
            if (!text) return std::unexpected(std::move(text.error()));
            id = std::move(*text);
            continue;
        }
        // The name is copied before the value is read, so nothing depends on the tokenizer keeping
        // it across that call.
        std::string key(**name);
        auto value = t.read_value();
        if (!value) return std::unexpected(std::move(value.error()));
        kept.emplace_back(std::move(key), std::move(*value));
    }
    if (auto close = t.end_object(); !close) return std::unexpected(std::move(close.error()));
    // Checked ahead of the kind, so a station lacking its id and also having a bad kind reports
    // the id.
    if (!id) return text_refusal(t, missing_field_error("id"));
    // `of_kept` gives a view of `kept`, which therefore has to live until the kind has been read.
    auto kind = lift_read(t, deserialize_command_station_kind(Members::of_kept(kept)));
    if (!kind) return std::unexpected(std::move(kind.error()));
    return CommandStationConfig{std::move(*id), std::move(*kind)};
}

TextResult<ExecutionMode> execution_mode_from_text(JsonTokenizer& t) {
    return read_unit_variant_text(t, execution_mode_from_name);
}

TextResult<bool> simulation_from_text(JsonTokenizer& t) {
    auto mode = execution_mode_from_text(t);
    if (!mode) return std::unexpected(std::move(mode.error()));
    // The same reduction as in the value reader: whatever is not Simulation gives false.
    return *mode == ExecutionMode::Simulation;
}

TextResult<InteractionMode> interaction_mode_from_text(JsonTokenizer& t) {
    return read_unit_enum_text<InteractionMode>(t, interaction_mode_names);
}

TextResult<LengthUnit> length_unit_from_text(JsonTokenizer& t) {
    return read_unit_enum_text<LengthUnit>(t, length_unit_names);
}

// Sharing `deserialize_speed_unit` keeps the names and the refusal the same as for a JSON value.
TextResult<SpeedUnit> speed_unit_from_text(JsonTokenizer& t) { return read_unit_variant_text(t, deserialize_speed_unit); }

}  // namespace velmora

/*
 * Turns the words typed at the console into ids, states and switches, and some values back into
 * text. The resolve functions try the possible readings of a word in a fixed order and return the
 * first match, or an error text that quotes the word. Name comparisons ignore ASCII case, and when
 * several entities match, the lowest id wins. Locomotive lookup can fall back on a train name and
 * train lookup on a locomotive, so either word can lead to the other.
 */
#include "console/console_lookups.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "console/console_words.hpp"
#include "platform/decimal_text.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_views.hpp"

namespace velmora {

namespace {

// The tables are hash maps: scanning them by ascending id makes "the first match" the same
// on every run.
template <class T, class Match>
const T* first_matching(const EntityManager<T>& table, Match&& match) {
    // If ids 7 and 2 both match, 2 is tested first and returned. The pointer refers to the table's
    // own entity, so it is good only while the table stays unchanged.
    for (std::uint32_t id : table.sorted_ids()) {
        const T* entity = table.find(id);
        if (match(*entity)) return entity;
    }
    return nullptr;
}

const Train* train_named(const Project& project, std::string_view name) {
    return first_matching(project.trains, [&](const Train& t) { return equals_ignoring_ascii_case(t.name, name); });
}

std::optional<LocomotiveID> locomotive_by_address_or_name(const Project& project, std::string_view word) {
    // A number is tried as an address first, so "3" picks the locomotive at address 3 even if
    // another one is named "3". If no locomotive has that address, the word is still tried as a
    // name.
    if (const auto address = parse_console_unsigned<std::uint16_t>(word)) {
        const auto* found =
            first_matching(project.locomotives, [&](const Locomotive& l) { return l.address == *address; });
        if (found) return found->id;
    }
    const auto* named =
        first_matching(project.locomotives, [&](const Locomotive& l) { return equals_ignoring_ascii_case(l.name, word); });
    if (named) return named->id;
    return std::nullopt;
}

}  // namespace

std::expected<LocomotiveID, std::string> resolve_console_locomotive(const Project& project, std::string_view word) {
    if (const auto found = locomotive_by_address_or_name(project, word)) return *found;
    // A train name is the last reading and stands for the first locomotive in its composition. A
    // train without locomotives falls through to the error.
    if (const Train* train = train_named(project, word)) {
        const auto locomotives = train_locomotives(train->composition);
        if (!locomotives.empty()) return locomotives.front().id;
    }
    return std::unexpected(fmt::format("no locomotive '{}' (a name or a DCC address)", word));
}

std::expected<TrainID, std::string> resolve_console_train(const Project& project, std::string_view word) {
    if (const Train* train = train_named(project, word)) return train->id;
    // Reached only when no train has this name, so a match here comes from a locomotive's address
    // or name. A locomotive that is in no train ends in the error as well.
    if (const auto locomotive = resolve_console_locomotive(project, word)) {
        if (const auto train = train_holding_locomotive(project, *locomotive)) return *train;
    }
    return std::unexpected(fmt::format("no train '{}' (a train name, or a locomotive name or DCC address)", word));
}

std::expected<BlockID, std::string> resolve_console_block(const EntityManager<Block>& blocks, std::string_view name) {
    if (const auto* block = first_matching(blocks, [&](const Block& b) { return equals_ignoring_ascii_case(b.name, name); })) {
        return block->id;
    }
    std::vector<std::string_view> names;
    names.reserve(blocks.size());
    // The table's order is not stable, so the names are sorted for the message. The sort is by
    // byte, which puts "Yard" before "apron", and a name used twice is listed twice. The views
    // point into the blocks, which outlive the formatting.
    for (const auto& [id, block] : blocks.entities) names.emplace_back(block.name);
    std::sort(names.begin(), names.end());
    return std::unexpected(fmt::format("no block '{}' (blocks: {})", name, join_console_words(names, ", ")));
}

std::expected<ActuatorID, std::string> resolve_console_turnout(const EntityManager<Actuator>& actuators,
                                                               std::string_view text) {
    // As with locomotives, the address is tried before the label, and a number that is no known
    // address can still match a label such as "12".
    if (const auto address = parse_console_unsigned<std::uint16_t>(text)) {
        if (const auto* found = first_matching(actuators, [&](const Actuator& a) { return a.address == *address; })) {
            return found->id;
        }
    }
    if (const auto* labelled =
            first_matching(actuators, [&](const Actuator& a) { return equals_ignoring_ascii_case(a.label, text); })) {
        return labelled->id;
    }
    return std::unexpected(fmt::format("no turnout '{}' (a DCC address or a label)", text));
}

namespace {

// The states the paths of the actuator's piece require of its role, each once, in path order.
std::vector<std::string_view> turnout_state_names(const Project& project, ActuatorID id) {
    std::vector<std::string_view> names;
    const Actuator* actuator = project.infra.actuators.find(id);
    // The chain runs from actuator to track to catalogue definition. A gap anywhere in it gives an
    // empty list, and the caller then refuses every word.
    if (actuator == nullptr) return names;
    const TrackInstance* track = project.infra.tracks.find(actuator->track_id);
    if (track == nullptr) return names;
    const TrackDefinition* definition = find_definition(project.infra.catalogue, track->definition);
    if (definition == nullptr) return names;
    for (PathID path_id : definition->paths) {
        const TrackPath* path = find_path(project.infra.catalogue, path_id);
        if (path == nullptr) continue;
        const auto setting = path->required_settings.find(actuator->role);
        if (setting == path->required_settings.end()) continue;
        // Several paths may need the same state: settings "a", "b", "a" give the names "a", "b".
        // The names are views into the catalogue.
        if (std::find(names.begin(), names.end(), setting->second) == names.end()) names.emplace_back(setting->second);
    }
    return names;
}

}  // namespace

std::expected<std::string, std::string> resolve_turnout_state(const Project& project, ActuatorID actuator,
                                                              std::string_view word) {
    const auto names = turnout_state_names(project, actuator);
    for (std::string_view name : names) {
        // Returns the catalogue's spelling, not the typed one, as a copy that does not depend on
        // the catalogue afterwards.
        if (equals_ignoring_ascii_case(name, word)) return std::string(name);
    }
    return std::unexpected(
        fmt::format("no state '{}' for this turnout (states: {})", word, join_console_words(names, ", ")));
}

std::optional<TrainID> train_holding_locomotive(const Project& project, LocomotiveID locomotive) {
    if (const Train* train = train_of_locomotive(project, locomotive)) return train->id;
    return std::nullopt;
}

// A train id no longer in the project still gets a printable name: 7 becomes "#7".
std::string console_train_name(const Project& project, TrainID train) {
    if (const Train* found = project.trains.find(train)) return found->name;
    std::string number = "#";
    number += decimal_text(train);
    return number;
}

const Sensor* find_sensor_by_address(const EntityManager<Sensor>& sensors, SensorAddress address) {
    return first_matching(sensors, [&](const Sensor& s) { return s.address == address; });
}

// There are two levels of empty: an unknown word gives no result, while "any" gives a ConsoleSide
// that holds no side. Callers must test the outer one first. The words match in lower case only.
std::optional<ConsoleSide> parse_console_side(std::string_view word) {
    if (word == "start") return ConsoleSide{BlockSide::Start};
    if (word == "end") return ConsoleSide{BlockSide::End};
    if (word == "any") return ConsoleSide{std::nullopt};
    return std::nullopt;
}

std::optional<std::uint8_t> parse_function_number(std::string_view word) {
    while (word.starts_with('f') || word.starts_with('F')) word.remove_prefix(1);
    // With the prefix gone, "f3", "F3" and "3" all give 3; a bare "f" leaves an empty word for the
    // number parser.
    return parse_console_unsigned<std::uint8_t>(word);
}

std::optional<bool> parse_on_off(std::string_view word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

// The first word ends in a space that the mode then follows, as in "simulation auto" or "real
// edit".
std::string format_console_modes(bool simulation, InteractionMode mode) {
    std::string text = simulation ? "simulation " : "real ";
    switch (mode) {
        case InteractionMode::Edit: text += "edit"; break;
        case InteractionMode::Manual: text += "manual"; break;
        case InteractionMode::Auto: text += "auto"; break;
    }
    return text;
}

}  // namespace velmora

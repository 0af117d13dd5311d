/*
 * Answers "get" lines from the project's current state without changing it. run_console_query
 * takes the lock and answer_console_query picks a helper by the second word and the word count;
 * the helper resolves the typed name, reads the state and formats it. Lookup failures come back as
 * error replies carrying the lookup's own text, and a line that fits no form gets the usage text.
 * The helpers index into the words without checking, so they rely on the counts tested in
 * answer_console_query.
 */
#include "console/console_queries.hpp"

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "console/console_lookups.hpp"
#include "console/console_words.hpp"
#include "network/blocks.hpp"
#include "platform/decimal_text.hpp"
#include "stations/station_factory.hpp"
#include "supervisor/travel_planning.hpp"

namespace velmora {

namespace {

constexpr std::string_view get_usage =
    "usage: get mode | station <id> | power <id> | interface-address <id> | missing-locos | sensor <addr> | "
    "block <name> [occupied|reserved] | train <name> [block|speed|status|travel] | turnout <name> | loco <loco> f<n>";
constexpr std::string_view train_usage = "usage: get train <name> [block|speed|status|travel]";
constexpr std::string_view loco_usage = "usage: get loco <loco> f<n>";

using Words = std::span<const std::string_view>;

// Every successful answer passes through here and gets its line end here, so helpers hand over
// bare text.
ConsoleReply value(std::string text) { return ConsoleReply::answer(std::move(text) + "\n"); }
ConsoleReply usage() { return ConsoleReply::error(std::string(get_usage)); }

// Addresses are joined without blanks, as in "3,12", and an empty list reads "none" rather than a
// blank line.
ConsoleReply missing_locos(const Project& project) {
    std::vector<std::string> addresses;
    for (const auto& missing : missing_locomotives(project)) addresses.push_back(decimal_text(missing.address));
    return value(addresses.empty() ? std::string("none") : fmt::format("{}", fmt::join(addresses, ",")));
}

// A station value by its id, "unknown" when the station says nothing of it. A project in
// Simulation is never asked.
template <class Map, class Describe>
ConsoleReply station_value(const Project& project, Map (CommandStation::*read)() const, std::string_view id,
                           Describe&& describe) {
    // Comes before the id is looked at, so in Simulation even an unknown id answers "simulated".
    if (project.simulation) return value("simulated");
    // The member pointer selects which table of the station to read. The outer parentheses are
    // needed because a call binds tighter than ".*".
    const Map values = (*project.command_station.*read)();
    const auto found = values.find(std::string(id));
    if (found == values.end()) return value("unknown");
    return value(describe(found->second));
}

// Splits the word at its colons, then checks the shape, the kind and the numbers in that order.
// "wio:3:7" passes; "wio:3" and "abc:3:7" get the long error that lists the forms; "wio:3:256"
// gets the short one, since 256 does not fit 8 bits.
ConsoleReply sensor_state(const Project& project, std::string_view word) {
    const auto long_error = [&] {
        return ConsoleReply::error(fmt::format(
            "invalid sensor address '{}': expected wio:<node>:<pin>, rbus:<module>:<input>, s88:<module>:<port> or "
            "rs:<module>:<input>",
            word));
    };
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = word.find(':', start);
        // Empty parts are kept, so "rs:1:" still has three parts and fails later as a bad number,
        // not as a wrong shape.
        parts.push_back(word.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() != 3) return long_error();
    static const std::map<std::string_view, SensorAddress::Kind> kinds{{"wio", SensorAddress::Kind::Wio},
                                                                        {"rbus", SensorAddress::Kind::RBus},
                                                                        {"s88", SensorAddress::Kind::S88},
                                                                        {"rs", SensorAddress::Kind::Rs}};
    // Kinds match exactly, letter case included: "WIO:3:7" is refused.
    const auto kind = kinds.find(parts[0]);
    if (kind == kinds.end()) return long_error();
    const auto first = parse_console_unsigned<std::uint8_t>(parts[1]);
    const auto second = parse_console_unsigned<std::uint8_t>(parts[2]);
    if (!first || !second) return ConsoleReply::error(fmt::format("invalid sensor address '{}'", word));
    const Sensor* sensor = find_sensor_by_address(project.infra.sensors, SensorAddress{kind->second, *first, *second});
    if (sensor == nullptr) return ConsoleReply::error(fmt::format("no sensor at {}", word));
    return value(sensor->state ? "on" : "off");
}

// A block name may span several words, so the optional attribute is recognised from the end of the
// line.
ConsoleReply block_state(const Project& project, Words words) {
    std::string_view attribute;
    Words name_words = words.subspan(2);
    // Four words are needed so that a name is left over: "get block reserved" asks about a block
    // called "reserved", while "get block yard reserved" asks who holds "yard".
    if (words.size() >= 4 && (words.back() == "occupied" || words.back() == "reserved")) {
        attribute = words.back();
        name_words = name_words.first(name_words.size() - 1);
    }
    const auto id = resolve_console_block(project.infra.blocks, join_console_words(name_words, " "));
    if (!id) return ConsoleReply::error(id.error());
    // The id was resolved from these same blocks under the same lock, so the result of find is
    // dereferenced without a test.
    const Block& block = *project.infra.blocks.find(*id);
    const std::optional<std::string> reserver =
        block.reserved_by ? std::optional(console_train_name(project, *block.reserved_by)) : std::nullopt;
    if (attribute == "occupied") return value(block.occupied ? "yes" : "no");
    if (attribute == "reserved") return value(reserver.value_or("none"));
    // Without an attribute both facts are shown, for example "occupied, reserved by Express" or
    // just "free".
    std::string text = block.occupied ? "occupied" : "free";
    if (reserver) text += ", reserved by " + *reserver;
    return value(std::move(text));
}

// Goes from the train's position to its track and from there to the block; a track outside any
// block, or a block id that finds nothing, gives "none".
std::string train_block(const Project& project, const Train& train) {
    const auto block_id = block_of_track(project.infra, train.position.track_id);
    const Block* block = block_id ? find_block(project.infra.blocks, *block_id) : nullptr;
    return block ? block->name : std::string("none");
}

std::string train_speed(const Train& train) { return fmt::format("{:.0f}", std::nearbyint(train.speed)); }

// The switch has no default, which lets a compiler warn when a kind is added; the final return
// covers values outside the enumeration.
std::string train_status(const Train& train) {
    switch (train.status.kind) {
        case TrainStatus::Kind::Running: return "running";
        case TrainStatus::Kind::Stopped: return "stopped";
        case TrainStatus::Kind::Derailed: return "derailed";
        case TrainStatus::Kind::OffNetwork: return "off network";
    }
    return "stopped";
}

// The active travels are searched before the queue, so a train found in both is reported as active
// or paused, not as queued.
std::string train_travel(const Project& project, const Train& train) {
    const Supervisor& supervisor = project.supervisor;
    if (const auto active = supervisor.active.find(train.id); active != supervisor.active.end()) {
        return active->second.paused ? "paused" : "active";
    }
    for (const TravelRequest& request : supervisor.queue) {
        if (request.locomotive_id == train.id) return "queued";
    }
    return "none";
}

// Unlike blocks and turnouts, a train is named by exactly one word, because the fourth word is the
// attribute.
ConsoleReply train_state(const Project& project, Words words) {
    if (words.size() > 4) return ConsoleReply::error(std::string(train_usage));
    const auto id = resolve_console_train(project, words[2]);
    if (!id) return ConsoleReply::error(id.error());
    const Train& train = *project.trains.find(*id);
    // Puts the four attributes on one line, such as "block Yard, running, 120 mm/s, travel none".
    if (words.size() == 3) {
        return value(fmt::format("block {}, {}, {} mm/s, travel {}", train_block(project, train), train_status(train),
                                 train_speed(train), train_travel(project, train)));
    }
    const std::string_view attribute = words[3];
    if (attribute == "block") return value(train_block(project, train));
    if (attribute == "speed") return value(train_speed(train));
    if (attribute == "status") return value(train_status(train));
    if (attribute == "travel") return value(train_travel(project, train));
    // Reached only after the train was found, so an unknown train is reported before an unknown
    // attribute.
    return ConsoleReply::error(std::string(train_usage));
}

// Everything after "turnout" belongs to the name, and the state is answered as it is stored.
ConsoleReply turnout_state(const Project& project, Words words) {
    const auto id = resolve_console_turnout(project.infra.actuators, join_console_words(words.subspan(2), " "));
    if (!id) return ConsoleReply::error(id.error());
    return value(project.infra.actuators.find(*id)->state);
}

ConsoleReply locomotive_function(const Project& project, Words words) {
    // Parsed before the locomotive is looked up, so "f300", which exceeds 8 bits, gives the usage
    // text even for an unknown locomotive.
    const auto function = parse_function_number(words[3]);
    if (!function) return ConsoleReply::error(std::string(loco_usage));
    const auto id = resolve_console_locomotive(project, words[2]);
    if (!id) return ConsoleReply::error(id.error());
    return value(project.locomotives.find(*id)->active_functions.contains(*function) ? "on" : "off");
}

}  // namespace

ConsoleReply answer_console_query(const Project& project, Words words) {
    // Guards the access to words[1]; word 0 is not examined.
    if (words.size() < 2) return usage();
    const std::string_view form = words[1];
    const std::size_t count = words.size();
    // Fixed forms demand an exact count, so "get mode now" falls through to the usage text. The
    // forms whose names may have several words accept three or more.
    if (form == "mode" && count == 2) return value(format_console_modes(project.simulation, project.interaction_mode));
    if (form == "missing-locos" && count == 2) return missing_locos(project);
    if (form == "station" && count == 3) {
        return station_value(project, &CommandStation::station_statuses, words[2],
                             [](ConnectionState s) { return std::string(connection_state_name(s)); });
    }
    if (form == "power" && count == 3) {
        return station_value(project, &CommandStation::track_powers, words[2],
                             [](TrackPower p) { return std::string(track_power_name(p)); });
    }
    if (form == "interface-address" && count == 3) {
        // A station that is known but reports no interface address answers "unknown", the same as
        // a station that is missing from the table.
        return station_value(project, &CommandStation::station_details, words[2], [](const StationDetails& d) {
            return d.interface_address ? decimal_text(*d.interface_address) : std::string("unknown");
        });
    }
    if (form == "sensor" && count == 3) return sensor_state(project, words[2]);
    if (form == "block" && count >= 3) return block_state(project, words);
    if (form == "train" && count >= 3) return train_state(project, words);
    if (form == "turnout" && count >= 3) return turnout_state(project, words);
    if (form == "loco" && count == 4) return locomotive_function(project, words);
    return usage();
}

ConsoleReply run_console_query(SharedProject& shared, Words words) {
    // Held until the reply is built, so the lookups and the values read after them belong to one
    // state of the project.
    std::lock_guard lock(shared.mutex);
    return answer_console_query(shared.project, words);
}

}  // namespace velmora

/*
 * Runs one typed console line and prints its reply. The line is trimmed and split into words, the
 * first word picks a row of the command table, and the row's function checks the arguments and
 * returns an answer, an error or an exit. Project access goes through with_project, which holds
 * the project lock, while actions that need the application go through the console bridge with
 * that lock released. Successful lines of the rows marked for it are added to the history.
 */
#include "console/command_line.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "console/command_outcome.hpp"
#include "console/console_bridge.hpp"
#include "console/console_listings.hpp"
#include "console/console_lookups.hpp"
#include "console/console_queries.hpp"
#include "console/console_words.hpp"
#include "platform/utf8.hpp"
#include "services/console_operations.hpp"
#include "supervisor/travel_operations.hpp"

namespace velmora {

namespace {

// One help line: the syntax and its description; a line without syntax continues the one above.
struct HelpRow {
    std::string_view syntax;
    std::string_view description;
};

// Printed in this order, so a continuation row must directly follow the row it continues. The
// table is separate from the command table: a new command needs a row in both.
constexpr std::array help_rows{
    HelpRow{"open <file.vlm>", "open a project, as File > Open does"},
    HelpRow{"mode real|simulation", "execution mode"},
    HelpRow{"mode edit|manual|auto", "interaction mode"},
    HelpRow{"speed <loco> <mm/s>", "drive a loco (negative: reverse)"},
    HelpRow{"function <loco> f<n> on|off", "a function of a loco, e.g. function 3 f0 on"},
    HelpRow{"turnout <address|label> <state>", "set a turnout, e.g. turnout 1 diverging"},
    HelpRow{"travel <train> <block>", "send a train to a block (Auto mode)"},
    HelpRow{"power on|off", "track power, through the command station (Real mode)"},
    HelpRow{"get mode", "e.g. real manual"},
    HelpRow{"get station <id>", "connecting|online|offline, simulated in Simulation"},
    HelpRow{"get power <id>", "track power the station reports: on|off|short-circuit|"},
    HelpRow{"", "emergency-stop, unknown before it tells, simulated in Simulation"},
    HelpRow{"get interface-address <id>", "XpressNet address of the station's interface (Lenz), unknown"},
    HelpRow{"", "before it tells, simulated in Simulation"},
    HelpRow{"get missing-locos", "addresses of the locos missing from the station's list, or none"},
    HelpRow{"get sensor <wio:n:p|rbus:m:i|s88:m:p|rs:m:i>", "on|off"},
    HelpRow{"get block <name> [occupied|reserved]", ""},
    HelpRow{"get train <name> [block|speed|status|travel]", ""},
    HelpRow{"get turnout <address|label>", "its state"},
    HelpRow{"get loco <loco> f<n>", "on|off"},
    HelpRow{"assign <loco_id> <track_id> <path_id> <abscissa> [forward: true|false]", ""},
    HelpRow{"goto <loco_id> <side: start|end|any> <target_block_id> <target_side: start|end|any>", ""},
    HelpRow{"blocks", ""},
    HelpRow{"tracks", ""},
    HelpRow{"sensors", ""},
    HelpRow{"locomotives", ""},
    // The drop form takes a travel request's id; the wording is the one users know.
    HelpRow{"queue [drop <loco_id>]", ""},
    HelpRow{"routes", ""},
    HelpRow{"z21 set_track_power on|off", ""},
    HelpRow{"z21 set_loco_drive <address> <speed> <forward:true|false>", ""},
    HelpRow{"history", ""},
    HelpRow{"help", ""},
    HelpRow{"exit", ""},
};

// Descriptions start at column 38: two spaces of indent and 36 for the syntax.
constexpr std::size_t help_syntax_width = 36;

std::string help_line(const HelpRow& row) {
    // Pads an empty string to the full 38 columns, so that the text lines up under the description
    // above.
    if (row.syntax.empty()) return fmt::format("{:{}}{}", "", help_syntax_width + 2, row.description);
    if (row.description.empty()) return fmt::format("  {}", row.syntax);
    // A syntax too long for its column pushes the description right instead of being cut. The "get
    // sensor" row has 44 characters, so its "on|off" follows after two spaces.
    if (row.syntax.size() > help_syntax_width) return fmt::format("  {}  {}", row.syntax, row.description);
    return fmt::format("  {:<{}}{}", row.syntax, help_syntax_width, row.description);
}

// A split input line. Text and words are views into the caller's string, so a command that keeps
// any of it beyond the call must copy it.
struct ConsoleLine {
    std::string_view text;  // trimmed
    std::vector<std::string_view> words;
    std::size_t size() const { return words.size(); }
    // Not bounds-checked: each command compares size() with what it needs before it reads a word.
    std::string_view operator[](std::size_t i) const { return words[i]; }
    // The words from index i to the end. i may equal size(), which gives an empty span, but must
    // not exceed it.
    std::span<const std::string_view> from(std::size_t i) const { return std::span(words).subspan(i); }
};

using CommandBody = ConsoleReply (*)(ConsoleContext&, const ConsoleLine&);

// Runs the body under the project lock and returns its result by value, worked out before the lock
// is released. The body must not call anything that takes this lock itself, nor return pointers or
// views into the project.
template <class Body>
auto with_project(ConsoleContext& context, Body&& body) {
    std::lock_guard lock(context.project->mutex);
    return body(context.project->project);
}

// Wrong usage is an error reply, which also keeps the line out of the history.
ConsoleReply usage(std::string_view text) { return ConsoleReply::error(std::string(text)); }

// An action's outcome: its error text, or the answer.
ConsoleReply outcome(const std::expected<void, std::string>& done, std::string answer) {
    if (!done) return ConsoleReply::error(done.error());
    return ConsoleReply::answer(std::move(answer));
}

ConsoleReply help(ConsoleContext&, const ConsoleLine&) { return ConsoleReply::answer(console_help_text()); }

ConsoleReply exit_console(ConsoleContext&, const ConsoleLine&) { return ConsoleReply::exit(); }

ConsoleReply open(ConsoleContext& context, const ConsoleLine& line) {
    // The path is cut from the raw text, not joined from words, so spaces inside it survive: "open
    // my  plan.vlm" gives "my  plan.vlm". Four characters are sure to be there, because the
    // dispatcher matched the word "open".
    const std::string_view path = trim_white_space(line.text.substr(4));
    if (path.empty()) return usage("usage: open <file.vlm>");
    const auto bridge = current_console_bridge(context);
    if (!bridge) return ConsoleReply::error(bridge.error());
    return outcome((*bridge)->open_project(std::string(path)), fmt::format("opened {}\n", path));
}

// One command for two independent settings: the word alone decides whether the execution or the
// interaction mode changes. Words after it are ignored.
ConsoleReply mode(ConsoleContext& context, const ConsoleLine& line) {
    constexpr std::string_view mode_usage = "usage: mode real|simulation|edit|manual|auto";
    if (line.size() < 2) return usage(mode_usage);
    // The position in this list is the number handed to the bridge, so the order counts: "edit" is
    // 0, "manual" 1 and "auto" 2.
    static constexpr std::array<std::string_view, 3> interaction_words{"edit", "manual", "auto"};
    const std::string_view word = line[1];
    const bool execution = word == "real" || word == "simulation";
    const auto interaction = std::find(interaction_words.begin(), interaction_words.end(), word);
    // An unknown word is turned away before the bridge is fetched. This check also ensures that
    // `interaction` points at a real entry when its index is taken.
    if (!execution && interaction == interaction_words.end()) return usage(mode_usage);
    const auto bridge = current_console_bridge(context);
    if (!bridge) return ConsoleReply::error(bridge.error());
    if (execution) {
        if (auto set = (*bridge)->set_execution_mode(word == "simulation"); !set) return ConsoleReply::error(set.error());
    } else {
        (*bridge)->set_interaction_mode(static_cast<std::uint8_t>(interaction - interaction_words.begin()));
    }
    // The answer reads both modes back from the project after the change instead of echoing the
    // word, so "mode auto" also shows the execution mode.
    return with_project(context, [](const Project& project) {
        return ConsoleReply::answer(format_console_modes(project.simulation, project.interaction_mode) + "\n");
    });
}

ConsoleReply speed(ConsoleContext& context, const ConsoleLine& line) {
    // A missing word, an extra word and an unreadable number all end as nullopt and so share one
    // usage reply.
    const auto value = line.size() == 3 ? parse_console_decimal(line[2]) : std::nullopt;
    if (!value) return usage("usage: speed <loco> <mm/s>");
    const auto locomotive =
        with_project(context, [&](const Project& project) { return resolve_console_locomotive(project, line[1]); });
    if (!locomotive) return ConsoleReply::error(locomotive.error());
    // The command takes the project lock itself: the lookup's lock is released by now.
    return outcome(console_outcome(set_locomotive_speed(*context.project, *locomotive, *value)),
                   fmt::format("loco {} at {} mm/s\n", line[1], console_fixed_text(*value)));
}

ConsoleReply function(ConsoleContext& context, const ConsoleLine& line) {
    // The word count is tested before each parse, since line[2] and line[3] exist only in a
    // four-word line.
    const auto number = line.size() == 4 ? parse_function_number(line[2]) : std::nullopt;
    const auto on = line.size() == 4 ? parse_on_off(line[3]) : std::nullopt;
    if (!number || !on) return usage("usage: function <loco> f<n> on|off");
    const auto locomotive =
        with_project(context, [&](const Project& project) { return resolve_console_locomotive(project, line[1]); });
    if (!locomotive) return ConsoleReply::error(locomotive.error());
    const auto bridge = current_console_bridge(context);
    if (!bridge) return ConsoleReply::error(bridge.error());
    // Called after the lookup has released the project lock, because a bridge action may need that
    // lock on the main thread while this thread waits.
    return outcome((*bridge)->set_locomotive_function(*locomotive, *number, *on),
                   fmt::format("loco {} F{} {}\n", line[1], *number, *on ? "on" : "off"));
}

// What the lookup found, held by value so that it stays valid after the project lock is released.
struct TurnoutChoice {
    ActuatorID actuator = 0;
    std::string state;
};

ConsoleReply turnout(ConsoleContext& context, const ConsoleLine& line) {
    if (line.size() < 3) return usage("usage: turnout <address|label> <state>");
    // The last word is the state and all words between form the name. In "turnout north yard
    // diverging", from(1) has three words and first(2) keeps "north yard".
    const std::string name = join_console_words(line.from(1).first(line.size() - 2), " ");
    // The state is resolved for the actuator just found, so both lookups share one lock. The
    // return type is spelled out because the error and the success returns differ in type.
    const auto choice = with_project(context, [&](const Project& project) -> std::expected<TurnoutChoice, std::string> {
        const auto actuator = resolve_console_turnout(project.infra.actuators, name);
        if (!actuator) return std::unexpected(actuator.error());
        auto state = resolve_turnout_state(project, *actuator, line.words.back());
        if (!state) return std::unexpected(state.error());
        return TurnoutChoice{*actuator, std::move(*state)};
    });
    if (!choice) return ConsoleReply::error(choice.error());
    const auto bridge = current_console_bridge(context);
    if (!bridge) return ConsoleReply::error(bridge.error());
    // Runs without the project lock: the switch takes it on the main thread while this thread
    // waits for the reply.
    return outcome((*bridge)->set_turnout(choice->actuator, choice->state),
                   fmt::format("turnout {}: {}\n", name, choice->state));
}

ConsoleReply power(ConsoleContext& context, const ConsoleLine& line) {
    const auto on = line.size() >= 2 ? parse_on_off(line[1]) : std::nullopt;
    if (!on) return usage("usage: power on|off");
    // Goes straight to the project's command station under the lock, without the bridge. The
    // answer repeats what was asked for and is no report from the station.
    with_project(context, [&](Project& project) { project.command_station->set_track_power(*on); });
    return ConsoleReply::answer(fmt::format("track power {}\n", *on ? "on" : "off"));
}

constexpr std::string_view z21_usage =
    "usage: z21 set_track_power on|off | z21 set_loco_drive <address> <speed> <forward:true|false>";

ConsoleReply z21_track_power(ConsoleContext& context, const ConsoleLine& line) {
    // The switch word is the third one here, because "z21" and the subcommand come first.
    const auto on = line.size() >= 3 ? parse_on_off(line[2]) : std::nullopt;
    if (!on) return usage("usage: z21 set_track_power on|off");
    with_project(context, [&](Project& project) { project.command_station->set_track_power(*on); });
    return ConsoleReply::answer(fmt::format("Z21: set_track_power {}\n", *on ? "on" : "off"));
}

ConsoleReply z21_loco_drive(ConsoleContext& context, const ConsoleLine& line) {
    if (line.size() < 5) return usage("usage: z21 set_loco_drive <address> <speed> <forward:true|false>");
    const auto address = console_unsigned_or_zero<std::uint16_t>(line[2]);
    const auto speed = console_unsigned_or_zero<std::uint8_t>(line[3]);
    // Exactly these three words mean forward; anything else, such as "yes" or "forward", drives in
    // reverse.
    const bool forward = line[4] == "1" || line[4] == "on" || line[4] == "true";
    with_project(context, [&](Project& project) { project.command_station->set_loco_drive(address, speed, forward, 128); });
    // An empty answer counts as success, so the line enters the history while nothing is printed.
    return ConsoleReply::answer("");
}

ConsoleReply z21(ConsoleContext& context, const ConsoleLine& line) {
    if (line.size() < 2) return usage(z21_usage);
    if (line[1] == "set_track_power") return z21_track_power(context, line);
    if (line[1] == "set_loco_drive") return z21_loco_drive(context, line);
    // An unknown subcommand is an error, so the line is not recorded although the "z21" row is.
    return ConsoleReply::error(fmt::format("unknown z21 subcommand '{}' ({})", line[1], z21_usage));
}

ConsoleReply travel(ConsoleContext& context, const ConsoleLine& line) {
    if (line.size() < 3) return usage("usage: travel <train> <block>");
    // Everything after the train is the block's name, so "travel 12 north yard" looks for "north
    // yard". The train itself has to be a single word.
    const std::string block_name = join_console_words(line.from(2), " ");
    // Mode check, lookups, request and submission share one lock, so the mode cannot change and
    // the train cannot vanish between the steps.
    return with_project(context, [&](Project& project) {
        if (project.interaction_mode != InteractionMode::Auto) return ConsoleReply::error("travels need Auto mode (mode auto)");
        const auto train = resolve_console_train(project, line[1]);
        if (!train) return ConsoleReply::error(train.error());
        const auto block = resolve_console_block(project.infra.blocks, block_name);
        if (!block) return ConsoleReply::error(block.error());
        // Neither an exit side nor a target side is named here; "goto" fills the same two places
        // from its arguments.
        const TravelRequestID request =
            supervisor_submit_request(project.supervisor, *train, std::nullopt, *block, std::nullopt);
        return outcome(submit_travel_request(project, request),
                       fmt::format("train {} heading to block {}\n", line[1], block_name));
    });
}

ConsoleReply go_to(ConsoleContext& context, const ConsoleLine& line) {
    // Exactly five words, as the ids are single numbers and both sides must be given.
    if (line.size() != 5) {
        return usage("usage: goto <loco_id> <side: start|end|any> <target_block_id> <target_side: start|end|any>");
    }
    const auto locomotive = console_unsigned_or_zero<std::uint32_t>(line[1]);
    // The parsed result wraps the side, so that a valid word and an unreadable one stay distinct:
    // only the latter makes the outer value empty and is refused.
    const auto exit_side = parse_console_side(line[2]);
    if (!exit_side) return ConsoleReply::error("Invalid side. Use 'start', 'end' or 'any'.");
    const auto block = console_unsigned_or_zero<std::uint32_t>(line[3]);
    const auto target_side = parse_console_side(line[4]);
    if (!target_side) return ConsoleReply::error("Invalid target side. Use 'start', 'end' or 'any'.");
    return with_project(context, [&](Project& project) {
        // A locomotive travels as the train that holds it.
        const std::uint32_t traveller = train_holding_locomotive(project, locomotive).value_or(locomotive);
        // The traveller is the holding train's id, or the typed id itself when no train holds that
        // locomotive.
        const TravelRequestID request =
            supervisor_submit_request(project.supervisor, traveller, exit_side->side, block, target_side->side);
        // The answer names the locomotive as typed, even when its train is what travels.
        return outcome(submit_travel_request(project, request),
                       fmt::format("Loco {} heading to block {}\n", locomotive, block));
    });
}

ConsoleReply assign(ConsoleContext& context, const ConsoleLine& line) {
    if (line.size() < 5) return usage("usage: assign <loco_id> <track_id> <path_id> <abscissa> [forward: true|false]");
    const auto locomotive = console_unsigned_or_zero<std::uint32_t>(line[1]);
    // Filled in the order track, path, abscissa. An abscissa that cannot be read becomes 0.0 and
    // does not stop the command.
    const NetworkPosition position{console_unsigned_or_zero<std::uint32_t>(line[2]),
                                   console_unsigned_or_zero<std::uint64_t>(line[3]),
                                   parse_console_decimal(line[4]).value_or(0.0)};
    // Without a sixth word the locomotive faces forward. With one, only "true" means forward and
    // any other word gives false.
    const bool forward = line.size() == 5 || line[5] == "true";
    // The placement takes the project lock itself.
    const auto placed = assign_locomotive_at(*context.project, locomotive, position, forward);
    if (!placed) return ConsoleReply::error(I18nMessage::debug_text(placed.error()));
    return ConsoleReply::answer(fmt::format("Assigned loco {} to track {}\n", locomotive, position.track_id));
}

ConsoleReply queue(ConsoleContext& context, const ConsoleLine& line) {
    // Only the exact three-word form drops a request. Anything else, including "queue drop"
    // without an id, lists the queue and changes nothing.
    if (line.size() == 3 && line[1] == "drop") {
        const auto request = console_unsigned_or_zero<std::uint32_t>(line[2]);
        // The supervisor and the listener are both used under one lock. Nothing is returned from
        // here, so the answer is the same whether or not the id was queued.
        with_project(context, [&](Project& project) {
            drop_queued_travel_by_id(project.supervisor, request, project.infra.notify());
        });
        return ConsoleReply::answer(fmt::format("Dropped travel request {} from queue\n", request));
    }
    return with_project(context, [](const Project& project) { return ConsoleReply::answer(list_console_queue(project)); });
}

// The history belongs to the console context and not to the project, so no project lock is needed.
ConsoleReply history(ConsoleContext& context, const ConsoleLine&) {
    return ConsoleReply::answer(list_console_history(context.history));
}

ConsoleReply get(ConsoleContext& context, const ConsoleLine& line) {
    // Passes all words on, "get" included, so the query counts its arguments from index 1. No lock
    // is taken here.
    return run_console_query(*context.project, line.words);
}

// Turns a listing function into a command. As a template argument the function needs no captured
// state, so each instance is a plain function that fits CommandBody and the constant table.
template <std::string (*List)(const Project&)>
ConsoleReply listing(ConsoleContext& context, const ConsoleLine&) {
    return with_project(context, [](const Project& project) { return ConsoleReply::answer(List(project)); });
}

// Ties a first word to its function. Several rows may share one function, as "exit" and "quit" do.
struct CommandRow {
    std::string_view word;
    CommandBody run;
    bool recorded;  // a line that succeeds goes into the history
};

// Words are compared exactly, capitals included. The recorded flag covers the whole row: for
// "queue" both the drop and the plain listing are kept.
constexpr std::array commands{
    CommandRow{"help", help, false},
    CommandRow{"exit", exit_console, false},
    CommandRow{"quit", exit_console, false},
    CommandRow{"open", open, false},
    CommandRow{"mode", mode, false},
    CommandRow{"speed", speed, false},
    CommandRow{"function", function, false},
    CommandRow{"turnout", turnout, false},
    CommandRow{"travel", travel, false},
    CommandRow{"goto", go_to, true},
    CommandRow{"assign", assign, true},
    CommandRow{"power", power, true},
    CommandRow{"z21", z21, true},
    CommandRow{"queue", queue, true},
    CommandRow{"history", history, false},
    CommandRow{"get", get, false},
    CommandRow{"blocks", listing<list_console_blocks>, true},
    CommandRow{"tracks", listing<list_console_tracks>, false},
    CommandRow{"sensors", listing<list_console_sensors>, true},
    CommandRow{"locomotives", listing<list_console_locomotives>, true},
    CommandRow{"routes", listing<list_console_routes>, true},
};

}  // namespace

std::string console_help_text() {
    std::string text = "Available commands:\n";
    // Each row ends its own line here, because help_line returns text without a line break.
    for (const HelpRow& row : help_rows) text += help_line(row) + "\n";
    text += "A <loco> or <train> is a name or a DCC address. A <block> name may have spaces.\n";
    return text;
}

// Finds and runs the command for one line. The text has to stay alive until this returns, as the
// parsed line only refers to it.
ConsoleReply execute_console_command(ConsoleContext& context, std::string_view text) {
    ConsoleLine line{trim_white_space(text), {}};
    // A blank line is a silent success. Returning here also guarantees a first word for the lookup
    // below.
    if (line.text.empty()) return ConsoleReply::answer("");
    line.words = split_white_space(line.text);
    const auto row = std::find_if(commands.begin(), commands.end(), [&](const CommandRow& r) { return r.word == line[0]; });
    if (row == commands.end()) return ConsoleReply::error(fmt::format("unknown command '{}' (type help)", line[0]));
    ConsoleReply reply = row->run(context, line);
    // Recorded after the run, since the outcome decides. The trimmed line is copied with its
    // arguments: "  queue drop 4 " is kept as "queue drop 4".
    if (row->recorded && reply.kind != ConsoleReply::Kind::Error) context.history.emplace_back(line.text);
    return reply;
}

// The text to print for a reply, or nothing when there is nothing to show: on exit, and for an
// answer that is empty or just white space.
std::optional<std::string> console_reply_display(const ConsoleReply& reply) {
    switch (reply.kind) {
        case ConsoleReply::Kind::Exit: return std::nullopt;
        case ConsoleReply::Kind::Error: return reply.text + "\n";
        case ConsoleReply::Kind::Text: break;
    }
    // Answers may or may not end in a line break, so trailing white space is cut and one break
    // added: "opened a.vlm\n" and "opened a.vlm" print alike. Leading spaces stay, which keeps
    // indented text in shape.
    const std::string_view text = trim_white_space_end(reply.text);
    if (text.empty()) return std::nullopt;
    return std::string(text) + "\n";
}

// Runs a line, prints what it has to show and returns false once the console should end. Errors go
// to standard output as well and do not end it.
bool handle_console_line(ConsoleContext& context, std::string_view line) {
    const ConsoleReply reply = execute_console_command(context, line);
    if (const auto shown = console_reply_display(reply)) {
        // Written by length, so the text needs no terminator, and flushed at once so that a reader
        // on a pipe gets the reply without waiting for a full buffer.
        std::fwrite(shown->data(), 1, shown->size(), stdout);
        (void)std::fflush(stdout);
    }
    return reply.kind != ConsoleReply::Kind::Exit;
}

}  // namespace velmora

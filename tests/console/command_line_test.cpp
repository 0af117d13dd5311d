#include "console/command_line.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_fixture.hpp"
#include "console/console_listings.hpp"
#include "platform/utf8.hpp"

namespace velmora {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ConsoleReply and outside the unnamed one. A failed comparison then prints for example
// Error("usage: power on|off").
void PrintTo(const ConsoleReply& reply, std::ostream* out) {
    // Indexed by the numeric value of the reply's kind, so the strings must stay in the order of
    // its enumerators, and a new enumerator needs an entry here.
    static constexpr const char* kinds[] = {"Text", "Error", "Exit"};
    *out << kinds[static_cast<int>(reply.kind)] << "(\"" << reply.text << "\")";
}

namespace {

using namespace console_fixture;
using Calls = std::vector<std::string>;

// One console over the fixture project, with a recording station and a recording bridge.
struct Console {
    // Members are initialised in declaration order, and each later one uses earlier ones: shared
    // needs station_calls, bridge needs shared and bridge_calls, context needs shared and bridge.
    // Reordering them would hand over null pointers.
    std::shared_ptr<Calls> station_calls = std::make_shared<Calls>();
    std::shared_ptr<Calls> bridge_calls = std::make_shared<Calls>();
    ProjectHandle shared = make_shared_project(make_console_project(station_calls));
    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>(shared, bridge_calls);
    ConsoleContext context{{}, shared, bridge};

    Project& project() { return shared->project; }
    // Swaps in a new station that gives the supplied answers but still appends to the same
    // station_calls list, so a row's expected calls work the same with either station.
    void answer_from_station(RecordingStation::Answers answers) {
        project().command_station = std::make_unique<RecordingStation>(station_calls, std::move(answers));
    }
};

// One line typed into a fresh console and everything expected of it. The defaults state that
// nothing reached the station or the bridge and that the line stayed out of the history, so a row
// that names only line and reply still checks those three things.
struct Row {
    std::string line;
    ConsoleReply reply;
    Calls station = {};
    Calls bridge = {};
    // True if the line is expected in the history, in trimmed form.
    bool recorded = false;
    // Runs before the line, to change the project or make the bridge fail.
    std::function<void(Console&)> setup = {};
    std::function<void(Console&)> check = {};  // what the line left in the project
};

ConsoleReply text(std::string t) { return ConsoleReply::answer(std::move(t)); }
ConsoleReply error(std::string t) { return ConsoleReply::error(std::move(t)); }

// Leaves Simulation so that the station queries are really passed on, and gives the station
// something to say. The three ways to end at "unknown" are covered: backup is missing from
// statuses and powers, z21 has details without an address, and main has no details entry.
void normal_mode(Console& c) {
    c.project().simulation = false;
    RecordingStation::Answers answers;
    answers.statuses = {{"main", ConnectionState::Online}};
    answers.powers = {{"main", TrackPower::ShortCircuit}};
    answers.details = {{"lenz", StationDetails{30}}, {"z21", StationDetails{}}};
    c.answer_from_station(std::move(answers));
}

// Runs each row on its own console. The checks are EXPECT, so one failing row does not hide the
// following ones, and the trace names the line that failed.
void run_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE("line: " + row.line);
        Console console;
        if (row.setup) row.setup(console);
        // Drops whatever the station recorded while the fixture and the setup ran, so the
        // comparison below sees the calls of this line alone. The bridge list is not cleared, so a
        // setup that called the bridge would show up in the row's expected calls.
        console.station_calls->clear();
        EXPECT_EQ(execute_console_command(console.context, row.line), row.reply);
        EXPECT_EQ(*console.station_calls, row.station);
        EXPECT_EQ(*console.bridge_calls, row.bridge);
        // The expected history is either empty or exactly one entry, since the console is new for
        // each row. The entry is the typed line without outer white space but with its inner
        // spacing and surplus words, such as "power off now".
        const Calls recorded = row.recorded ? Calls{std::string(trim_white_space(row.line))} : Calls{};
        EXPECT_EQ(console.context.history, recorded);
        if (row.check) row.check(console);
    }
}

const std::string mode_usage = "usage: mode real|simulation|edit|manual|auto";
const std::string function_usage = "usage: function <loco> f<n> on|off";
const std::string turnout_usage = "usage: turnout <address|label> <state>";
const std::string z21_usage =
    "usage: z21 set_track_power on|off | z21 set_loco_drive <address> <speed> <forward:true|false>";

// Command words are matched by case, so "HELP" is unknown, while turnout states are not:
// "STRAIGHT" sets Straight. Surplus words are ignored by help, exit and mode. The rest of an open
// line is the path, inner blanks included, and the bytes c2 a0, a no-break space in UTF-8,
// separate words like a blank does.
TEST(CommandLineTest, LinesWordsAndTheCommandsOfTheWindow) {
    // A number is tried as a DCC address before it is tried as a name. "function 12" therefore
    // reaches locomotive id 2, which has address 12, and not id 1, which is named "12"; "turnout
    // 5" likewise reaches actuator 0 at address 5 and not the one labelled "5". For turnout the
    // last word is the state and the words before it form the label, so "Gare Nord 3 thrown"
    // splits after the 3.
    run_rows({
        {"  \t ", text("")},
        {"HELP", error("unknown command 'HELP' (type help)")},
        {"help me", text(console_help_text())},
        {"exit now", ConsoleReply::exit()},
        {"quit", ConsoleReply::exit()},
        {"open   my layouts/demo.vlm  ", text("opened my layouts/demo.vlm\n"), {}, {"open_project my layouts/demo.vlm"}},
        {"open\xc2\xa0x.vlm", text("opened x.vlm\n"), {}, {"open_project x.vlm"}},
        {"open   ", error("usage: open <file.vlm>")},
        {"open missing.vlm", error("No such file"), {}, {"open_project missing.vlm"}, false,
         [](Console& c) { c.bridge->failure = "No such file"; }},
        {"mode", error(mode_usage)},
        {"mode fast", error(mode_usage)},
        {"mode Real", error(mode_usage)},
        {"mode auto extra", text("simulation auto\n"), {}, {"set_interaction_mode 2"}},
        {"mode real", text("real manual\n"), {}, {"set_execution_mode false"}},
        {"mode simulation", error("execution.error.busy"), {}, {"set_execution_mode true"}, false,
         [](Console& c) { c.bridge->failure = "execution.error.busy"; }},
        // An interaction-mode failure is the bridge's to log; the console answers the modes.
        {"mode edit", text("simulation manual\n"), {}, {"set_interaction_mode 0"}, false,
         [](Console& c) { c.bridge->failure = "refused"; }},
        {"function 3 F0 ON", error(function_usage)},
        {"function 3 f1", error(function_usage)},
        {"function 3 f256 on", error(function_usage)},
        {"function 3 ff2 on", text("loco 3 F2 on\n"), {}, {"set_locomotive_function 0 2 true"}},
        {"function express F1 off", text("loco express F1 off\n"), {}, {"set_locomotive_function 0 1 false"}},
        {"function nobody f1 on", error("no locomotive 'nobody' (a name or a DCC address)")},
        {"function 12 f1 on", error("Locomotive not found"), {}, {"set_locomotive_function 2 1 true"}, false,
         [](Console& c) { c.bridge->failure = "Locomotive not found"; }},
        {"turnout Gare Nord 3 thrown", text("turnout Gare Nord 3: Thrown\n"), {}, {"set_turnout 0 Thrown"}},
        {"turnout 5 STRAIGHT", text("turnout 5: Straight\n"), {}, {"set_turnout 0 Straight"}},
        {"turnout 9 left", error("no state 'left' for this turnout (states: Straight, Thrown)")},
        {"turnout Gare diverging", error("no turnout 'Gare' (a DCC address or a label)")},
        {"turnout 5", error(turnout_usage)},
    });
}

// These lines go straight to the command station and leave the bridge list empty. They reach the
// station although the fixture project is in Simulation. The listings enter the history except
// tracks and history itself, and refused lines stay out.
TEST(CommandLineTest, StationOrdersListingsAndWhatTheHistoryKeeps) {
    Console c;
    // The expected listings come from a second console. That works because the fixture builds the
    // same project each time, and none of these rows changes what is listed.
    const std::string queue = list_console_queue(c.project());
    // The numbers of set_loco_drive are read leniently: "+3" is 3, while "x" and 300, which does
    // not fit the 8-bit speed, both become 0. The direction is true for "on" and "1" and false for
    // "yes". The trailing 128 is the step count handed to the station. A queue line whose words do
    // not form a drop with a single argument prints the queue.
    run_rows({
        {"power on", text("track power on\n"), {"set_track_power true"}, {}, true},
        {"power off now", text("track power off\n"), {"set_track_power false"}, {}, true},
        {"power", error("usage: power on|off")},
        {"power ON", error("usage: power on|off")},
        {"z21", error(z21_usage)},
        {"z21 set_track_power", error("usage: z21 set_track_power on|off")},
        {"z21 set_track_power yes", error("usage: z21 set_track_power on|off")},
        {"z21 set_track_power on", text("Z21: set_track_power on\n"), {"set_track_power true"}, {}, true},
        {"z21 set_loco_drive 3 50 yes", text(""), {"set_loco_drive 3 50 false 128"}, {}, true},
        {"z21 set_loco_drive +3 50 on extra", text(""), {"set_loco_drive 3 50 true 128"}, {}, true},
        {"z21 set_loco_drive x 300 1", text(""), {"set_loco_drive 0 0 true 128"}, {}, true},
        {"z21 set_loco_drive 3 50", error("usage: z21 set_loco_drive <address> <speed> <forward:true|false>")},
        {"z21 reboot", error("unknown z21 subcommand 'reboot' (" + z21_usage + ")")},
        {"queue", text(queue), {}, {}, true},
        {"queue drop", text(queue), {}, {}, true},
        {"queue drop 7 8", text(queue), {}, {}, true},
        {"queue list", text(queue), {}, {}, true},
        {"history", text("Command history:\n")},
        {"tracks", text(list_console_tracks(c.project()))},
        {"blocks extra", text(list_console_blocks(c.project())), {}, {}, true},
        {"sensors", text(list_console_sensors(c.project())), {}, {}, true},
        {"locomotives", text(list_console_locomotives(c.project())), {}, {}, true},
        {"routes", text(list_console_routes(c.project())), {}, {}, true},
    });
}

// Writes the mode directly instead of going through the bridge, so the row's expected bridge calls
// stay empty.
void auto_mode(Console& c) { c.project().interaction_mode = InteractionMode::Auto; }

// The queue as "locomotive field>target block", in serving order.
std::function<void(Console&)> queue_is(Calls expected) {
    // The list is captured by value because the check runs long after this function has returned.
    return [expected](Console& c) {
        Calls queue;
        for (const TravelRequest& r : c.project().supervisor.queue) {
            // Despite the field's name the number is a train id when a train holds the locomotive.
            // "travel 40 alpha" finds locomotive 1 by its address, which belongs to train 2, and
            // queues "2>3". The fixture's own two requests read "2>0" and "0>3".
            queue.push_back(std::to_string(r.locomotive_id) + ">" + std::to_string(r.target_block_id));
        }
        EXPECT_EQ(queue, expected);
    };
}

// Checks what an accepted assign does to the train named Local, which holds locomotive 1. The
// fixture leaves that train derailed, so finding it stopped proves that assign also reset its
// status.
std::function<void(Console&)> local_faces(bool forward) {
    return [forward](Console& c) {
        const Train& local = *c.project().trains.find(train_local);
        EXPECT_EQ(local.forward_direction, forward);
        EXPECT_EQ(local.status, TrainStatus::stopped());
    };
}

// Compares the target speed exactly, without a tolerance. The fixture starts Express at 150, so
// expecting 150 after a refused line shows that the order changed nothing.
std::function<void(Console&)> express_target(double speed) {
    return [speed](Console& c) { EXPECT_EQ(c.project().trains.find(train_express)->target_speed, speed); };
}

// Speeds must be finite numbers: "inf" and "nan" get the usage text, while "+.5" and "1e21" are
// accepted, the latter printed without an exponent. Successful speed lines are not recorded in the
// history.
TEST(CommandLineTest, SpeedsGoThroughTheLocomotiveCommand) {
    const std::string speed_usage = "usage: speed <loco> <mm/s>";
    // "Lonely" and "nobody" fail at different stages. Lonely is a known locomotive that no train
    // holds, so the name resolves and the speed command itself refuses; nobody already fails the
    // lookup by name or address.
    run_rows({
        {"speed 3 fast", error(speed_usage)},
        {"speed 3", error(speed_usage)},
        {"speed 3 10 20", error(speed_usage)},
        {"speed 3 inf", error(speed_usage)},
        {"speed 3 nan", error(speed_usage)},
        {"speed 3 -40", text("loco 3 at -40 mm/s\n"), {}, {}, false, {}, express_target(-40.0)},
        {"speed express +.5", text("loco express at 0.5 mm/s\n"), {}, {}, false, {}, express_target(0.5)},
        {"speed 3 1e21", text("loco 3 at 1000000000000000000000 mm/s\n"), {}, {}, false, {}, express_target(1e21)},
        {"speed 3 10", error("Locomotives can only be stopped while editing the layout"), {}, {}, false,
         [](Console& c) { c.project().interaction_mode = InteractionMode::Edit; }, express_target(150.0)},
        {"speed Lonely 5", error("Locomotive not found")},
        {"speed nobody 5", error("no locomotive 'nobody' (a name or a DCC address)")},
    });
}

// The order of the checks matters here. The mode is tested before the names, so "travel Nobody
// Nowhere" complains about the mode. For goto the first side is tested before the target side, so
// "left" is reported although "nowhere" is wrong too.
TEST(CommandLineTest, TravelsPlacementsAndTheQueue) {
    const std::string goto_usage =
        "usage: goto <loco_id> <side: start|end|any> <target_block_id> <target_side: start|end|any>";
    const std::string assign_usage = "usage: assign <loco_id> <track_id> <path_id> <abscissa> [forward: true|false]";
    // The queue as the fixture leaves it. New requests are appended behind these two.
    const Calls untouched{"2>0", "0>3"};
    // goto falls back to the typed number when no train holds that locomotive: "goto 3" queues
    // "3>4", while "goto 1" becomes train 2. A number that cannot be read counts as 0, hence "goto
    // x" travels as 0. The optional direction of assign is true when left out and otherwise true
    // for the exact word "true", so "TRUE" gives false. "queue drop" takes the request id, so 4
    // removes the first entry and 5 the second.
    run_rows({
        {"travel 5 Yard", error("travels need Auto mode (mode auto)"), {}, {}, false, {}, queue_is(untouched)},
        {"travel Nobody Nowhere", error("travels need Auto mode (mode auto)")},
        {"travel Express Yard 2", text("train Express heading to block Yard 2\n"), {}, {}, false, auto_mode,
         queue_is({"2>0", "0>3", "0>1"})},
        {"travel 40 alpha", text("train 40 heading to block alpha\n"), {}, {}, false, auto_mode,
         queue_is({"2>0", "0>3", "2>3"})},
        {"travel Express Nowhere", error("no block 'Nowhere' (blocks: Yard, Yard 2, Zeta, alpha)"), {}, {}, false,
         auto_mode, queue_is(untouched)},
        {"travel Nobody Yard", error("no train 'Nobody' (a train name, or a locomotive name or DCC address)"), {}, {},
         false, auto_mode},
        {"travel Express", error("usage: travel <train> <block>")},
        // goto names a locomotive id and travels with the train that holds it, in any mode.
        {"goto 1 end 3 start", text("Loco 1 heading to block 3\n"), {}, {}, true, {}, queue_is({"2>0", "0>3", "2>3"})},
        {"goto x start 4 any", text("Loco 0 heading to block 4\n"), {}, {}, true, {}, queue_is({"2>0", "0>3", "0>4"})},
        {"goto 3 start 4 any", text("Loco 3 heading to block 4\n"), {}, {}, true, {}, queue_is({"2>0", "0>3", "3>4"})},
        {"goto 3 left 4 nowhere", error("Invalid side. Use 'start', 'end' or 'any'.")},
        {"goto 3 start 4 Any", error("Invalid target side. Use 'start', 'end' or 'any'.")},
        {"goto 3 start 4", error(goto_usage)},
        {"goto 3 start 4 any now", error(goto_usage)},
        {"assign 1 1 103 60.5", text("Assigned loco 1 to track 1\n"), {}, {}, true, {}, local_faces(true)},
        {"assign 1 1 103 60.5 TRUE", text("Assigned loco 1 to track 1\n"), {}, {}, true, {}, local_faces(false)},
        {"assign 1 1 103 60.5 true", text("Assigned loco 1 to track 1\n"), {}, {}, true, {}, local_faces(true)},
        {"assign 3 1 103 60.5",
         error("I18nMessage { key: \"locomotive.error.loco_not_found\", params: {} }")},
        {"assign 1 1 103", error(assign_usage)},
        {"queue drop 4", text("Dropped travel request 4 from queue\n"), {}, {}, true, {}, queue_is({"0>3"})},
        {"queue drop x", text("Dropped travel request 0 from queue\n"), {}, {}, true, {}, queue_is(untouched)},
        {"queue drop +5", text("Dropped travel request 5 from queue\n"), {}, {}, true, {}, queue_is({"2>0"})},
    });
}

TEST(CommandLineTest, QueriesOfModesStationsAndSensors) {
    const std::string usage =
        "usage: get mode | station <id> | power <id> | interface-address <id> | missing-locos | sensor <addr> | "
        "block <name> [occupied|reserved] | train <name> [block|speed|status|travel] | turnout <name> | loco <loco> "
        "f<n>";
    // Ends the message when the kind is not recognised or the number of parts is wrong, as in
    // "WIO:1:2" or "wio:1". An address of the right shape with an unusable number, such as
    // "wio:1:300" or "rs::1", gets the short message without it.
    const std::string long_sensor =
        ": expected wio:<node>:<pin>, rbus:<module>:<input>, s88:<module>:<port> or rs:<module>:<input>";
    // Fills just the fourth answer, the addresses the station knows. The fixture's locomotives
    // have the addresses 3, 40, 12 and 77, so knowing 3 and 12 leaves "40,77" missing. The project
    // stays in Simulation, and the station does not record this query, so the rows expect no
    // station call.
    const auto known = [](std::set<std::uint16_t> addresses) {
        return [addresses](Console& c) { c.answer_from_station({{}, {}, {}, addresses}); };
    };
    // In Simulation the station, power and interface queries answer "simulated" without asking the
    // station. After normal_mode each of them makes exactly one call, and a malformed query is
    // refused before any call is made.
    run_rows({
        {"get", error(usage)},
        {"get modes", error(usage)},
        {"get mode now", error(usage)},
        {"get Mode", error(usage)},
        {"get mode", text("simulation manual\n")},
        {"get missing-locos", text("none\n")},
        {"get missing-locos", text("40,77\n"), {}, {}, false, known({3, 12})},
        {"get missing-locos", text("none\n"), {}, {}, false, known({3, 12, 40, 77})},
        {"get missing-locos now", error(usage)},
        {"get station main", text("simulated\n")},
        {"get power main", text("simulated\n")},
        {"get interface-address lenz", text("simulated\n")},
        {"get station main", text("online\n"), {"station_statuses"}, {}, false, normal_mode},
        {"get station backup", text("unknown\n"), {"station_statuses"}, {}, false, normal_mode},
        {"get station", error(usage), {}, {}, false, normal_mode},
        {"get station main now", error(usage), {}, {}, false, normal_mode},
        {"get power main", text("short-circuit\n"), {"track_powers"}, {}, false, normal_mode},
        {"get power backup", text("unknown\n"), {"track_powers"}, {}, false, normal_mode},
        {"get interface-address lenz", text("30\n"), {"station_details"}, {}, false, normal_mode},
        {"get interface-address z21", text("unknown\n"), {"station_details"}, {}, false, normal_mode},
        {"get interface-address main", text("unknown\n"), {"station_details"}, {}, false, normal_mode},
        {"get sensor WIO:1:2", error("invalid sensor address 'WIO:1:2'" + long_sensor)},
        {"get sensor wio:1", error("invalid sensor address 'wio:1'" + long_sensor)},
        {"get sensor wio:1:2:3", error("invalid sensor address 'wio:1:2:3'" + long_sensor)},
        {"get sensor wio:1:300", error("invalid sensor address 'wio:1:300'")},
        {"get sensor rs::1", error("invalid sensor address 'rs::1'")},
        {"get sensor wio:+3:7", text("on\n")},
        {"get sensor rbus:1:2", text("off\n")},
        {"get sensor s88:1:2", error("no sensor at s88:1:2")},
        {"get sensor", error(usage)},
    });
}

// Block and train names are matched without regard to case, and a block name may contain blanks,
// so a last word such as "reserved" is taken as the aspect asked for. Standing alone it is the
// name: "get block occupied" looks for a block called occupied.
TEST(CommandLineTest, QueriesOfBlocksTrainsTurnoutsAndFunctions) {
    const std::string usage_start = "usage: get mode | station <id>";
    const std::string train_usage = "usage: get train <name> [block|speed|status|travel]";
    // Feeds the rounding cases. Speeds are shown as whole numbers with ties going to the even one,
    // so 3.5 gives 4 and 2.5 gives 2, and a small negative speed keeps its sign: -0.3 gives "-0".
    const auto speed = [](double value) {
        return [value](Console& c) { c.project().trains.find(train_local)->speed = value; };
    };
    // The lambda is called on the spot, so usage is the reply to a bare "get" and not a function.
    // The rows below then need not repeat the long text.
    const auto usage = [&]() {
        Console c;
        return execute_console_command(c.context, "get");
    }();
    // A reservation is shown by the train's name if that train exists and otherwise by its number:
    // the fixture reserves Yard 2 for 7, which no train has, hence "#7". Express has an active
    // travel and also a queued request under the same number, and the active one is reported.
    run_rows({
        {"get block Yard 2 occupied", text("yes\n")},
        {"get block Yard 2", text("occupied, reserved by #7\n")},
        {"get block yard 2 reserved", text("#7\n")},
        {"get block YARD", text("free\n")},
        {"get block Yard reserved", text("none\n")},
        {"get block Yard occupied", text("no\n")},
        {"get block Yard", text("free, reserved by Express\n"), {}, {}, false,
         [](Console& c) { c.project().infra.blocks.find(block_yard)->reserved_by = train_express; }},
        {"get block occupied", error("no block 'occupied' (blocks: Yard, Yard 2, Zeta, alpha)")},
        {"get block", usage},
        {"get train Express", text("block Yard, running, 120 mm/s, travel active\n")},
        {"get train local", text("block Yard 2, derailed, 2 mm/s, travel queued\n")},
        {"get train 3 speed", text("120\n")},
        {"get train Local speed", text("4\n"), {}, {}, false, speed(3.5)},
        {"get train Local speed", text("-0\n"), {}, {}, false, speed(-0.3)},
        {"get train Local speed", text("2\n"), {}, {}, false, speed(2.5)},
        {"get train Express travel", text("paused\n"), {}, {}, false,
         [](Console& c) { c.project().supervisor.active.at(train_express).paused = true; }},
        {"get train Empty travel", text("none\n")},
        {"get train Empty status", text("stopped\n")},
        {"get train Local block", text("Yard 2\n")},
        {"get train Express status", text("off network\n"), {}, {}, false,
         [](Console& c) { c.project().trains.find(train_express)->status = TrainStatus::off_network(); }},
        {"get train Local block", text("none\n"), {}, {}, false,
         [](Console& c) { c.project().trains.find(train_local)->position.track_id = 3; }},
        {"get train Express Yard", error(train_usage)},
        {"get train Express block speed", error(train_usage)},
        {"get train Nobody", error("no train 'Nobody' (a train name, or a locomotive name or DCC address)")},
        {"get train", usage},
        {"get turnout Gare Nord 3", text("Straight\n")},
        {"get turnout 9", text("Thrown\n")},
        {"get turnout 10", error("no turnout '10' (a DCC address or a label)")},
        {"get loco 3 f4", text("on\n")},
        {"get loco BR218 f4", error("no locomotive 'BR218' (a name or a DCC address)")},
        {"get loco 3 F1", text("off\n")},
        {"get loco 3 g4", error("usage: get loco <loco> f<n>")},
        {"get loco 3 f4 extra", usage},
        {"get loco 3", usage},
    });
    // Guards the borrowed reply: without this the rows above would accept whatever "get" happens
    // to answer.
    EXPECT_TRUE(usage.text.starts_with(usage_start));
}

// One console receives all the lines here, so entries accumulate. "speed 3 0" and "function 3 f1
// on" succeed but belong to commands that are not recorded, while "power maybe" belongs to a
// recorded one but fails.
TEST(CommandLineTest, OnlySuccessfulLinesOfTheRecordedCommandsEnterTheHistory) {
    Console c;
    for (const char* line : {"blocks", "speed 3 0", "function 3 f1 on", "power on", "get mode", "bogus", "power maybe",
                             "  routes  "}) {
        (void)execute_console_command(c.context, line);
    }
    // The history line does not list itself, the numbering starts at 1, and "  routes  " was
    // stored trimmed.
    EXPECT_EQ(execute_console_command(c.context, "history"),
              text("Command history:\n    1: blocks\n    2: power on\n    3: routes\n"));
}

TEST(CommandLineTest, BridgeActionsRunWithTheProjectUnlocked) {
    // The recording bridge notes when another thread could not take the lock meanwhile.
    Console c;
    for (const char* line : {"open a.vlm", "mode real", "mode auto", "function 3 f0 on", "turnout 5 thrown"}) {
        (void)execute_console_command(c.context, line);
    }
    // An action run under the project lock would carry the suffix " [project locked]" in its
    // entry, so comparing with the plain strings is what proves the lock was free.
    EXPECT_EQ(*c.bridge_calls, (Calls{"open_project a.vlm", "set_execution_mode false", "set_interaction_mode 2",
                                      "set_locomotive_function 0 0 true", "set_turnout 0 Thrown"}));
}

// Trailing white space of a reply is cut and replaced by a single newline, while inner line breaks
// and indentation remain. A reply without text, and the exit reply, print nothing at all instead
// of an empty line.
TEST(CommandLineTest, RepliesAreShownWithOneNewline) {
    EXPECT_EQ(console_reply_display(text("loco 3 at 4 mm/s\n \t\n")), "loco 3 at 4 mm/s\n");
    EXPECT_EQ(console_reply_display(text("Blocks status:\n  Block 0: Empty - Free\n")),
              "Blocks status:\n  Block 0: Empty - Free\n");
    EXPECT_EQ(console_reply_display(error("usage: power on|off")), "usage: power on|off\n");
    EXPECT_EQ(console_reply_display(text("")), std::nullopt);
    EXPECT_EQ(console_reply_display(ConsoleReply::exit()), std::nullopt);

    Console c;
    // The results are kept in variables and checked after the capture has ended, because the
    // message of a failing expectation would otherwise go into the captured output. A return value
    // of false tells the caller to stop reading lines.
    testing::internal::CaptureStdout();
    const bool goes_on = handle_console_line(c.context, "get mode");
    const bool ends = handle_console_line(c.context, "exit");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "simulation manual\n");
    EXPECT_TRUE(goes_on);
    EXPECT_FALSE(ends);
}

TEST(CommandLineTest, HelpTextAndItsColumns) {
    const std::string help = console_help_text();
    EXPECT_EQ(help,
              "Available commands:\n"
              "  open <file.vlm>                     open a project, as File > Open does\n"
              "  mode real|simulation                execution mode\n"
              "  mode edit|manual|auto               interaction mode\n"
              "  speed <loco> <mm/s>                 drive a loco (negative: reverse)\n"
              "  function <loco> f<n> on|off         a function of a loco, e.g. function 3 f0 on\n"
              "  turnout <address|label> <state>     set a turnout, e.g. turnout 1 diverging\n"
              "  travel <train> <block>              send a train to a block (Auto mode)\n"
              "  power on|off                        track power, through the command station (Real mode)\n"
              "  get mode                            e.g. real manual\n"
              "  get station <id>                    connecting|online|offline, simulated in Simulation\n"
              "  get power <id>                      track power the station reports: on|off|short-circuit|\n"
              "                                      emergency-stop, unknown before it tells, simulated in Simulation\n"
              "  get interface-address <id>          XpressNet address of the station's interface (Lenz), unknown\n"
              "                                      before it tells, simulated in Simulation\n"
              "  get missing-locos                   addresses of the locos missing from the station's list, or none\n"
              "  get sensor <wio:n:p|rbus:m:i|s88:m:p|rs:m:i>  on|off\n"
              "  get block <name> [occupied|reserved]\n"
              "  get train <name> [block|speed|status|travel]\n"
              "  get turnout <address|label>         its state\n"
              "  get loco <loco> f<n>                on|off\n"
              "  assign <loco_id> <track_id> <path_id> <abscissa> [forward: true|false]\n"
              "  goto <loco_id> <side: start|end|any> <target_block_id> <target_side: start|end|any>\n"
              "  blocks\n"
              "  tracks\n"
              "  sensors\n"
              "  locomotives\n"
              "  queue [drop <loco_id>]\n"
              "  routes\n"
              "  z21 set_track_power on|off\n"
              "  z21 set_loco_drive <address> <speed> <forward:true|false>\n"
              "  history\n"
              "  help\n"
              "  exit\n"
              "A <loco> or <train> is a name or a DCC address. A <block> name may have spaces.\n");

    // The rule: every line but the first and the last is indented by two; a description
    // starts in column 39 after a syntax of at most 36 characters, or two blanks after a longer
    // one; no line ends in a blank.
    std::vector<std::string> lines;
    // Relies on each line, the last included, ending in a newline. Without one, find returns npos,
    // end + 1 wraps around to 0 and the loop would begin again at the start.
    for (std::size_t start = 0; start < help.size();) {
        const std::size_t end = help.find('\n', start);
        lines.push_back(help.substr(start, end - start));
        start = end + 1;
    }
    // Adding or removing a help line means changing this count as well as the text above.
    ASSERT_EQ(lines.size(), 35u);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        // The second form is a continuation line, such as the one starting with "emergency-stop",
        // whose text stands directly under the description it continues.
        EXPECT_TRUE((line.starts_with("  ") && line[2] != ' ') || line.starts_with(std::string(38, ' ')));
        EXPECT_NE(line.back(), ' ');
        // Starts at index 2 to pass over the indent. The first double blank after it ends the
        // syntax, which works because the syntax itself contains single blanks only. Lines such as
        // "blocks" have none and carry no description to check.
        const std::size_t gap = line.find("  ", 2);
        if (gap == std::string::npos || line.starts_with(std::string(38, ' '))) continue;
        const std::size_t description = line.find_first_not_of(' ', gap);
        if (gap <= 38) {
            // Index 38 is column 39. For "mode edit|manual|auto" the syntax has 21 characters, so
            // gap is 23 and 15 blanks lead to index 38.
            EXPECT_EQ(description, 38u);
        } else {
            // The sensor query takes this branch: its syntax has 44 characters, so gap is 46 and
            // the description starts at 48.
            EXPECT_EQ(description, gap + 2);
        }
    }
}

}  // namespace
}  // namespace velmora

/*
 * Tests how a call by name with a JSON payload becomes a call of a typed command body and a single
 * reply, first on a small table of probe commands and then on the application's own table. The
 * probes log what reached them, and replies are captured, so a test can tell a call that was not
 * taken from one that was refused, and a refused one from one still waiting. Asynchronous work is
 * only queued, and the test itself decides whether to run or drop it. The last part compares the
 * application's table with a text fixture in both directions.
 */
#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "model/project.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

// answered tells silence from refusal: with it false, ok and value are only defaults and mean
// nothing.
struct Answer {
    bool answered = false;
    bool ok = false;
    json value;
};

// A table of probe commands shaped like real rows, and the calls made to their bodies.
struct Harness {
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    std::shared_ptr<CommandTable> table = std::make_shared<CommandTable>();
    // Tasks of asynchronous commands wait here until a test runs or clears them; nothing in the
    // harness runs them by itself.
    std::vector<std::function<void()>> async_tasks;
    // One entry per body that really ran, in order, with the argument it received; an empty list
    // proves that a refusal came before the body.
    std::vector<std::string> ran;
    // Declared after table because its initializer reads table. The lambda keeps this, so a
    // harness must stay where it was built and not be copied or moved.
    Dispatcher dispatcher{table, [this](std::function<void()> task) { async_tasks.push_back(std::move(task)); }};

    // The dispatcher was built on the still empty table; it shares the table through the pointer,
    // so the rows added here can be called.
    Harness() {
        std::tie(shell, app) = fake::make_recording_app();
        // The project is the only state registered here. get_recovery below asks for a std::string
        // state and so meets the unregistered case.
        app.state().manage(make_shared_project(Project::make_new()));
        // The descriptors after the body match its parameters by position, and their names are the
        // keys looked up in the payload and quoted in error texts.
        add_command(
            *table, "get_track", Runs::Direct,
            [this](SharedProject&, std::uint32_t id) -> CommandResult {
                ran.push_back("get_track " + std::to_string(id));
                return nullptr;
            },
            state<SharedProject>("state"), arg("id", read_u32));
        add_command(
            *table, "goto", Runs::Direct,
            [this](SharedProject&, std::uint32_t) -> CommandResult {
                ran.push_back("goto");
                return nullptr;
            },
            state<SharedProject>("state"), arg("id", read_u32));
        // Three plain arguments without state: index is 8 bits wide and stands before active,
        // which lets one call test both the range and the order of checks.
        add_command(
            *table, "set_locomotive_function", Runs::Direct,
            [this](std::uint32_t, std::uint8_t index, bool) -> CommandResult {
                ran.push_back("index " + std::to_string(index));
                return nullptr;
            },
            arg("id", read_u32), arg("index", read_u8), arg("active", read_bool));
        // A missing path reaches the body as an empty optional, and the log keeps that apart from
        // a path that was given.
        add_command(
            *table, "save_project", Runs::Direct,
            [this](const AppHandle&, std::optional<std::string> path) -> CommandResult {
                ran.push_back(path ? "path " + *path : "no path");
                return nullptr;
            },
            app_handle(), optional_arg("path", read_string));
        add_command(
            *table, "get_all_tracks", Runs::Direct,
            [this](SharedProject&) -> CommandResult {
                ran.push_back("get_all_tracks");
                return json::array({1.5, 2});
            },
            state<SharedProject>("state"));
        add_command(
            *table, "get_recovery", Runs::Direct, [](std::string&) -> CommandResult { return nullptr; },
            state<std::string>("autosave"));
        // The only Async row of the probe table, with a required argument so that its refusal can
        // also be seen arriving late.
        add_command(
            *table, "submit_feedback", Runs::Async,
            [this](SharedProject&, std::string input) -> CommandResult {
                ran.push_back("submit " + input);
                return "sent";
            },
            state<SharedProject>("state"), arg("input", read_string));
        add_command(
            *table, "refuse_text", Runs::Direct, []() -> CommandResult { return std::unexpected("Track not found"); });
        add_command(*table, "refuse_message", Runs::Direct, []() -> CommandResult {
            return std::unexpected(I18nMessage{"error.k", {{"a", "b"}}});
        });
    }

    // Dispatches and runs nothing asynchronous; the answer as far as it came.
    std::pair<bool, Answer> dispatch(std::string command, json payload) {
        fake::CapturedReply captured;
        // A second owner of the answer list, so that a reply sent by a queued task after this
        // method returns can still be read.
        auto answers = captured.answers;
        Invocation inv{std::move(command), std::move(payload), app, captured.make()};
        bool taken = dispatcher.dispatch(inv);
        Answer answer;
        // Only the first answer is copied; tests that care about the number of answers look at
        // last_answers. An asynchronous call leaves answer in its default state.
        if (!answers->empty()) answer = {true, answers->front().ok, json::parse(answers->front().text)};
        last_answers = answers;
        return {taken, answer};
    }
    // For calls the table must take. A name it may not know goes through dispatch instead, since
    // here it would fail the test.
    Answer call(std::string command, json payload = json::object()) {
        auto [taken, answer] = dispatch(std::move(command), std::move(payload));
        EXPECT_TRUE(taken);
        return answer;
    }
    std::shared_ptr<std::vector<fake::CapturedReply::Answer>> last_answers;
};

// The common frame of argument errors: key id, command get_track and a reason give "invalid args
// `id` for command `get_track`: " followed by the reason.
std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

json bytes_payload() { return json::binary({1, 2, 3}); }

}  // namespace

TEST(Dispatcher, NamesMatchExactly) {
    Harness h;
    // Different case, a trailing space, a mere prefix and the empty name must all miss the row
    // goto; the call after the loop shows that the exact name is found.
    for (const char* name : {"Goto", "goto ", "go", "GOTO", ""}) {
        auto [taken, answer] = h.dispatch(name, {{"id", 1}});
        EXPECT_FALSE(taken) << name;
        EXPECT_FALSE(answer.answered) << "a refused call is left to the shell: " << name;
    }
    EXPECT_TRUE(h.ran.empty());
    EXPECT_TRUE(h.call("goto", {{"id", 1}}).ok);
}

TEST(Dispatcher, IntegerArgumentsAcceptOnlyIntegersInRange) {
    struct Case {
        json payload;
        std::string error;  // empty: the body runs
    };
    // The limits of u32 are tried on both sides: 4294967295 passes and 4294967296 is refused, as
    // is -1. 7.0 is refused although it is whole, because the JSON type decides. An array payload
    // counts as one without the key, while a bytes payload has its own text.
    const std::vector<Case> cases = {
        {{{"id", 7}}, ""},
        {{{"id", 4294967295u}}, ""},
        {{{"id", 3}, {"name", nullptr}}, ""},  // extra members are ignored
        {{{"id", 7.5}}, invalid("id", "get_track", "invalid type: floating point `7.5`, expected u32")},
        {{{"id", 7.0}}, invalid("id", "get_track", "invalid type: floating point `7.0`, expected u32")},
        {{{"id", -1}}, invalid("id", "get_track", "invalid value: integer `-1`, expected u32")},
        {{{"id", 4294967296}}, invalid("id", "get_track", "invalid value: integer `4294967296`, expected u32")},
        {{{"id", "7"}}, invalid("id", "get_track", "invalid type: string \"7\", expected u32")},
        {{{"id", nullptr}}, invalid("id", "get_track", "invalid type: null, expected u32")},
        {json::object(), invalid("id", "get_track", "command get_track missing required key id")},
        {json::array({7}), invalid("id", "get_track", "command get_track missing required key id")},
        {bytes_payload(),
         invalid("id", "get_track", "command get_track expected a value for key id but the IPC call used a bytes payload")},
    };
    for (const auto& c : cases) {
        // A new harness per case, so that ran holds one entry or none from this case alone.
        Harness h;
        Answer answer = h.call("get_track", c.payload);
        ASSERT_TRUE(answer.answered) << c.payload.dump();
        if (c.error.empty()) {
            EXPECT_TRUE(answer.ok) << c.payload.dump() << " " << answer.value.dump();
            EXPECT_EQ(h.ran.size(), 1u);
        } else {
            EXPECT_FALSE(answer.ok) << c.payload.dump();
            EXPECT_EQ(answer.value, json(c.error)) << c.payload.dump();
            EXPECT_TRUE(h.ran.empty()) << "the body does not run: " << c.payload.dump();
        }
        EXPECT_EQ(h.last_answers->size(), 1u) << "answered once: " << c.payload.dump();
    }
}

TEST(Dispatcher, EightBitArgumentStopsAt255AndTheFirstFailureWins) {
    Harness h;
    // 255 is the largest value of 8 bits and must arrive unchanged; 256 in the next call must be
    // refused, not wrapped to 0.
    EXPECT_TRUE(h.call("set_locomotive_function", {{"id", 1}, {"index", 255}, {"active", true}}).ok);
    EXPECT_EQ(h.ran, std::vector<std::string>{"index 255"});
    // Both index and active are wrong: index is declared first, so its failure is the answer.
    Answer refused = h.call("set_locomotive_function", {{"id", 1}, {"index", 256}, {"active", "yes"}});
    EXPECT_EQ(refused.value, json(invalid("index", "set_locomotive_function",
                                          "invalid value: integer `256`, expected u8")));
    EXPECT_EQ(h.ran.size(), 1u);
}

TEST(Dispatcher, OptionalArgumentIsAbsentWhenMissingNullOrNotAnObject) {
    Harness h;
    // Null member, empty object, null payload and array: four ways of having no path, which give
    // the four "no path" entries below.
    for (const json& payload : {json{{"path", nullptr}}, json::object(), json(nullptr), json::array({"x"})}) {
        EXPECT_TRUE(h.call("save_project", payload).ok) << payload.dump();
    }
    EXPECT_TRUE(h.call("save_project", {{"path", "/tmp/a.vlm"}}).ok);
    EXPECT_EQ(h.ran, (std::vector<std::string>{"no path", "no path", "no path", "no path", "path /tmp/a.vlm"}));
    // A bytes payload fails optional arguments too, and a wrong type is refused.
    EXPECT_EQ(h.call("save_project", bytes_payload()).value,
              json(invalid("path", "save_project",
                           "command save_project expected a value for key path but the IPC call used a bytes payload")));
    EXPECT_EQ(h.call("save_project", {{"path", 5}}).value,
              json(invalid("path", "save_project", "invalid type: integer `5`, expected a string")));
    // Still the five entries from above: neither of the two refused calls reached the body.
    EXPECT_EQ(h.ran.size(), 5u);
}

TEST(Dispatcher, CommandWithoutArgumentsIgnoresThePayload) {
    Harness h;
    for (const json& payload : {json::object(), json{{"id", "x"}}, bytes_payload(), json(nullptr)}) {
        Answer answer = h.call("get_all_tracks", payload);
        EXPECT_TRUE(answer.ok) << payload.dump();
        // The text is compared, not the parsed value, because 2 and 2.0 are equal as JSON numbers
        // and only the text shows that the integer stayed one.
        EXPECT_EQ(h.last_answers->front().text, "[1.5,2]");
    }
}

TEST(Dispatcher, StateNeverRegisteredNamesTheParameterAndTheCommand) {
    Harness h;
    Answer answer = h.call("get_recovery");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, json("state not managed for field `autosave` on command `get_recovery`. You must call "
                                 "`.manage()` before using this command"));
}

TEST(Dispatcher, RefusalsAreSentAsTextOrAsKeyAndParams) {
    Harness h;
    EXPECT_EQ(h.call("refuse_text").value, json("Track not found"));
    Answer message = h.call("refuse_message");
    EXPECT_FALSE(message.ok);
    // Parsed objects compare equal whatever their member order, so the raw text is what shows both
    // the form and key before params.
    EXPECT_EQ(h.last_answers->front().text, R"({"key":"error.k","params":{"a":"b"}})");
}

TEST(Dispatcher, AsynchronousCommandIsAnsweredFromItsTask) {
    Harness h;
    auto [taken, answer] = h.dispatch("submit_feedback", {{"input", "hello"}});
    EXPECT_TRUE(taken);
    EXPECT_FALSE(answer.answered) << "nothing is answered before the task runs";
    // Taken before the next dispatch, which overwrites last_answers.
    auto answers = h.last_answers;
    // Without "input": accepted at once, the refusal follows from the task.
    auto [taken_bad, answer_bad] = h.dispatch("submit_feedback", json::object());
    EXPECT_TRUE(taken_bad);
    EXPECT_FALSE(answer_bad.answered);
    auto answers_bad = h.last_answers;
    // Both calls are queued, even the one with the missing argument: its payload is not refused
    // until its task runs.
    ASSERT_EQ(h.async_tasks.size(), 2u);
    for (auto& task : h.async_tasks) task();
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(answers->front().ok);
    EXPECT_EQ(answers->front().text, R"("sent")");
    ASSERT_EQ(answers_bad->size(), 1u);
    EXPECT_EQ(json::parse(answers_bad->front().text),
              json(invalid("input", "submit_feedback", "command submit_feedback missing required key input")));
    // Both tasks ran, but only the valid call got as far as its body.
    EXPECT_EQ(h.ran, std::vector<std::string>{"submit hello"});
}

TEST(Dispatcher, AsynchronousCallDroppedUnrunIsRejected) {
    Harness h;
    h.dispatch("submit_feedback", {{"input", "x"}});
    auto answers = h.last_answers;
    // Clearing destroys the task together with the reply it holds. That alone must send one
    // refusal, or the caller would wait for ever.
    h.async_tasks.clear();
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_FALSE(answers->front().ok);
}

TEST(Dispatcher, DuplicateNamesAreRefused) {
    CommandTable table;
    auto body = []() -> CommandResult { return nullptr; };
    EXPECT_TRUE(add_command(table, "greet", Runs::Direct, body));
    EXPECT_FALSE(add_command(table, "greet", Runs::Async, body));
    // The second row differs in its run mode, so finding Direct shows that the first registration
    // was kept and not replaced.
    EXPECT_EQ(table.find("greet")->runs, Runs::Direct);
}

// ---------------------------------------------------------------------------------------------
// The application's table against the page protocol

namespace {

struct ContractRow {
    std::string runs;
    std::vector<std::string> parameters;
};

// Reads one command per line: name, run mode, then its parameters in order, divided by white
// space; blank lines and lines starting with # are skipped. A file that cannot be opened gives an
// empty map, which the size check in the test below turns into a failure.
std::map<std::string, ContractRow> load_contract() {
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/commands/command_table.txt");
    std::map<std::string, ContractRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name;
        ContractRow row;
        words >> name >> row.runs;
        for (std::string word; words >> word;) row.parameters.push_back(word);
        rows.emplace(name, row);
    }
    return rows;
}

// Writes a declared parameter in the words of the fixture: an optional argument path becomes
// "arg?:path", a required id "arg:id". Application handle and window carry no name.
std::string parameter_word(const ParameterSpec& p) {
    switch (p.kind) {
        case ParameterSpec::Kind::App: return "app";
        case ParameterSpec::Kind::Window: return "window";
        case ParameterSpec::Kind::State: return "state:" + p.name;
        case ParameterSpec::Kind::Argument: return (p.optional ? "arg?:" : "arg:") + p.name;
    }
    return "?";
}

}  // namespace

TEST(CommandContract, EveryCommandOfTheProtocolIsServedWithItsParameters) {
    const auto contract = load_contract();
    // Stops on an unread or cut fixture before its missing rows are reported one by one as unknown
    // commands. The number must follow when the fixture gains or loses a command.
    ASSERT_EQ(contract.size(), 163u);
    auto table = application_command_table();
    for (const CommandRow* row : table->rows()) {
        auto it = contract.find(row->name);
        ASSERT_NE(it, contract.end()) << row->name << " is not a command of the protocol";
        // Compared as ordered lists, so swapped parameters fail as well as missing ones.
        std::vector<std::string> declared;
        for (const auto& p : row->parameters) declared.push_back(parameter_word(p));
        EXPECT_EQ(declared, it->second.parameters) << row->name;
        EXPECT_EQ(row->runs == Runs::Async ? "async" : "direct", it->second.runs) << row->name;
        EXPECT_TRUE(row->serve) << row->name;
    }
    // The opposite direction: the loop above finds rows the fixture lacks, this one finds fixture
    // entries without a row.
    for (const auto& [name, row] : contract) EXPECT_NE(table->find(name), nullptr) << name << " is not served";
}

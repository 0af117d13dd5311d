/*
 * Writes hand-built entries to a Log and checks where they go: a bounded history, a line sink for
 * errors, and a log-message event on the shell once an application handle is set. The sink is a
 * constructor argument, so a test can collect the lines or discard them. Tests that look at ids
 * take them from next_id and store them in the entry before write. The other tests fix text forms
 * that must not drift: entries and I18nMessage as JSON, the debug text, the timestamp and the
 * parameter builders.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/i18n_message.hpp"
#include "base/logger.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;

namespace {

// The fixed timestamp lets expected lines be written as literals. The id is left alone, so a test
// that depends on it must set it.
LogEntry entry(Severity severity, std::string key, LogParams params = {}, std::optional<std::string> message = {},
               std::string source = "Project") {
    LogEntry e;
    e.timestamp = "09:15:02.481";
    e.severity = severity;
    e.key = std::move(key);
    e.params = std::move(params);
    e.message = std::move(message);
    e.source = std::move(source);
    return e;
}

}  // namespace

TEST(Log, HistoryKeepsTheLastThousandEntries) {
    Log log([](std::string_view) {});
    // One write more than the history holds: ids run from 1 to 1001, the oldest entry is dropped,
    // and 2 to 1001 remain.
    for (int i = 0; i < 1001; ++i) {
        auto e = entry(Severity::Info, "log.test");
        e.id = log.next_id();
        log.write(std::move(e));
    }
    auto history = log.history_snapshot();
    ASSERT_EQ(history.size(), 1000u);
    EXPECT_EQ(history.front().id, 2u);
    EXPECT_EQ(history.back().id, 1001u);
}

TEST(Log, OnlyErrorsReachStandardErrorOneLineEach) {
    std::vector<std::string> lines;
    Log log([&](std::string_view line) { lines.emplace_back(line); });
    log.write(entry(Severity::Info, "log.a"));
    log.write(entry(Severity::Warning, "log.b"));
    log.write(entry(Severity::Debug, "log.c"));
    EXPECT_TRUE(lines.empty());

    struct Case {
        LogEntry entry;
        std::string line;
    };
    // Parameters print in name order, so error comes before path although path was passed first. A
    // plain message replaces both key and parameters, which is why a=b does not appear in the last
    // line.
    const std::vector<Case> cases = {
        {entry(Severity::Error, "log.project.load_failed"), "[09:15:02.481] [Error] [Project] log.project.load_failed\n"},
        {entry(Severity::Error, "log.project.load_failed", log_params_2("path", "layout", "error", "not found")),
         "[09:15:02.481] [Error] [Project] log.project.load_failed(error=not found, path=layout)\n"},
        {entry(Severity::Error, "log.ignored", log_params_1("a", "b"), "Plain text wins", "Command line"),
         "[09:15:02.481] [Error] [Command line] Plain text wins\n"},
    };
    for (const auto& c : cases) {
        // Emptied before each write, so the size check proves that this one entry gave exactly one
        // line.
        lines.clear();
        log.write(c.entry);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST(Log, EntriesReachTheInterfaceOnlyOnceTheHandleIsKnown) {
    auto [shell, app] = fake::make_recording_app();
    shell->listen_event("log-message");
    Log log([](std::string_view) {});
    auto before = entry(Severity::Info, "log.before");
    before.id = log.next_id();
    log.write(before);
    EXPECT_TRUE(log.set_app_handle(app));
    EXPECT_FALSE(log.set_app_handle(app));  // the first handle stays
    auto after = entry(Severity::Warning, "log.after", log_params_1("n", "1"));
    after.id = log.next_id();
    log.write(after);

    auto history = log.history_snapshot();
    ASSERT_EQ(history.size(), 2u);
    auto emitted = shell->emitted_snapshot();
    ASSERT_EQ(emitted.size(), 1u);  // the earlier entry is never sent later either
    EXPECT_EQ(emitted[0].event, "log-message");
    std::string expected;
    // Built from the second history entry, the one written after the handle was set, so the event
    // payload must match the serialized form byte for byte.
    LogEntry::serialize(history[1], expected);
    EXPECT_EQ(emitted[0].payload, expected);
}

TEST(Log, SerializedEntryHasSevenMembersInOrder) {
    // The quotes and the line break must come out as JSON escapes, and the absent message as null
    // rather than being left out.
    auto keyed = entry(Severity::Warning, "log.k", log_params_1("x", "say \"hi\"\n"));
    keyed.id = 42;
    std::string text;
    LogEntry::serialize(keyed, text);
    EXPECT_EQ(text,
              R"({"id":42,"timestamp":"09:15:02.481","severity":"Warning","key":"log.k","params":{"x":"say \"hi\"\n"},)"
              R"("message":null,"source":"Project"})");
    auto plain = entry(Severity::Debug, "", {}, "Application starting...", "Main");
    text.clear();
    LogEntry::serialize(plain, text);
    // Parsing loses the member order, which the text comparison above has already fixed; here only
    // the count and values matter. Empty params must stay an object, not become null.
    auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(json["message"], "Application starting...");
    EXPECT_EQ(json["params"], nlohmann::json::object());
    EXPECT_EQ(json["severity"], "Debug");
}

TEST(Log, TimestampIsHoursMinutesSecondsAndMilliseconds) {
    auto t = log_timestamp();
    ASSERT_EQ(t.size(), 12u);
    // The clock's value is unknown, so only the shape is checked, as in 09:15:02.481: colons at 2
    // and 5, a dot at 8, digits in the other nine places.
    for (std::size_t i : {2u, 5u}) EXPECT_EQ(t[i], ':');
    EXPECT_EQ(t[8], '.');
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 11u}) EXPECT_TRUE(t[i] >= '0' && t[i] <= '9') << t;
}

TEST(Log, ParamsBuildersKeepTheLaterValueOfARepeatedName) {
    EXPECT_EQ(log_params_2("a", "1", "a", "2"), (LogParams{{"a", "2"}}));
    // The second x overwrites the first, leaving two entries from three pairs.
    EXPECT_EQ(log_params_from_pairs({{"x", "1"}, {"y", "2"}, {"x", "3"}}), (LogParams{{"x", "3"}, {"y", "2"}}));
    EXPECT_EQ(log_params_4("a", "1", "b", "2", "c", "3", "d", "4").size(), 4u);
}

TEST(I18nMessage, JsonFormAndDebugText) {
    I18nMessage empty{"travel.error.no_path", {}};
    EXPECT_EQ(I18nMessage::to_json(empty).dump(), R"({"key":"travel.error.no_path","params":{}})");
    // Given as b then a, but the JSON lists a first, so the output does not depend on insertion
    // order. The quotes and the backslash in the value are escaped.
    I18nMessage full{"k", {{"b", "2"}, {"a", "say \"x\"\\"}}};
    EXPECT_EQ(I18nMessage::to_json(full).dump(), R"({"key":"k","params":{"a":"say \"x\"\\","b":"2"}})");
    EXPECT_EQ(I18nMessage::debug_text(I18nMessage{"k", {{"a", "b"}}}), R"(I18nMessage { key: "k", params: {"a": "b"} })");
    EXPECT_EQ(I18nMessage::debug_text(empty), R"(I18nMessage { key: "travel.error.no_path", params: {} })");
    // The debug form escapes a line break in the key, which keeps the text on one line.
    EXPECT_EQ(I18nMessage::debug_text(I18nMessage{"k\n", {}}), R"(I18nMessage { key: "k\n", params: {} })");
}

/*
 * Drives the log history and greeting commands through a command harness and checks what they
 * answer, as parsed JSON and, for the first history entry, as raw text too.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/logger.hpp"
#include "fixtures/command_harness.hpp"

using namespace velmora;
using nlohmann::json;

TEST(LogHistory, ListsTheEntriesOldestFirstAndKeepsTheLatestThousand) {
    fixtures::CommandHarness h;
    // Five entries more than the answer may hold, so the oldest must go while the newest, n =
    // 1004, is still the last.
    for (int i = 0; i < 1005; ++i) log_info("log.system.started", log_params_1("n", std::to_string(i)), "System");
    auto answer = h.call("get_log_history");
    ASSERT_TRUE(answer.ok);
    ASSERT_TRUE(answer.value.is_array());
    ASSERT_EQ(answer.value.size(), 1000u);
    for (std::size_t i = 1; i < answer.value.size(); ++i) {
        ASSERT_LT(answer.value[i - 1]["id"].get<std::uint64_t>(), answer.value[i]["id"].get<std::uint64_t>());
    }
    EXPECT_EQ(answer.value.back()["params"]["n"], "1004");
    EXPECT_EQ(answer.value.back()["source"], "System");
    std::string first;
    LogEntry::serialize(log_history_snapshot().front(), first);
    // The answer's text is a JSON array, so offset 1 skips its opening bracket.
    EXPECT_EQ(answer.text.substr(1, first.size()), first) << "each entry as the log writes it";
}

TEST(Greet, AnswersTheNameOrRefusesAMissingOne) {
    fixtures::CommandHarness h;
    EXPECT_EQ(h.call("greet", {{"name", "Ada"}}).value, json("Hello, Ada! You've been greeted from C++!"));
    // An empty name is still a name; only a missing one or a number is refused.
    EXPECT_EQ(h.call("greet", {{"name", ""}}).value, json("Hello, ! You've been greeted from C++!"));
    EXPECT_FALSE(h.call("greet").ok);
    EXPECT_FALSE(h.call("greet", {{"name", 3}}).ok);
}

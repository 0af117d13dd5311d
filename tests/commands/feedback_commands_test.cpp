/*
 * Runs the feedback and update commands against a site that refuses connections, so no test needs
 * a network. Exporting writes an archive to a given path, submitting falls back to a queue
 * directory, and the update check has no fallback and fails. The fixture places that queue in the
 * harness's temporary directory and sets the site address in the process environment for the
 * length of one test. The last test sends calls through the real task pool.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <utility>

#include "feedback/feedback_outbox.hpp"
#include "fixtures/command_harness.hpp"
#include "fixtures/loopback_tls_server.hpp"
#include "platform/task_pool.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The site's address pointed at a port of this machine that nobody serves.
class FeedbackCommandsTest : public ::testing::Test {
protected:
    FeedbackCommandsTest() {
        // Assigned before the outbox is handed to the application state, so no command here can
        // meet another directory.
        outbox->directory = h.temp / "data" / "pending_feedback";
        h.app.state().manage(outbox);
        ::setenv("VELMORA_WEB_SITE_URL", site.base_url().c_str(), 1);
    }
    // The environment belongs to the whole process, so the address must not outlast the test.
    ~FeedbackCommandsTest() override { ::unsetenv("VELMORA_WEB_SITE_URL"); }

    static json input() {
        return {{"kind", "bug"},     {"name", "Ana"},          {"email", "ana@example.org"},
                {"message", "Hello"}, {"include_project", true}, {"include_logs", true}};
    }

    fixtures::CommandHarness h;
    std::shared_ptr<FeedbackOutbox> outbox = std::make_shared<FeedbackOutbox>();
    fixtures::RefusingLoopbackPort site;
};

TEST_F(FeedbackCommandsTest, ExportWritesTheArchiveAndAnswersNull) {
    const auto answer = h.call("export_feedback", {{"input", input()}, {"path", h.path("report.zip")}});
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.value, nullptr);
    // PK followed by 3 and 4 is the signature of a ZIP archive's first local entry; it shows that
    // an archive was written, not what it holds.
    EXPECT_TRUE(fixtures::read_text_file(h.temp / "report.zip").starts_with("PK\x03\x04"));

    // The directory none was never made, so opening the target fails and the system's own text has
    // to reach the caller.
    const auto missing = h.call("export_feedback", {{"input", input()}, {"path", h.path("none/report.zip")}});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.text.find("No such file or directory"), std::string::npos) << missing.text;
}

TEST_F(FeedbackCommandsTest, InputThatCannotBeReadFailsBeforeAnythingIsWrittenOrSent) {
    json no_kind = input();
    no_kind.erase("kind");
    EXPECT_FALSE(h.call("export_feedback", {{"input", no_kind}, {"path", h.path("report.zip")}}).ok);
    EXPECT_FALSE(h.call("submit_feedback", {{"input", no_kind}}).ok);
    EXPECT_FALSE(fs::exists(h.temp / "report.zip"));
    // Not even the queue directory may appear: a report that cannot be read is neither sent nor
    // kept.
    EXPECT_FALSE(fs::exists(outbox->directory));
}

TEST_F(FeedbackCommandsTest, SubmitToAnUnreachableSiteKeepsTheReportForLater) {
    const auto answer = h.call("submit_feedback", {{"input", input()}});
    ASSERT_TRUE(answer.ok) << answer.text;
    // An unreachable site still counts as success for the caller; only the status tells that the
    // report is waiting.
    EXPECT_EQ(answer.text, R"({"status":"queued"})");
    ASSERT_EQ(list_pending_feedback(outbox->directory).size(), 1u);
}

TEST_F(FeedbackCommandsTest, UpdateCheckOfAnUnreachableSiteFailsWithTheClientsText) {
    const auto answer = h.call("check_for_update");
    ASSERT_FALSE(answer.ok);
    EXPECT_NE(answer.text.find("connect"), std::string::npos) << answer.text;
}

// As the program runs them: each call its own task on the asynchronous pool, answered on its own
// whatever the others are doing.
TEST_F(FeedbackCommandsTest, CallsMadeAtOnceAreEachAnsweredByTheirOwnTask) {
    const Dispatcher dispatcher(application_command_table(),
                                [](std::function<void()> task) { async_command_pool().submit(std::move(task)); });
    using Answer = std::pair<bool, std::string>;
    const auto start = [&](std::string command, json payload) {
        // A promise can only be moved, so it is shared: the callback stays copyable, and the
        // promise lives on after start returns, until the reply comes. A second reply would throw
        // in set_value.
        auto promise = std::make_shared<std::promise<Answer>>();
        std::future<Answer> answer = promise->get_future();
        Invocation inv{std::move(command), std::move(payload), h.app,
                       Reply([promise](bool ok, std::string text) { promise->set_value({ok, std::move(text)}); })};
        EXPECT_TRUE(dispatcher.dispatch(inv));
        return answer;
    };
    std::future<Answer> first = start("submit_feedback", {{"input", input()}});
    std::future<Answer> second = start("submit_feedback", {{"input", input()}});
    std::future<Answer> update = start("check_for_update", json::object());
    // The limit makes a lost reply fail the test, where a plain get() would block for good.
    for (std::future<Answer>* answer : {&first, &second, &update}) {
        ASSERT_EQ(answer->wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    const Answer queued{true, R"({"status":"queued"})"};
    EXPECT_EQ(first.get(), queued);
    EXPECT_EQ(second.get(), queued);
    EXPECT_FALSE(update.get().first);
    // Two equal reports sent at once must be stored as two entries, neither overwriting the other.
    EXPECT_EQ(list_pending_feedback(outbox->directory).size(), 2u);
}

}  // namespace
}  // namespace velmora

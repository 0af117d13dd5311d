#include <gtest/gtest.h>

#include <cstdlib>

#include "feedback/feedback_outbox.hpp"
#include "fixtures/command_harness.hpp"
#include "fixtures/loopback_tls_server.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The site's address pointed at a port of this machine that nobody serves.
class FeedbackCommandsTest : public ::testing::Test {
protected:
    FeedbackCommandsTest() {
        outbox->directory = h.temp / "data" / "pending_feedback";
        h.app.state().manage(outbox);
        ::setenv("VELMORA_WEB_SITE_URL", site.base_url().c_str(), 1);
    }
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
    EXPECT_TRUE(fixtures::read_text_file(h.temp / "report.zip").starts_with("PK\x03\x04"));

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
    EXPECT_FALSE(fs::exists(outbox->directory));
}

TEST_F(FeedbackCommandsTest, SubmitToAnUnreachableSiteKeepsTheReportForLater) {
    const auto answer = h.call("submit_feedback", {{"input", input()}});
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, R"({"status":"queued"})");
    ASSERT_EQ(list_pending_feedback(outbox->directory).size(), 1u);
}

TEST_F(FeedbackCommandsTest, UpdateCheckOfAnUnreachableSiteFailsWithTheClientsText) {
    const auto answer = h.call("check_for_update");
    ASSERT_FALSE(answer.ok);
    EXPECT_NE(answer.text.find("connect"), std::string::npos) << answer.text;
}

}  // namespace
}  // namespace velmora

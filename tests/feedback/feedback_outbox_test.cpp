/*
 * Follows a feedback report from submission to delivery: it is queued as a JSON file, posted, and
 * then removed, kept or set aside depending on the answer. The HTTP layer is tested against a
 * loopback TLS server, while submissions and resend rounds use FakePoster, which returns scripted
 * outcomes and records what was posted. Directory contents, returned JSON and log entries are then
 * compared with what each outcome should leave behind. The resend loop is driven by an injected
 * pause function, so no test waits for real intervals.
 */
#include "feedback/feedback_outbox.hpp"

#include <gtest/gtest.h>

#include <future>

#include "fixtures/loopback_tls_server.hpp"
#include "fixtures/log_mark.hpp"
#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using fixtures::LoopbackTlsServer;
using fixtures::ScriptedReply;

// Create it right before the call whose log entries are to be checked, since the tests compare the
// complete list of entries.
struct LogMark : fixtures::SourceLogMark {
    LogMark() : SourceLogMark("Feedback") {}
};

// All members except the id are fixed, so calling this again with the same id gives the same JSON.
// Tests rely on that to rebuild the expected posted text.
FeedbackReport report_with_id(std::string id) {
    FeedbackReport r;
    r.id = std::move(id);
    r.created_at = "2026-12-27T20:06:33+01:00";
    r.name = "Ana";
    r.message = "Hello";
    r.lang = "en";
    r.app_version = "2.6.1";
    r.os = "linux";
    r.arch = "x86_64";
    return r;
}

FeedbackInput some_input() {
    FeedbackInput in;
    in.name = "Ana";
    in.message = "Hello";
    return in;
}

// Answers from a list of outcomes (the last one repeats) and records the reports it was given.
struct FakePoster {
    explicit FakePoster(std::vector<FeedbackSendResult> answers = {{FeedbackSendOutcome::Sent, {}}})
        : outcomes(std::move(answers)) {}
    std::vector<FeedbackSendResult> outcomes;
    std::vector<std::string> posted;  // each report's JSON
    // The returned function keeps a pointer to this object, so the FakePoster must stay in place
    // and outlive every use of it.
    FeedbackPoster poster() {
        return [this](const FeedbackReport& report) {
            posted.push_back(feedback_report_json(report));
            // The report has already been recorded, so the first call uses index 0. With three
            // outcomes, a fourth call still gets index 2. The list must hold at least one outcome.
            return outcomes[std::min(posted.size() - 1, outcomes.size() - 1)];
        };
    }
};

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

class FeedbackOutboxTest : public ::testing::Test {
protected:
    // Only the path is set here; nothing creates the directory. Tests can therefore start with a
    // missing outbox or put a regular file where its parent should be.
    FeedbackOutboxTest() { outbox.directory = tmp / "data" / "pending_feedback"; }

    // Writes the file directly, bypassing submission, so a round can be tested on its own. The id
    // becomes the file name and thus decides the sending order.
    void queue(const FeedbackReport& report) {
        fixtures::write_text_file(outbox.directory / (report.id + ".json"), feedback_report_json(report));
    }

    fixtures::TempDir tmp;
    FeedbackOutbox outbox;
    ProjectHandle project = make_shared_project(Project::make_new());
};

TEST_F(FeedbackOutboxTest, PostsTheReportsJsonAndSortsTheSitesAnswer) {
    LoopbackTlsServer server(tmp.path());
    // The added slash checks that joining does not double it: the path asserted below is still
    // /api/feedback.php.
    FeedbackEndpoint endpoint = feedback_endpoint_at(server.base_url() + "/");
    // The client has to be given the server's own CA file, or the TLS handshake would be refused.
    endpoint.http.ca_file = server.ca_file().string();
    const FeedbackReport report = report_with_id("20261227-200633-0123456789abcdef");

    using O = FeedbackSendOutcome;
    // A 201 counts as sent whatever its body says. Statuses worth retrying (408, 429, 500 and 503
    // here) are Failed, and the other refusals are Rejected. The message is the body's "error"
    // member when that is a string; a list, a number, HTML or an empty body falls back to the
    // status, such as "HTTP 413".
    const struct {
        int status;
        std::string body;
        FeedbackSendResult result;
    } cases[] = {
        {201, "ignored", {O::Sent, ""}},
        {400, R"({"error":"Message too long"})", {O::Rejected, "Message too long"}},
        {400, "<html><body>Bad</body></html>", {O::Rejected, "HTTP 400"}},
        {413, R"({"error":["list"]})", {O::Rejected, "HTTP 413"}},
        {500, R"({"error":5})", {O::Failed, "HTTP 500"}},
        {503, R"({"error":"maintenance"})", {O::Failed, "maintenance"}},
        {429, "", {O::Failed, "HTTP 429"}},
        {408, "", {O::Failed, "HTTP 408"}},
        // No redirect is followed, so a moved site would answer the same for ever: refused.
        {301, "", {O::Rejected, "HTTP 301"}},
        {307, R"({"error":"moved"})", {O::Rejected, "moved"}},
    };
    for (const auto& c : cases) {
        server.script({{c.status, {}, c.body}});
        EXPECT_EQ(post_feedback_report(endpoint, report), c.result) << c.status;
    }
    const auto requests = server.requests();
    // One request per case proves that neither a retry nor a followed redirect took place inside
    // the call.
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/feedback.php");
    EXPECT_EQ(requests[0].body, feedback_report_json(report));
    ASSERT_GE(requests[0].headers.size(), 2u);
    std::vector<std::string> names;
    for (const auto& [name, value] : requests[0].headers) names.push_back(name);
    EXPECT_LT(std::find(names.begin(), names.end(), "Content-Type"), std::find(names.begin(), names.end(), "Accept"));
    EXPECT_EQ(*requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(*requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].header("User-Agent"), nullptr);
}

TEST_F(FeedbackOutboxTest, UnreachableSiteFailsWithTheClientsText) {
    const fixtures::RefusingLoopbackPort site;
    const auto result = post_feedback_report(feedback_endpoint_at(site.base_url()), report_with_id("x"));
    EXPECT_EQ(result.outcome, FeedbackSendOutcome::Failed);
    // Only the word "connect" is checked, because the rest of the text comes from the HTTP client.
    EXPECT_NE(result.message.find("connect"), std::string::npos) << result.message;
}

TEST_F(FeedbackOutboxTest, SubmitQueuesPostsAndLeavesOnlyWhatMustBeSentAgain) {
    using O = FeedbackSendOutcome;
    const struct {
        O outcome;
        const char* message;
        const char* answer;
        bool stays;
    } cases[] = {
        {O::Sent, "", R"({"status":"sent"})", false},
        {O::Rejected, "Message too long", R"({"message":"Message too long","status":"rejected"})", false},
        {O::Failed, "HTTP 503", R"({"status":"queued"})", true},
    };
    for (const auto& c : cases) {
        // Removes what an earlier case left, so the count below belongs to this case alone. It
        // also makes each submission create the directory itself.
        fs::remove_all(outbox.directory);
        FakePoster poster{{{c.outcome, c.message}}};
        const auto answer = upload_feedback_report(*project, some_input(), outbox, poster.poster());
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->dump(), c.answer);
        ASSERT_EQ(poster.posted.size(), 1u);
        const auto left = list_pending_feedback(outbox.directory);
        ASSERT_EQ(left.size(), c.stays ? 1u : 0u) << c.answer;
        if (c.stays) {
            // The queued copy is identical to what was posted, so a later resend carries the same
            // id and date.
            EXPECT_EQ(fixtures::read_text_file(left[0]), poster.posted[0]);
            EXPECT_EQ(names_in(outbox.directory).size(), 1u) << "no temporary left";
        }
    }
}

TEST_F(FeedbackOutboxTest, OutboxThatCannotBeWrittenStillPostsAndNamesBothErrors) {
    // Tests run as root: a regular file where the outbox's parent should be stops the write.
    fixtures::write_text_file(tmp / "data", "");
    FakePoster failing{{{FeedbackSendOutcome::Failed, "Couldn't connect to server"}}};
    const auto answer = upload_feedback_report(*project, some_input(), outbox, failing.poster());
    ASSERT_TRUE(answer);
    // Without a stored copy nothing can be sent later, so a failed post must not be answered as
    // "queued". It is reported as rejected, with the post error first and the write error in
    // brackets.
    EXPECT_EQ(*answer, (nlohmann::json{{"status", "rejected"},
                                       {"message", "Couldn't connect to server (Not a directory (os error 20))"}}));
    FakePoster sending;
    // Once the post succeeds, the failed write no longer matters and is not mentioned.
    EXPECT_EQ(*upload_feedback_report(*project, some_input(), outbox, sending.poster()),
              (nlohmann::json{{"status", "sent"}}));
}

TEST_F(FeedbackOutboxTest, OnlyNamesEndingInJsonAreListedOldestFirst) {
    EXPECT_TRUE(list_pending_feedback(outbox.directory).empty()) << "a missing outbox lists nothing";
    // The match is case-sensitive and needs a stem before the extension, so a.JSON and .json are
    // both passed over. Sorting by name gives oldest first because report ids begin with the date
    // and time.
    for (const char* name : {"b.json", "a.json", "a.JSON", ".json", "b.tmp", "c.broken", "d.json.tmp", "e.x.json"}) {
        fixtures::write_text_file(outbox.directory / name, "{}");
    }
    std::vector<std::string> listed;
    for (const auto& path : list_pending_feedback(outbox.directory)) listed.push_back(path.filename().string());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.json", "b.json", "e.x.json"}));
}

TEST_F(FeedbackOutboxTest, RoundSendsInOrderSetsBrokenFilesAsideAndLogsTheCount) {
    queue(report_with_id("1"));
    fixtures::write_text_file(outbox.directory / "2.json", "{}");
    FeedbackReport extra = report_with_id("3");
    // insert(1, ...) places the extra member straight after the opening brace, which keeps the
    // JSON valid.
    fixtures::write_text_file(outbox.directory / "3.json",
                              feedback_report_json(extra).insert(1, R"("unknown":true,)"));
    for (const char* name : {"a.JSON", ".json", "b.tmp", "c.broken"}) fixtures::write_text_file(outbox.directory / name, "x");

    FakePoster poster;
    const LogMark mark;
    // 2.json parses but lacks the required members. It is renamed to 2.broken, so later rounds
    // skip it, and it neither stops the round nor counts towards the two sent.
    EXPECT_EQ(resend_feedback_round(outbox, poster.poster()), 2u);
    EXPECT_EQ(poster.posted, (std::vector<std::string>{feedback_report_json(report_with_id("1")),
                                                       feedback_report_json(extra)}))
        << "a queued report is posted as read, without members beyond the fourteen";
    EXPECT_EQ(names_in(outbox.directory), (std::vector<std::string>{".json", "2.broken", "a.JSON", "b.tmp", "c.broken"}));
    EXPECT_EQ(mark.entries(), std::vector<std::string>{"Info log.feedback.sent_queued count=2"});
}

TEST_F(FeedbackOutboxTest, RoundStopsAtTheFirstFailureAndLogsRefusals) {
    for (const char* id : {"1", "2", "3"}) queue(report_with_id(id));
    FakePoster failing{{{FeedbackSendOutcome::Failed, "down"}}};
    const LogMark quiet;
    EXPECT_EQ(resend_feedback_round(outbox, failing.poster()), 0u);
    // One failed post ends the round, since the remaining reports would probably meet the same
    // problem. The files stay queued and nothing is logged.
    EXPECT_EQ(failing.posted.size(), 1u);
    EXPECT_EQ(list_pending_feedback(outbox.directory).size(), 3u);
    EXPECT_TRUE(quiet.entries().empty());

    // Report 1 is refused, so it is logged and deleted. Report 2 is sent and deleted. Report 3
    // fails and stays. A refusal does not stop the round, and the count covers sent reports only.
    FakePoster mixed{{{FeedbackSendOutcome::Rejected, "spam"}, {FeedbackSendOutcome::Sent, ""}, {FeedbackSendOutcome::Failed, "x"}}};
    const LogMark mark;
    EXPECT_EQ(resend_feedback_round(outbox, mixed.poster()), 1u);
    EXPECT_EQ(mark.entries(), (std::vector<std::string>{"Warning log.feedback.rejected id=1 message=spam",
                                                        "Info log.feedback.sent_queued count=1"}));
    EXPECT_EQ(names_in(outbox.directory), std::vector<std::string>{"3.json"});
}

TEST_F(FeedbackOutboxTest, EmptyRoundNeitherPostsNorWaitsForTheLock) {
    // The directory exists and is not empty, yet it holds nothing that would be listed for
    // sending.
    fixtures::write_text_file(outbox.directory / "a.tmp", "{}");
    FakePoster poster;
    // Holding the posting lock stands in for a submission in progress. A round that tried to take
    // it would block, and the timed wait below would notice.
    std::unique_lock submitting(outbox.posting);
    auto round = std::async(std::launch::async, [&] { return resend_feedback_round(outbox, poster.poster()); });
    const bool finished = round.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Must come before the assertion. The destructor of a std::async future waits for its task, so
    // returning early with the lock still held would hang the test if the round were blocked.
    submitting.unlock();
    ASSERT_TRUE(finished);
    EXPECT_EQ(round.get(), 0u);
    EXPECT_TRUE(poster.posted.empty());
}

TEST_F(FeedbackOutboxTest, ResendThreadWaitsFifteenSecondsThenRoundsEveryFiveMinutes) {
    queue(report_with_id("1"));
    FakePoster poster;
    std::vector<std::chrono::seconds> pauses;
    // The resend loop does not return by itself; throwing from the pause function is how the test
    // gets out of it.
    struct Stop {};
    // The outbox belongs to the fixture, so the deleter does nothing and the shared pointer does
    // not own it.
    auto outbox_handle = std::shared_ptr<FeedbackOutbox>(&outbox, [](FeedbackOutbox*) {});
    EXPECT_THROW(resend_pending_feedback(outbox_handle, poster.poster(),
                                         [&](std::chrono::seconds pause) {
                                             pauses.push_back(pause);
                                             // Each pause comes before its round, so throwing in
                                             // the third one means that exactly two rounds have
                                             // run.
                                             if (pauses.size() == 3) throw Stop{};
                                         }),
                 Stop);
    EXPECT_EQ(pauses, (std::vector<std::chrono::seconds>{std::chrono::seconds(15), std::chrono::seconds(300),
                                                         std::chrono::seconds(300)}));
    EXPECT_EQ(poster.posted.size(), 1u) << "sent in the first round, nothing left for the second";
}

}  // namespace
}  // namespace velmora

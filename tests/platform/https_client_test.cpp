/*
 * Runs the HTTPS client against a local TLS server that records requests and gives scripted
 * replies. Tests set the reply, send a request with a fresh client and then look at the result,
 * often also at what the server received. They separate two kinds of outcome: a reply with a
 * status, and an error text when no acceptable answer came or strict options refuse it.
 */
#include "platform/https_client.hpp"

#include <gtest/gtest.h>

#include "fixtures/loopback_tls_server.hpp"
#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

using fixtures::LoopbackTlsServer;
using fixtures::ScriptedReply;

class HttpsClientTest : public ::testing::Test {
protected:
    HttpsClientOptions options() const {
        HttpsClientOptions o;
        // The server's certificate comes from a test authority, so the client has to be told to
        // accept it through this file. The timeouts keep a hung connection from blocking the test
        // run.
        o.ca_file = server.ca_file().string();
        o.connect_timeout = std::chrono::seconds(5);
        o.total_timeout = std::chrono::seconds(10);
        return o;
    }
    HttpsRequest get(std::string path = "/x") const {
        HttpsRequest r;
        r.url = server.base_url() + path;
        return r;
    }

    fixtures::TempDir tmp;
    // Declared after tmp because it is built from tmp.path(); members are destroyed in reverse, so
    // the directory outlives the server that uses it.
    LoopbackTlsServer server{tmp.path()};
};

TEST_F(HttpsClientTest, SendsTheMethodHeadersAndBodyAsGiven) {
    server.set_fallback({201, {}, "made"});
    HttpsRequest post = get("/api/feedback.php");
    post.method = "POST";
    post.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    post.body = std::string(4096, 'x');  // large enough that curl would otherwise ask to continue
    const auto reply = HttpsClient(options()).send(post);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(reply->body, "made");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/feedback.php");
    EXPECT_EQ(requests[0].body, post.body);
    std::vector<std::string> names;
    for (const auto& [name, value] : requests[0].headers) names.push_back(name);
    const auto content_type = std::find(names.begin(), names.end(), "Content-Type");
    const auto accept = std::find(names.begin(), names.end(), "Accept");
    ASSERT_NE(content_type, names.end());
    EXPECT_LT(content_type, accept) << "headers go out in the order given";
    EXPECT_EQ(*requests[0].header("Accept"), "application/json") << "the given Accept replaces curl's own";
    EXPECT_EQ(requests[0].header("Expect"), nullptr);
    EXPECT_EQ(requests[0].header("User-Agent"), nullptr) << "no agent unless one is asked for";

    HttpsClientOptions named = options();
    named.user_agent = "Velmora/2.6.1";
    ASSERT_TRUE(HttpsClient(named).send(get()));
    EXPECT_EQ(*server.requests().back().header("User-Agent"), "Velmora/2.6.1");
}

TEST_F(HttpsClientTest, ErrorStatusIsAnAnswerOrAFailureNamingIt) {
    server.set_fallback({503, {}, R"({"error":"busy"})"});
    const auto answered = HttpsClient(options()).send(get());
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(answered->status, 503);
    EXPECT_EQ(answered->body, R"({"error":"busy"})");

    HttpsClientOptions strict = options();
    // The server's reply is the same as before; this option alone turns the 503 from an answer
    // into an error.
    strict.fail_on_error_status = true;
    const auto failed = HttpsClient(strict).send(get());
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("503"), std::string::npos) << failed.error();
}

TEST_F(HttpsClientTest, RedirectsAreAnsweredNotFollowed) {
    // The target is on the same server, so a client that followed it would show up as a second
    // request.
    server.set_fallback({302, {{"Location", server.base_url() + "/elsewhere"}}, ""});
    const auto reply = HttpsClient(options()).send(get());
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpsClientTest, BodyIsHeldToItsLimitOrLeftUnreadOnSuccess) {
    server.set_fallback({200, {}, std::string(2000, 'b')});
    HttpsRequest limited = get();
    // The body is one byte too long. With fail_on_error_status set that is an error, although the
    // status is 200; without it the reply arrives with body_over_limit set and an empty body.
    limited.body_limit = 1999;
    HttpsClientOptions strict = options();
    strict.fail_on_error_status = true;
    const auto refused = HttpsClient(strict).send(limited);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("longer than 1999 bytes"), std::string::npos) << refused.error();

    const auto flagged = HttpsClient(options()).send(limited);
    ASSERT_TRUE(flagged) << flagged.error();
    EXPECT_TRUE(flagged->body_over_limit);
    EXPECT_TRUE(flagged->body.empty());

    // The limit is inclusive: 2000 bytes pass at a limit of 2000.
    limited.body_limit = 2000;
    EXPECT_EQ(HttpsClient(strict).send(limited)->body.size(), 2000u);

    HttpsRequest skipping = get();
    skipping.skip_success_body = true;
    const auto skipped = HttpsClient(options()).send(skipping);
    ASSERT_TRUE(skipped) << skipped.error();
    EXPECT_EQ(skipped->status, 200);
    EXPECT_TRUE(skipped->body.empty());
}

TEST_F(HttpsClientTest, RefusesWhatIsNotVerifiedHttpsOrTakesTooLong) {
    fixtures::TempDir other_dir;
    // Has an authority of its own, while options() names that of the first server. The connection
    // is refused before a request is sent, hence the empty list.
    LoopbackTlsServer foreign(other_dir.path());
    HttpsRequest to_foreign;
    to_foreign.url = foreign.base_url() + "/x";
    const auto untrusted = HttpsClient(options()).send(to_foreign);
    ASSERT_FALSE(untrusted) << "a certificate of another authority is refused";
    EXPECT_TRUE(foreign.requests().empty());

    HttpsRequest plain;
    // Points at a port that does have a listener, so the failure cannot come from a missing
    // server.
    plain.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
    const auto http = HttpsClient(options()).send(plain);
    ASSERT_FALSE(http);
    EXPECT_NE(http.error().find("http"), std::string::npos) << http.error();

    server.set_fallback({200, {}, "late", std::chrono::seconds(30)});
    HttpsClientOptions hasty = options();
    // The reply is due after 30 seconds and the client gives up after 0.3. Connecting is not what
    // is slow, so the total limit must cover the wait for an answer.
    hasty.total_timeout = std::chrono::milliseconds(300);
    const auto silent = HttpsClient(hasty).send(get());
    ASSERT_FALSE(silent);
    EXPECT_NE(silent.error().find("Timeout"), std::string::npos) << silent.error();
}

TEST_F(HttpsClientTest, ConnectionClosedWithoutAnAnswerFails) {
    ScriptedReply hang_up;
    hang_up.close_without_answer = true;
    server.set_fallback(hang_up);
    EXPECT_FALSE(HttpsClient(options()).send(get()));
}

}  // namespace
}  // namespace velmora

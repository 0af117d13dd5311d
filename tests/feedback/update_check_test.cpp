/*
 * Tests the version rules first, then the whole update check against a scripted TLS server on
 * loopback. The fixture gives each test a server of its own and settings that point at it;
 * check_with queues one reply and runs one fetch. Tests compare the returned JSON or error text
 * and read back the requests the server recorded. The running version is 2.6.1, so reply versions
 * are chosen around it.
 */
#include "feedback/update_check.hpp"

#include <gtest/gtest.h>

#include "fixtures/loopback_tls_server.hpp"
#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

using fixtures::LoopbackTlsServer;
using fixtures::ScriptedReply;

// Each part is an unsigned 64-bit number that may carry leading zeros and one plus sign. Outer
// whitespace, the no-break space included, is dropped, as is a run of lower-case v.
// 18446744073709551615 is 2^64 - 1, so one more must be refused and not wrap to 0.
TEST(ParseVersion, ReadsThreeNumbersAfterAnyLeadingV) {
    using Triple = std::array<std::uint64_t, 3>;
    const struct {
        const char* text;
        std::optional<Triple> triple;
    } cases[] = {
        {"2.6.1", Triple{2, 6, 1}},
        {"2.06.1", Triple{2, 6, 1}},
        {"v2.7.0", Triple{2, 7, 0}},
        {"vv2.7.0", Triple{2, 7, 0}},
        {" 2.7.0\u00a0", Triple{2, 7, 0}},
        {"+2.+7.0", Triple{2, 7, 0}},
        {"18446744073709551615.0.0", Triple{18446744073709551615u, 0, 0}},
        {"18446744073709551616.0.0", std::nullopt},
        {"V2.7.0", std::nullopt},
        {"2.7", std::nullopt},
        {"2.7.0.1", std::nullopt},
        {"2.7.0-beta", std::nullopt},
        {"2.7. 0", std::nullopt},
        {"2..0", std::nullopt},
        {"2.++7.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.triple) << c.text;
    // Parts compare as numbers: 10 exceeds 6, while a text comparison would put 2.10.0 before
    // 2.6.1.
    EXPECT_TRUE(is_newer_version("2.10.0", "2.6.1"));
    EXPECT_FALSE(is_newer_version("2.06.1", "2.6.1"));
    EXPECT_FALSE(is_newer_version("2.6.0", "2.6.1"));
}

class UpdateCheckTest : public ::testing::Test {
protected:
    UpdateCheckSettings settings() const {
        UpdateCheckSettings s{server.base_url(), update_http_agent()};
        s.http.ca_file = server.ca_file().string();
        return s;
    }
    std::expected<std::string, std::string> check_with(std::string body, int status = 200) {
        server.script({{status, {{"Content-Type", "application/json"}}, std::move(body)}});
        return fetch_latest_release(settings());
    }

    // Declared before the server, which is built from its path: members are constructed in this
    // order and destroyed in reverse, so the directory outlives the server.
    fixtures::TempDir tmp;
    LoopbackTlsServer server{tmp.path()};
};

TEST_F(UpdateCheckTest, NewerReleaseIsAnsweredInItsMemberOrderAndItsImageAskedFor) {
    const std::string image = server.base_url() + "/downloads/velmora.AppImage";
    const auto answer = check_with(R"({"downloads":{"linux_appimage":")" + image + R"("},"version":"v2.7.0",
        "notes":{"fr":{"url":"https://x/fr","title":"Nouveautés"},"en":{"url":"https://x/en"}},
        "pub_date":"2027-01-15","download_page":{"en":"https://x/dl"},"extra":[1]})");
    ASSERT_TRUE(answer) << answer.error();
    // The answer's order does not follow the reply's: downloads came first and ends last, fr came
    // before en and now follows it. A missing title becomes null, and the unknown member extra is
    // dropped.
    EXPECT_EQ(*answer, R"({"current_version":"2.6.1","update":{"version":"v2.7.0","pub_date":"2027-01-15",)"
                       R"("notes":{"en":{"title":null,"url":"https://x/en"},"fr":{"title":"Nouveautés","url":"https://x/fr"}},)"
                       R"("download_page":{"en":"https://x/dl"},"downloads":{"linux_appimage":")" +
                           image + R"("}}})");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/latest.json");
    EXPECT_EQ(*requests[0].header("Accept"), "application/json");
    EXPECT_EQ(*requests[0].header("User-Agent"), "Velmora/2.6.1");
    EXPECT_EQ(requests[1].method, "HEAD");
    EXPECT_EQ(requests[1].path, "/downloads/velmora.AppImage");
}

TEST_F(UpdateCheckTest, SameOlderOrUnreadableVersionsAnswerNoUpdate) {
    // 2.06.1 reads as 2, 6, 1 and so equals the running version. V2.7.0 and 2.7 cannot be parsed,
    // which counts as no update and not as a failed check.
    for (const char* version : {"2.6.1", "2.06.1", "1.9.9", "V2.7.0", "2.7", "2.7.0-beta", ""}) {
        const auto answer = check_with(std::string(R"({"version":")") + version + R"("})");
        ASSERT_TRUE(answer) << version << ": " << answer.error();
        EXPECT_EQ(*answer, R"({"current_version":"2.6.1","update":null})") << version;
    }
    EXPECT_EQ(server.requests().size(), 7u) << "no HEAD without a Linux image";
}

TEST_F(UpdateCheckTest, MinimalReleaseHoldsEmptyMapsAndANullDate) {
    const auto answer = check_with(R"({"version":"3.0.0","downloads":{"windows":"https://x/w"}})");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, R"({"current_version":"2.6.1","update":{"version":"3.0.0","pub_date":null,"notes":{},)"
                       R"("download_page":{},"downloads":{"windows":"https://x/w"}}})");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateCheckTest, FailingHeadChangesNothing) {
    const auto answer = check_with(R"({"version":"2.6.2","downloads":{"linux_appimage":"http://127.0.0.1:1/x"}})");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_NE(answer->find(R"("version":"2.6.2")"), std::string::npos);
}

TEST_F(UpdateCheckTest, BadRepliesFailTheCheckWithTheirText) {
    // The 404 body is a well-formed newer release, so the status has to decide the outcome, not
    // the body. The last body is 10485761 bytes, one past 10 MiB.
    const struct {
        const char* what;
        int status;
        std::string body;
        const char* text;
    } cases[] = {
        {"no version", 200, R"({"pub_date":null})", "missing field `version`"},
        {"notes without url", 200, R"({"version":"2.7.0","notes":{"en":{"title":"t"}}})", "missing field `url`"},
        {"not json", 200, "<html>", ""},
        {"not found", 404, R"({"version":"9.9.9"})", "404"},
        {"server error", 500, "", "500"},
        {"over 10 MiB", 200, std::string(10u * 1024u * 1024u + 1u, ' '), "longer than"},
    };
    for (const auto& c : cases) {
        const auto answer = check_with(c.body, c.status);
        ASSERT_FALSE(answer) << c.what;
        EXPECT_NE(answer.error().find(c.text), std::string::npos) << c.what << ": " << answer.error();
    }
}

}  // namespace
}  // namespace velmora

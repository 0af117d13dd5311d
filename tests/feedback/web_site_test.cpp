/*
 * Checks how the web site's base address is picked from the build or the environment and how paths
 * are joined to it. The environment belongs to the whole process, so the first test clears the
 * variable again at its end.
 */
#include "feedback/web_site.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "feedback/feedback_outbox.hpp"
#include "feedback/update_check.hpp"

namespace velmora {
namespace {

TEST(WebSite, BaseAddressIsTheBuildsUnlessTheEnvironmentNamesAnother) {
    ::unsetenv("VELMORA_WEB_SITE_URL");
    EXPECT_EQ(web_site_base_url(), built_web_site_base_url());
    EXPECT_TRUE(built_web_site_base_url().starts_with("https://"));

    ::setenv("VELMORA_WEB_SITE_URL", "https://127.0.0.1:8443/", 1);
    // This base ends in a slash, which the joined endpoint must not double, while the update
    // settings keep the base as given.
    EXPECT_EQ(default_feedback_endpoint().url, "https://127.0.0.1:8443/api/feedback.php");
    EXPECT_EQ(default_update_check_settings().base_url, "https://127.0.0.1:8443/");
    ::setenv("VELMORA_WEB_SITE_URL", "", 1);
    EXPECT_EQ(web_site_base_url(), built_web_site_base_url()) << "an empty setting is no setting";
    ::unsetenv("VELMORA_WEB_SITE_URL");
}

TEST(WebSite, PathsJoinTheBaseWithOneSlash) {
    EXPECT_EQ(web_site_url("https://example.org", "/latest.json"), "https://example.org/latest.json");
    EXPECT_EQ(web_site_url("https://example.org//", "/latest.json"), "https://example.org/latest.json");
}

}  // namespace
}  // namespace velmora

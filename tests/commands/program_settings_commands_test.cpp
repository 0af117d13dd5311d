/*
 * Sets two environment variables, asks for the program settings, then unsets them and asks again,
 * so one test covers both the overridden and the built-in values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "feedback/web_site.hpp"
#include "fixtures/command_harness.hpp"

using namespace velmora;
using nlohmann::json;

TEST(ProgramSettings, GivesThePageTheSiteTheSupportAddressAndTheStationHostAsTheProgramIsSet) {
    fixtures::CommandHarness h;
    ::setenv("VELMORA_WEB_SITE_URL", "https://127.0.0.1:8443", 1);
    ::setenv("VELMORA_DEFAULT_STATION_HOST", "10.1.2.3", 1);
    auto set = h.call("get_program_settings");
    ::unsetenv("VELMORA_WEB_SITE_URL");
    ::unsetenv("VELMORA_DEFAULT_STATION_HOST");
    // The variables are unset before this assertion, because a failing ASSERT leaves the test at
    // once and would leave them set for later tests in the process.
    ASSERT_TRUE(set.ok);
    EXPECT_EQ(set.value, (json{{"web_site", "https://127.0.0.1:8443"},
                               {"support_email", std::string(support_email_address())},
                               {"default_station_host", "10.1.2.3"}}));

    // The same harness answers differently now, so the environment is read at call time.
    auto built = h.call("get_program_settings");
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.value["web_site"], std::string(built_web_site_base_url()));
    EXPECT_EQ(built.value["default_station_host"], "192.168.0.111");
}

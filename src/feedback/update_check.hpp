#pragma once

// Whether a newer release exists: the web site's description of the latest release, compared
// with the running version.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/https_client.hpp"

namespace velmora {

struct ReleaseNotes {
    std::optional<std::string> title;
    std::string url;
    bool operator==(const ReleaseNotes&) const = default;
};

struct LatestRelease {
    std::string version;
    std::optional<std::string> pub_date;
    std::map<std::string, ReleaseNotes> notes;  // by language code
    std::map<std::string, std::string> download_page;
    std::map<std::string, std::string> downloads;  // by platform key
    bool operator==(const LatestRelease&) const = default;
};

inline constexpr std::string_view latest_release_path = "/latest.json";
inline constexpr std::string_view linux_download_key = "linux_appimage";

// The release description as the site sends it; unknown members are ignored.
std::expected<LatestRelease, std::string> read_latest_release(std::string_view json_text);

// {"current_version":…,"update":…}: the release (members in the order version, pub_date,
// notes, download_page, downloads) or null.
std::string update_check_result_json(std::string_view current_version, const std::optional<LatestRelease>& update);

// (major, minor, patch) of "2.6.1", " v2.6.1 ", "+2.06.1"...; none for anything else.
std::optional<std::array<std::uint64_t, 3>> parse_version(std::string_view text);

// True when `release` parses and is strictly greater than `current`, which parses too.
bool is_newer_version(std::string_view release, std::string_view current);

// Where and how the check asks. The defaults are the product's site and the update agent's
// timeouts; tests point the base address at a server of their own.
struct UpdateCheckSettings {
    std::string base_url;
    HttpsClientOptions http;
};
UpdateCheckSettings default_update_check_settings();

// The client of the update check: its user agent, 10 s to connect, 20 s per request, a status
// outside 200-299 an error.
HttpsClientOptions update_http_agent();

// The command's answer as JSON text, or the client's or the reader's error text. A Linux image
// listed among the downloads is asked for with HEAD, whatever comes of it.
std::expected<std::string, std::string> fetch_latest_release(const UpdateCheckSettings& settings);

}  // namespace velmora

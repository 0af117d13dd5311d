/*
 * Fetches the description of the latest release, compares its version with the running program's
 * and answers with JSON for the interface. fetch_latest_release drives the rest: a GET,
 * read_latest_release on the body, a HEAD for the Linux image if one is listed, then
 * is_newer_version, whose verdict decides whether update_check_result_json writes the release or
 * null. A failed GET or an unreadable description ends the check with an error text, while a
 * version that does not parse merely means no update.
 */
#include "feedback/update_check.hpp"

#include <charconv>

#include "base/version.hpp"
#include "feedback/web_site.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "platform/unicode_space.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

namespace {

using nlohmann::json;

// A JSON object read member by member into a map keyed by the member names.
template <class Reader>
auto read_text_map(const json& value, Reader&& reader)
    -> ReadResult<std::map<std::string, typename std::invoke_result_t<Reader&, const json&>::value_type>> {
    // The map's value type follows from what `reader` returns, so one function serves both the
    // plain strings and the release notes.
    if (!value.is_object()) return wrong_type(value, "a map");
    std::map<std::string, typename std::invoke_result_t<Reader&, const json&>::value_type> map;
    for (const auto& [name, member] : value.items()) {
        auto item = reader(member);
        // The first member that cannot be read fails the whole map; no partial map is returned.
        if (!item) return std::unexpected(std::move(item.error()));
        map.insert_or_assign(name, std::move(*item));
    }
    return map;
}

ReadResult<ReleaseNotes> read_release_notes(const json& value) {
    using namespace fields;
    // A note may lack its title but not its url, so one entry without a url fails the map it
    // belongs to.
    return read_record(value, RecordShape{"struct ReleaseNotes"}, ReleaseNotes{},
                       optional_defaulted("title", &ReleaseNotes::title), required("url", &ReleaseNotes::url));
}

ReadResult<std::map<std::string, ReleaseNotes>> read_notes_map(const json& value) {
    return read_text_map(value, read_release_notes);
}

ReadResult<std::map<std::string, std::string>> read_string_map(const json& value) {
    return read_text_map(value, read_string);
}

void write_string_map(JsonWriter& w, const std::map<std::string, std::string>& map) {
    w.text_map(map, [](JsonWriter& out, const std::string& text) { out.string(text); });
}

void write_release(JsonWriter& w, const LatestRelease& release) {
    w.begin_object();
    w.key("version");
    w.string(release.version);
    w.key("pub_date");
    w.optional_string(release.pub_date);
    w.key("notes");
    w.text_map(release.notes, [](JsonWriter& out, const ReleaseNotes& notes) {
        out.begin_object();
        out.key("title");
        out.optional_string(notes.title);
        out.key("url");
        out.string(notes.url);
        out.end_object();
    });
    w.key("download_page");
    write_string_map(w, release.download_page);
    w.key("downloads");
    write_string_map(w, release.downloads);
    w.end_object();
}

// One leading "+" is dropped and leading zeros do no harm: "+2" is 2 and "06" is 6. Empty text,
// "++2", "-1" and "1-beta" give none.
std::optional<std::uint64_t> parse_version_part(std::string_view part) {
    if (part.starts_with('+')) part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars reports a number too large for 64 bits as an error, so it gives none instead of
    // wrapping round.
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

std::expected<LatestRelease, std::string> read_latest_release(std::string_view json_text) {
    auto value = parse_json(json_text);
    if (!value) return std::unexpected(value.error().to_string());
    using namespace fields;
    // Only the version is required; a description without notes, pages or downloads still reads,
    // with empty maps.
    return read_record(*value, RecordShape{"struct LatestRelease"}, LatestRelease{},
                       required("version", &LatestRelease::version),
                       optional_defaulted("pub_date", &LatestRelease::pub_date),
                       defaulted("notes", &LatestRelease::notes, read_notes_map),
                       defaulted("download_page", &LatestRelease::download_page, read_string_map),
                       defaulted("downloads", &LatestRelease::downloads, read_string_map));
}

std::string update_check_result_json(std::string_view current_version, const std::optional<LatestRelease>& update) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("current_version");
    w.string(current_version);
    w.key("update");
    if (update) {
        write_release(w, *update);
    } else {
        w.null();
    }
    w.end_object();
    return out;
}

std::optional<std::array<std::uint64_t, 3>> parse_version(std::string_view text) {
    text = trim_unicode_space(text);
    while (text.starts_with('v')) text.remove_prefix(1);
    std::array<std::uint64_t, 3> triple{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.');
        const bool last = i == 2;
        if (last != (dot == std::string_view::npos)) return std::nullopt;
        const auto part = parse_version_part(text.substr(0, dot));
        if (!part) return std::nullopt;
        triple[i] = *part;
        text = last ? std::string_view() : text.substr(dot + 1);
    }
    return triple;
}

bool is_newer_version(std::string_view release, std::string_view current) {
    const auto r = parse_version(release);
    const auto c = parse_version(current);
    // Arrays compare part by part as numbers, so 2.10.0 is newer than 2.9.9, which a text
    // comparison would get wrong. Equal versions, or one that does not parse, give false.
    return r && c && *r > *c;
}

HttpsClientOptions update_http_agent() {
    HttpsClientOptions options;
    options.user_agent = "Velmora/" + std::string(app_version());
    options.connect_timeout = std::chrono::seconds(10);
    options.total_timeout = std::chrono::seconds(20);
    // Turns an error status into a failed request, so an error page is not handed to the JSON
    // reader.
    options.fail_on_error_status = true;
    return options;
}

UpdateCheckSettings default_update_check_settings() {
    return {web_site_base_url(), update_http_agent()};
}

std::expected<std::string, std::string> fetch_latest_release(const UpdateCheckSettings& settings) {
    HttpsRequest get;
    get.url = web_site_url(settings.base_url, latest_release_path);
    get.headers = {{"Accept", "application/json"}};
    auto reply = HttpsClient(settings.http).send(get);
    if (!reply) return std::unexpected(reply.error());
    auto release = read_latest_release(reply->body);
    if (!release) return std::unexpected(release.error());

    // Asked for whether or not the release is newer, and the result is dropped, so a failure here
    // does not change the answer. The answer does wait for it, for up to the client's total
    // timeout. The lookup has to come before the release is moved from below.
    if (const auto image = release->downloads.find(std::string(linux_download_key)); image != release->downloads.end()) {
        HttpsRequest head;
        head.method = "HEAD";
        head.url = image->second;
        (void)HttpsClient(settings.http).send(head);
    }

    std::optional<LatestRelease> update;
    if (is_newer_version(release->version, app_version())) update = std::move(*release);
    return update_check_result_json(app_version(), update);
}

}  // namespace velmora

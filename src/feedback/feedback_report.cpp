/*
 * Turns what the user entered into a complete report, and converts reports to and from JSON.
 * build_feedback_report copies what it needs from the project under its lock, then adds the
 * compressed log and document, the screenshot, an id and a time with the lock released.
 * feedback_report_json writes the record and read_feedback_report reads it back; both spell out
 * the member names, so a name changed in one has to change in the other. gzip_base64 makes the
 * attachments, and gunzip undoes its compression once the base64 has been decoded.
 */
#include "feedback/feedback_report.hpp"

#include <sys/random.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "base/version.hpp"
#include "platform/base64.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "platform/unicode_space.hpp"

namespace velmora {

namespace {

using nlohmann::json;

constexpr std::string_view screenshot_prefix = "data:image/png;base64,";

ReadResult<FeedbackKind> read_feedback_kind(const json& value) {
    return read_unit_enum<FeedbackKind>(value, feedback_kind_names);
}

// The enumerator's value is the index into feedback_kind_names, so the two must keep the same
// order: Suggestion is 1 and gives "suggestion".
std::string_view kind_name(FeedbackKind kind) {
    return feedback_kind_names[static_cast<std::size_t>(kind)];
}

std::string trimmed(std::string_view text) {
    return std::string(trim_unicode_space(text));
}

// Makes empty text an absent value, so a blank project name or a screenshot without data is
// written as null, not as an empty string.
std::optional<std::string> nonempty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The parameters as "name=value" texts in ascending byte order of the whole text.
std::string sorted_parameters(const LogParams& params) {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const auto& [name, value] : params) texts.push_back(name + "=" + value);
    // Sorting the whole texts differs from sorting by name: "a-b=2" comes before "a=1", because
    // '-' is a lower byte than '='.
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const auto& text : texts) {
        // Each text holds at least its "=", so `joined` is empty only before the first one.
        if (!joined.empty()) joined += ", ";
        joined += text;
    }
    return joined;
}

// A ready message wins over the key. Otherwise key "k" with the parameters b=2 and a=1 gives "k
// (a=1, b=2)", and without parameters just "k".
std::string entry_text(const LogEntry& entry) {
    if (entry.message) return *entry.message;
    if (entry.params.empty()) return entry.key;
    return entry.key + " (" + sorted_parameters(entry.params) + ")";
}

std::array<std::uint8_t, 8> system_random_bytes() {
    std::array<std::uint8_t, 8> bytes{};
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so each turn continues at `filled`; an
    // interrupted call is tried again. After another error the remaining bytes stay zero.
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;  // no system generator left: the time part of the id still tells reports apart
        }
    }
    return bytes;
}

// Keeps only the base64 text after the prefix, without decoding or checking it. The prefix may
// stand anywhere in the text; another image type, or nothing after the prefix, gives no
// screenshot.
std::optional<std::string> screenshot_base64(const std::optional<std::string>& data_url) {
    if (!data_url) return std::nullopt;
    const std::string_view text = trim_unicode_space(*data_url);
    const std::size_t at = text.find(screenshot_prefix);
    if (at == std::string_view::npos) return std::nullopt;
    return nonempty(std::string(text.substr(at + screenshot_prefix.size())));
}

}  // namespace

ReadResult<FeedbackInput> read_feedback_input(const json& value) {
    using namespace fields;
    return read_record(value, RecordShape{"struct FeedbackInput"}, FeedbackInput{},
                       required("kind", &FeedbackInput::kind, read_feedback_kind),
                       required("name", &FeedbackInput::name),
                       required("email", &FeedbackInput::email),
                       required("message", &FeedbackInput::message),
                       required("include_project", &FeedbackInput::include_project),
                       required("include_logs", &FeedbackInput::include_logs),
                       optional_defaulted("screenshot_png", &FeedbackInput::screenshot_png),
                       defaulted("lang", &FeedbackInput::lang));
}

std::string feedback_report_json(const FeedbackReport& r) {
    std::string out;
    JsonWriter w(out);
    struct TextMember {
        MemberName name;
        const std::string* text;
    };
    struct OptionalTextMember {
        MemberName name;
        const std::optional<std::string>* text;
    };
    w.begin_object();
    // The tables hold pointers to the report's strings, so large attachments are not copied.
    // Members come out in the order of these calls, which is why kind is written between two
    // loops.
    for (const auto& [name, text] : {TextMember{"id", &r.id}, TextMember{"created_at", &r.created_at}}) {
        w.key(name);
        w.string(*text);
    }
    w.key("kind");
    w.string(kind_name(r.kind));
    for (const auto& [name, text] : {TextMember{"name", &r.name}, TextMember{"email", &r.email},
                                     TextMember{"message", &r.message}, TextMember{"lang", &r.lang},
                                     TextMember{"app_version", &r.app_version}, TextMember{"os", &r.os},
                                     TextMember{"arch", &r.arch}}) {
        w.key(name);
        w.string(*text);
    }
    for (const auto& [name, text] :
         {OptionalTextMember{"project_name", &r.project_name}, OptionalTextMember{"project_gz", &r.project_gz},
          OptionalTextMember{"logs_gz", &r.logs_gz}, OptionalTextMember{"screenshot_png", &r.screenshot_png}}) {
        w.key(name);
        w.optional_string(*text);
    }
    w.end_object();
    return out;
}

std::expected<FeedbackReport, std::string> read_feedback_report(std::string_view json_text) {
    auto value = parse_json(json_text);
    if (!value) return std::unexpected(value.error().to_string());
    using namespace fields;
    using R = FeedbackReport;
    return read_record(*value, RecordShape{"struct FeedbackReport"}, FeedbackReport{},
                       required("id", &R::id), required("created_at", &R::created_at),
                       required("kind", &R::kind, read_feedback_kind), required("name", &R::name),
                       required("email", &R::email), required("message", &R::message), required("lang", &R::lang),
                       required("app_version", &R::app_version), required("os", &R::os), required("arch", &R::arch),
                       optional_defaulted("project_name", &R::project_name),
                       optional_defaulted("project_gz", &R::project_gz), optional_defaulted("logs_gz", &R::logs_gz),
                       optional_defaulted("screenshot_png", &R::screenshot_png));
}

std::string feedback_log_text(std::span<const LogEntry> entries) {
    std::string text;
    for (const LogEntry& entry : entries) {
        text += fmt::format("{} [{}] [{}] {}\n", entry.timestamp, severity_name(entry.severity), entry.source,
                            entry_text(entry));
    }
    return text;
}

std::string gzip_base64(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits + 16: a gzip wrapper instead of zlib's own.
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    header.os = 255;  // "unknown", whatever system wrote it
    deflateSetHeader(&stream, &header);
    // The bound is taken after the header is set because it counts the header's size too. With
    // room for the whole result, a single deflate call with Z_FINISH can complete the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; total_out is the length really written, and without
    // this cut the base64 would carry trailing zero bytes.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return base64_encode(out);
}

std::optional<std::string> gunzip(std::span<const std::uint8_t> gzip) {
    z_stream stream{};
    // 15 + 16 accepts the gzip wrapper only, so a bare zlib stream ends in an error and gives
    // none.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(gzip.data());
    stream.avail_in = static_cast<uInt>(gzip.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Appended before the status is looked at, because the call that reports the end of the
        // stream may also deliver the last bytes.
        out.append(buffer, sizeof buffer - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream ends early
    }
    inflateEnd(&stream);
    // Only a stream that reached its end, with its checksum verified, counts. Truncated, empty or
    // damaged input gives none, and the part already decompressed is dropped.
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

LocalMoment local_clock_now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    LocalMoment moment;
    ::localtime_r(&now.tv_sec, &moment.fields);
    moment.nanoseconds = now.tv_nsec;
    // The offset in force at that moment, summer time included, in seconds east of UTC; it is
    // negative to the west.
    moment.utc_offset_seconds = moment.fields.tm_gmtoff;
    return moment;
}

std::string rfc3339_text(const LocalMoment& m) {
    const std::tm& t = m.fields;
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                   t.tm_hour, t.tm_min, t.tm_sec);
    // The shortest of the three widths that loses nothing: 418000000 gives ".418", 418522000 gives
    // ".418522" and 418522907 gives all nine digits. The zero padding matters, as 5000000 must
    // become ".005".
    if (m.nanoseconds != 0) {
        if (m.nanoseconds % 1'000'000 == 0) {
            text += fmt::format(".{:03}", m.nanoseconds / 1'000'000);
        } else if (m.nanoseconds % 1'000 == 0) {
            text += fmt::format(".{:06}", m.nanoseconds / 1'000);
        } else {
            text += fmt::format(".{:09}", m.nanoseconds);
        }
    }
    // The sign is taken off first, since dividing a negative offset would put a minus in both
    // hours and minutes. For example -12600 s is 210 minutes and is written "-03:30".
    const long offset_minutes = (m.utc_offset_seconds < 0 ? -m.utc_offset_seconds : m.utc_offset_seconds) / 60;
    text += fmt::format("{}{:02}:{:02}", m.utc_offset_seconds < 0 ? '-' : '+', offset_minutes / 60, offset_minutes % 60);
    return text;
}

// Fixed widths make ids compare as text in the order of their local clock times, to the second;
// within one second the random digits decide. Each byte takes two digits, so 0x0a is "0a" and the
// random part is always 16 long.
std::string feedback_report_id(const LocalMoment& m, std::span<const std::uint8_t, 8> random) {
    const std::tm& t = m.fields;
    std::string id = fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}-", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                 t.tm_hour, t.tm_min, t.tm_sec);
    for (const std::uint8_t byte : random) id += fmt::format("{:02x}", byte);
    return id;
}

std::expected<FeedbackReport, std::string> build_feedback_report(SharedProject& shared, const FeedbackInput& input,
                                                                 const FeedbackSources& sources) {
    FeedbackReport report;
    std::optional<std::string> document;
    {
        // The document is written to a string of its own here, so that the slow compression
        // further down does not hold up other users of the project. Returning on a writer error
        // also releases the lock.
        std::lock_guard lock(shared.mutex);
        report.project_name = nonempty(trimmed(shared.project.metadata.name));
        if (input.include_project) {
            std::string written;
            if (auto ok = shared.project.write_pretty_json(written); !ok) return std::unexpected(ok.error());
            document = std::move(written);
        }
    }
    if (input.include_logs) report.logs_gz = gzip_base64(feedback_log_text(log_history_snapshot()));
    report.screenshot_png = screenshot_base64(input.screenshot_png);
    // An empty `random` source means the system generator; `clock` has no such fallback here and
    // must be callable.
    const auto random = sources.random ? sources.random() : system_random_bytes();
    report.id = feedback_report_id(sources.clock(), random);
    report.created_at = rfc3339_text(sources.clock());
    report.kind = input.kind;
    report.name = trimmed(input.name);
    report.email = trimmed(input.email);
    report.message = trimmed(input.message);
    // Unlike the three texts above, the language is taken as it came; only an empty one becomes
    // "en".
    report.lang = input.lang.empty() ? "en" : input.lang;
    report.app_version = std::string(app_version());
    report.os = "linux";
    report.arch = "x86_64";
    // Absent when the user did not include the project, so project_gz stays null in the JSON.
    if (document) report.project_gz = gzip_base64(*document);
    return report;
}

}  // namespace velmora

#pragma once

// A problem report or a suggestion as one self-contained JSON record: the user's words, an id
// and a time, the program and system, and the project, log and capture as attachments. The same
// record is posted, queued in the outbox and put into an export archive.

#include <array>
#include <cstdint>
#include <ctime>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/logger.hpp"
#include "model/project.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

enum class FeedbackKind : std::uint8_t { Bug, Suggestion };

inline constexpr std::array<std::string_view, 2> feedback_kind_names{"bug", "suggestion"};

// What the feedback dialog sends.
struct FeedbackInput {
    FeedbackKind kind = FeedbackKind::Bug;
    std::string name;
    std::string email;
    std::string message;
    bool include_project = false;
    bool include_logs = false;
    std::optional<std::string> screenshot_png;  // a PNG data URL
    std::string lang;
};

ReadResult<FeedbackInput> read_feedback_input(const nlohmann::json& value);

struct FeedbackReport {
    std::string id;
    std::string created_at;
    FeedbackKind kind = FeedbackKind::Bug;
    std::string name;
    std::string email;
    std::string message;
    std::string lang;
    std::string app_version;
    std::string os;
    std::string arch;
    std::optional<std::string> project_name;
    std::optional<std::string> project_gz;
    std::optional<std::string> logs_gz;
    std::optional<std::string> screenshot_png;
    bool operator==(const FeedbackReport&) const = default;
};

// The fourteen members in their order, compact, absent ones as null.
std::string feedback_report_json(const FeedbackReport& report);
// A queued report: the first ten members required, the attachments optional, unknown members
// ignored, nothing but white space after the object.
std::expected<FeedbackReport, std::string> read_feedback_report(std::string_view json_text);

// One line per entry, oldest first: "HH:MM:SS.mmm [Severity] [Source] text".
std::string feedback_log_text(std::span<const LogEntry> entries);

// One gzip member (level 6, no name, time 0, system byte 255), then base64 with padding.
std::string gzip_base64(std::string_view bytes);
// The bytes of a gzip stream, or none when it does not decompress.
std::optional<std::string> gunzip(std::span<const std::uint8_t> gzip);

// A moment of the local clock: its calendar fields, the nanoseconds and the offset from UTC.
struct LocalMoment {
    std::tm fields{};
    long nanoseconds = 0;
    long utc_offset_seconds = 0;
};
LocalMoment local_clock_now();

// 2026-12-27T20:06:33.418522907+01:00: the fraction only when not zero, in 3, 6 or 9 digits.
std::string rfc3339_text(const LocalMoment& moment);
// "%Y%m%d-%H%M%S", "-", 16 lower-case hexadecimal digits of the bytes, first byte first.
std::string feedback_report_id(const LocalMoment& moment, std::span<const std::uint8_t, 8> random);

// Where a report gets its time and randomness; the defaults are the local clock and the
// operating system's generator.
struct FeedbackSources {
    std::function<LocalMoment()> clock = local_clock_now;
    std::function<std::array<std::uint8_t, 8>()> random;
};

// Builds the report; the project lock is held only while its name and document are read. The
// only failure is the project writer's.
std::expected<FeedbackReport, std::string> build_feedback_report(SharedProject& project, const FeedbackInput& input,
                                                                 const FeedbackSources& sources = {});

}  // namespace velmora

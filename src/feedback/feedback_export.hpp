#pragma once

// A feedback report saved as a zip archive to be sent by hand: a summary for a human reader,
// the report's JSON as it would be posted, and the attachments as ordinary files.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "feedback/feedback_report.hpp"

namespace velmora {

// Letters, digits (any script) and "-" kept, anything else "_"; "_" trimmed from both ends;
// 60 characters at most; "project" when nothing is left.
std::string sanitize_file_name(std::string_view name);

// The summary "report.txt", every line ended by a line feed.
std::string feedback_summary_text(const FeedbackReport& report, std::string_view support_email);

// The archive's bytes: report.txt, report.json, then the attachments that decode.
std::expected<std::string, std::string> feedback_archive_bytes(const FeedbackReport& report,
                                                                std::string_view support_email);

// Builds a report and writes its archive at `path`. The archive goes through a temporary file
// beside it, so a failed export leaves an earlier file at `path` as it was.
std::expected<void, std::string> export_feedback_archive(SharedProject& project, const FeedbackInput& input,
                                                         const std::filesystem::path& path,
                                                         const FeedbackSources& sources = {});

}  // namespace velmora

/*
 * Packs a feedback report into a zip built in memory and saves it in one write. Export builds the
 * report, the archive function collects named entries and feeds them to a libzip wrapper, and the
 * finished bytes go to disk only when every earlier step has succeeded. Errors travel up as texts,
 * but an attachment that is absent or does not decode is merely left out.
 */
#include "feedback/feedback_export.hpp"

#include <unicode/uchar.h>
#include <zip.h>

#include <ctime>
#include <deque>
#include <memory>

#include <fmt/format.h>

#include "feedback/web_site.hpp"
#include "platform/atomic_file.hpp"
#include "platform/base64.hpp"
#include "platform/utf8.hpp"

namespace velmora {

namespace {

constexpr std::size_t file_name_limit = 60;

// Goes by Unicode properties, so "é", "Ⅳ" and "²" are kept as well as ASCII letters and digits.
// Dots, slashes and spaces are not, so a project name cannot add a path separator or an extension
// to the entry name.
bool kept_in_file_name(char32_t c) {
    if (c == U'-') return true;
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(code);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// 1 January 1980 00:00 local time, the earliest time a zip entry can hold: libzip stores an
// entry's time in local time.
std::time_t zip_epoch() {
    std::tm t{};
    // Years count from 1900 and months from 0; -1 below lets mktime work out daylight saving time
    // itself.
    t.tm_year = 80;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Absent, badly encoded and failing to unpack all give an empty result, so the caller has one case
// to skip. `compressed` is true for the gzipped project and log, false for the screenshot, whose
// decoded bytes are used as they are.
std::optional<std::string> decoded_attachment(const std::optional<std::string>& base64, bool compressed) {
    if (!base64) return std::nullopt;
    auto bytes = base64_decode(*base64);
    if (!bytes) return std::nullopt;
    if (compressed) return gunzip(*bytes);
    return std::string(bytes->begin(), bytes->end());
}

std::string libzip_error_text(zip_error_t* error) {
    return zip_error_strerror(error);
}

// A zip archive built in memory; entries keep their bytes alive until the archive is closed.
class MemoryZip {
public:
    // A constructor that fails leaves archive_ null and the reason in error_; add and finish check
    // for that first and return it.
    MemoryZip() {
        zip_error_init(&error_);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error_);
        if (source_ == nullptr) return;
        // The archive takes over one reference to the source and drops it on closing. This second
        // one keeps the buffer alive so that finish can read the result, and the destructor
        // releases it.
        zip_source_keep(source_);
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error_);
    }
    ~MemoryZip() {
        // Runs only for an archive that was never closed successfully, such as after a failed add;
        // its entries are dropped unwritten.
        if (archive_ != nullptr) zip_discard(archive_);
        if (source_ != nullptr) zip_source_free(source_);
        zip_error_fini(&error_);
    }
    // Two copies would release the same libzip handles twice.
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    std::expected<void, std::string> add(const std::string& name, std::string content) {
        if (archive_ == nullptr) return std::unexpected(libzip_error_text(&error_));
        // libzip is given a pointer, not a copy, and reads the bytes only when the archive is
        // closed. A deque never moves its elements when it grows at the end, so earlier pointers
        // stay valid; a vector could relocate short strings along with their characters.
        const std::string& kept = contents_.emplace_back(std::move(content));
        zip_source_t* entry = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
        if (entry == nullptr) return std::unexpected(std::string(zip_strerror(archive_)));
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), entry, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // Once added, the entry source belongs to the archive; only after a failed add is it
            // still ours to free.
            zip_source_free(entry);
            return std::unexpected(std::string(zip_strerror(archive_)));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(archive_, at, zip_epoch(), 0) != 0) {
            return std::unexpected(std::string(zip_strerror(archive_)));
        }
        return {};
    }

    // Writes the central directory and answers the archive's bytes.
    std::expected<std::string, std::string> finish() {
        if (archive_ == nullptr) return std::unexpected(libzip_error_text(&error_));
        if (zip_close(archive_) != 0) return std::unexpected(std::string(zip_strerror(archive_)));
        // A successful zip_close has freed the archive, so the pointer is cleared to keep the
        // destructor from discarding it. After a failed close it stays set and is discarded there.
        archive_ = nullptr;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(source_, &stat) != 0 || zip_source_open(source_) != 0) {
            return std::unexpected(libzip_error_text(zip_source_error(source_)));
        }
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        const zip_int64_t read = zip_source_read(source_, bytes.data(), bytes.size());
        zip_source_close(source_);
        // A short read counts as a failure, so a truncated archive is not returned.
        if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) {
            return std::unexpected(libzip_error_text(zip_source_error(source_)));
        }
        return bytes;
    }

private:
    zip_error_t error_;
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::deque<std::string> contents_;
};

}  // namespace

// "Gare du Nord (v2)" first becomes "Gare_du_Nord__v2_" and, trimmed, "Gare_du_Nord__v2". The work
// is done on code points and turned back into UTF-8 at the end, so the length limit counts
// characters and cannot cut one in half.
std::string sanitize_file_name(std::string_view name) {
    std::u32string kept;
    for (const char32_t c : utf8_code_points(name)) kept.push_back(kept_in_file_name(c) ? c : U'_');
    const std::size_t first = kept.find_first_not_of(U'_');
    if (first == std::u32string::npos) return "project";
    kept = kept.substr(first, kept.find_last_not_of(U'_') - first + 1);
    std::string out;
    for (std::size_t i = 0; i < kept.size() && i < file_name_limit; ++i) append_utf8(out, kept[i]);
    return out;
}

std::string feedback_summary_text(const FeedbackReport& r, std::string_view support_email) {
    std::string text;
    text += fmt::format("Velmora - {}\n", r.kind == FeedbackKind::Bug ? "Bug" : "Suggestion");
    text += fmt::format("Send this file to {0}. / Envoyez ce fichier à {0}.\n", support_email);
    text += "\n";
    text += fmt::format("Report: {}\n", r.id);
    text += fmt::format("Date: {}\n", r.created_at);
    text += fmt::format("Name: {}\n", r.name);
    text += fmt::format("Email: {}\n", r.email);
    text += fmt::format("Project: {}\n", r.project_name ? *r.project_name : std::string("-"));
    text += fmt::format("Version: {}\n", r.app_version);
    text += fmt::format("System: {} {}\n", r.os, r.arch);
    text += "\n";
    text += r.message;
    text += "\n";
    return text;
}

std::expected<std::string, std::string> feedback_archive_bytes(const FeedbackReport& report,
                                                                std::string_view support_email) {
    MemoryZip zip;
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("report.txt", feedback_summary_text(report, support_email));
    entries.emplace_back("report.json", feedback_report_json(report));
    if (auto project = decoded_attachment(report.project_gz, true)) {
        // A report without a project name passes "" and so gets "project.vlm".
        entries.emplace_back(sanitize_file_name(report.project_name.value_or("")) + ".vlm", std::move(*project));
    }
    if (auto log = decoded_attachment(report.logs_gz, true)) entries.emplace_back("console.log", std::move(*log));
    if (auto png = decoded_attachment(report.screenshot_png, false)) {
        entries.emplace_back("screenshot.png", std::move(*png));
    }
    for (auto& [name, content] : entries) {
        // The first entry that cannot be added ends the whole export with its error.
        if (auto added = zip.add(name, std::move(content)); !added) return std::unexpected(added.error());
    }
    return zip.finish();
}

std::expected<void, std::string> export_feedback_archive(SharedProject& project, const FeedbackInput& input,
                                                         const std::filesystem::path& path,
                                                         const FeedbackSources& sources) {
    auto report = build_feedback_report(project, input, sources);
    if (!report) return std::unexpected(report.error());
    auto bytes = feedback_archive_bytes(*report, support_email_address());
    if (!bytes) return std::unexpected(bytes.error());
    return write_file_atomically(path, *bytes);
}

}  // namespace velmora

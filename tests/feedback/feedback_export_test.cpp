/*
 * Exports feedback reports to zip files on disk and reads them back with libzip to check entry
 * names, order, contents, compression and timestamps. Each fixture test has its own temporary
 * directory and a new shared project, whose name and document feed the archive. The remaining
 * tests cover file name cleaning, attachments that cannot be decoded, and write errors, including
 * that a failed export leaves the previous file untouched.
 */
#include "feedback/feedback_export.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

#include "feedback/web_site.hpp"
#include "fixtures/file_size_limit.hpp"
#include "fixtures/temp_dir.hpp"
#include "platform/base64.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct ArchiveEntry {
    std::string name;
    std::string content;
    zip_uint16_t method = 0;
    std::time_t mtime = 0;
};

// Every entry of the archive at `path`, in order, read back with libzip.
std::vector<ArchiveEntry> read_archive(const fs::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << path;
    // EXPECT_NE records the failure but does not stop the function, so the null handle has to be
    // caught here before libzip uses it.
    if (archive == nullptr) return {};
    std::vector<ArchiveEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // The content is sized to the uncompressed length up front because zip_fread fills an
        // existing buffer and does not grow it.
        ArchiveEntry entry{stat.name, std::string(stat.size, '\0'), stat.comp_method, stat.mtime};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, entry.content.data(), entry.content.size());
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    // Closes the archive without writing anything back, which suits a read-only check.
    zip_discard(archive);
    return entries;
}

std::vector<std::string> names_of(const std::vector<ArchiveEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

FeedbackInput input(bool project, bool logs, std::optional<std::string> screenshot = std::nullopt) {
    FeedbackInput in;
    in.kind = FeedbackKind::Suggestion;
    in.name = "Ana";
    in.email = "ana@example.org";
    in.message = "Line one\nLine two";
    in.include_project = project;
    in.include_logs = logs;
    in.screenshot_png = std::move(screenshot);
    return in;
}

class FeedbackExportTest : public ::testing::Test {
protected:
    // The project is shared through its handle, so the name is changed under the mutex. The lock
    // is released on return, before the test calls the exporter.
    void name_project(std::string name) {
        std::lock_guard lock(project->mutex);
        project->project.metadata.name = std::move(name);
    }

    fixtures::TempDir tmp;
    ProjectHandle project = make_shared_project(Project::make_new());
};

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// Characters other than letters, digits and hyphens become underscores, underscores at both ends
// are dropped, and an empty result becomes "project". "Gare de l'Est (2024)" first gives
// "Gare_de_l_Est__2024_" and then loses the last underscore. The limit is 60 characters, not
// bytes, and applies after the leading underscore is gone: the final case keeps 59 "é" plus "x",
// where cutting first would have lost the "x".
TEST(SanitizeFileName, KeepsLettersDigitsAndHyphensOfAnyScript) {
    const struct {
        std::string name;
        std::string sanitized;
    } cases[] = {
        {"Gare de l'Est (2024)", "Gare_de_l_Est__2024"},
        {"Bahnhof Süd-West", "Bahnhof_Süd-West"},
        {"駅 ٣", "駅_٣"},
        {"___", "project"},
        {"?!.", "project"},
        {"", "project"},
        {std::string(80, 'a'), std::string(60, 'a')},
        {"_" + repeated("é", 59) + "xyz", repeated("é", 59) + "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.name), c.sanitized) << c.name;
}

TEST_F(FeedbackExportTest, BareReportHoldsOnlyTheSummaryAndTheJson) {
    name_project("Gare");
    const fs::path path = tmp / "feedback.zip";
    ASSERT_TRUE(export_feedback_archive(*project, input(false, false), path));
    const auto entries = read_archive(path);
    ASSERT_EQ(names_of(entries), (std::vector<std::string>{"report.txt", "report.json"}));

    const auto report = read_feedback_report(entries[1].content);
    ASSERT_TRUE(report) << report.error();
    // Reading the entry and writing it again must give identical text, so the archived JSON is
    // exactly what the report serializer produces.
    EXPECT_EQ(feedback_report_json(*report), entries[1].content);
    // The id and date change with each run, so the expected summary takes them from the report
    // parsed above instead of fixed text.
    const std::string& summary = entries[0].content;
    const std::string email(support_email_address());
    EXPECT_EQ(summary, "Velmora - Suggestion\n"
                       "Send this file to " + email + ". / Envoyez ce fichier à " + email + ".\n"
                       "\n"
                       "Report: " + report->id + "\n"
                       "Date: " + report->created_at + "\n"
                       "Name: Ana\n"
                       "Email: ana@example.org\n"
                       "Project: Gare\n"
                       "Version: 2.6.1\n"
                       "System: linux x86_64\n"
                       "\n"
                       "Line one\nLine two\n");
    // tm_year counts from 1900 and tm_mon stays 0, so this is local midnight on 1 January 1980,
    // the earliest date a zip entry's DOS time can hold. A tm_isdst of -1 lets mktime work out
    // daylight saving. Entry times therefore do not depend on when the export ran.
    std::tm epoch{};
    epoch.tm_year = 80;
    epoch.tm_mday = 1;
    epoch.tm_isdst = -1;
    for (const auto& e : entries) {
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
        EXPECT_EQ(e.mtime, std::mktime(&epoch)) << e.name;
    }
}

TEST_F(FeedbackExportTest, AttachmentsBecomeFilesAndAnOldArchiveIsReplaced) {
    name_project("Gare de l'Est (2024)");
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    const std::vector<std::uint8_t> png_bytes(png.begin(), png.end());
    const fs::path path = tmp / "feedback.zip";
    // The old file is not a zip at all, so the export can succeed only by replacing it, not by
    // opening and extending it.
    fixtures::write_text_file(path, "an older archive");
    ASSERT_TRUE(export_feedback_archive(*project, input(true, true, "data:image/png;base64," + base64_encode(png_bytes)),
                                        path));
    const auto entries = read_archive(path);
    ASSERT_EQ(names_of(entries), (std::vector<std::string>{"report.txt", "report.json", "Gare_de_l_Est__2024.vlm",
                                                           "console.log", "screenshot.png"}));
    std::string document;
    {
        std::lock_guard lock(project->mutex);
        ASSERT_TRUE(project->project.write_pretty_json(document));
    }
    EXPECT_EQ(entries[2].content, document);
    EXPECT_EQ(entries[3].content, feedback_log_text(log_history_snapshot()));
    EXPECT_EQ(entries[4].content, png);
}

TEST_F(FeedbackExportTest, ProjectWithoutANameAndAttachmentsThatDoNotDecode) {
    name_project(" ");
    // A valid report is built first and then given bad attachments, so the two failures stay
    // separate: the log passes base64 decoding but fails to decompress, while the screenshot
    // already fails at base64. Each one is left out of the archive without making the whole export
    // fail.
    FeedbackReport report = *build_feedback_report(*project, input(true, false));
    report.logs_gz = base64_encode(std::vector<std::uint8_t>{1, 2, 3});  // base64, but not gzip
    report.screenshot_png = "not base64!";
    const auto bytes = feedback_archive_bytes(report, "support@example.org");
    ASSERT_TRUE(bytes) << bytes.error();
    const fs::path path = tmp / "manual.zip";
    fixtures::write_text_file(path, *bytes);
    // The blank project name falls back to "project" for the file, while the summary shows "-" in
    // its place.
    EXPECT_EQ(names_of(read_archive(path)), (std::vector<std::string>{"report.txt", "report.json", "project.vlm"}));
    EXPECT_NE(read_archive(path)[0].content.find("\nProject: -\n"), std::string::npos);
}

TEST_F(FeedbackExportTest, PathThatCannotBeWrittenAnswersTheSystemsText) {
    // A regular file standing where a directory is needed gives a different system error from a
    // directory that does not exist, and both texts must reach the caller.
    fixtures::write_text_file(tmp / "file", "");
    const auto refused = export_feedback_archive(*project, input(false, false), tmp / "file" / "feedback.zip");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("Not a directory"), std::string::npos) << refused.error();
    const auto missing = export_feedback_archive(*project, input(false, false), tmp / "missing" / "feedback.zip");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();
}

TEST_F(FeedbackExportTest, FailedExportKeepsTheEarlierArchive) {
    const fs::path path = tmp / "feedback.zip";
    fixtures::write_text_file(path, "an older archive");
    // Declared outside the block so that the result outlives the size limit, which must not be in
    // force for the checks that follow.
    std::expected<void, std::string> refused;
    {
        fixtures::FileSizeLimit limit(64);  // the archive cannot be written
        refused = export_feedback_archive(*project, input(false, false), path);
    }
    ASSERT_FALSE(refused);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // It also shows that the message names the requested path rather than some temporary file.
    EXPECT_EQ(refused.error().rfind("cannot write " + path.string() + ": File too large", 0), 0u)
        << "the error names the file the user chose: " << refused.error();
    EXPECT_EQ(fixtures::read_text_file(path), "an older archive");
}

}  // namespace
}  // namespace velmora

/*
 * Checks how a feedback report is built from user input and a project, written as JSON, and read
 * back. The clock and the random bytes are injected through FeedbackSources, which makes ids,
 * dates and the whole JSON text predictable; one test uses the real sources. Separate tests cover
 * the parts the report relies on: gzip with base64, log formatting, time formatting, and the two
 * readers with their error texts.
 */
#include "feedback/feedback_report.hpp"

#include <gtest/gtest.h>

#include "platform/base64.hpp"
#include "platform/json_reader.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// 2026-12-27 20:06:33 at +01:00 with the given nanoseconds.
LocalMoment moment(long nanoseconds = 0, long offset = 3600) {
    LocalMoment m;
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
    m.fields.tm_year = 126;
    m.fields.tm_mon = 11;
    m.fields.tm_mday = 27;
    m.fields.tm_hour = 20;
    m.fields.tm_min = 6;
    m.fields.tm_sec = 33;
    m.nanoseconds = nanoseconds;
    m.utc_offset_seconds = offset;
    return m;
}

// The clock supplies the date part and the .418 fraction, and the eight bytes become the
// hexadecimal end of the id, 0123456789abcdef.
FeedbackSources fixed_sources() {
    return {[] { return moment(418'000'000); },
            [] { return std::array<std::uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}; }};
}

// Goes through the real reader, so overrides must be valid input. The default texts carry
// surrounding blanks and a newline on purpose, so any report built from them also exercises
// trimming. Overrides replace whole top-level members.
FeedbackInput input(json overrides = json::object()) {
    json value = {{"kind", "bug"},        {"name", " Ana "},           {"email", "ana@example.org\n"},
                  {"message", " Hello "}, {"include_project", false}, {"include_logs", false}};
    value.update(overrides);
    auto read = read_feedback_input(value);
    EXPECT_TRUE(read) << read.error();
    // EXPECT_TRUE does not stop the function, so a failed read returns an empty input instead of
    // accessing a missing value.
    return read.value_or(FeedbackInput{});
}

std::string inflate_base64(const std::string& text) {
    auto bytes = base64_decode(text);
    EXPECT_TRUE(bytes);
    auto inflated = gunzip(*bytes);
    EXPECT_TRUE(inflated);
    return inflated.value_or("<not gzip>");
}

LogEntry entry(std::string key, LogParams params, std::optional<std::string> message = std::nullopt) {
    LogEntry e;
    e.timestamp = "20:06:33.125";
    e.severity = Severity::Info;
    e.key = std::move(key);
    e.params = std::move(params);
    e.message = std::move(message);
    e.source = "Feedback";
    return e;
}

class FeedbackReportTest : public ::testing::Test {
protected:
    void name_project(std::string name) {
        std::lock_guard lock(project->mutex);
        project->project.metadata.name = std::move(name);
    }
    FeedbackReport build(const FeedbackInput& in) {
        auto report = build_feedback_report(*project, in, fixed_sources());
        EXPECT_TRUE(report) << report.error();
        return report.value_or(FeedbackReport{});
    }

    ProjectHandle project = make_shared_project(Project::make_new());
};

TEST_F(FeedbackReportTest, ReportHasItsFourteenMembersInOrderWithNullsForWhatIsAbsent) {
    name_project("Gare");
    const FeedbackReport report = build(input());
    EXPECT_EQ(feedback_report_json(report),
              R"({"id":"20261227-200633-0123456789abcdef","created_at":"2026-12-27T20:06:33.418+01:00","kind":"bug",)"
              R"("name":"Ana","email":"ana@example.org","message":"Hello","lang":"en","app_version":"2.6.1",)"
              R"("os":"linux","arch":"x86_64","project_name":"Gare","project_gz":null,"logs_gz":null,)"
              R"("screenshot_png":null})");
    // The reader returns an expected value, so this comparison fails both on a parse error and on
    // any differing member.
    EXPECT_EQ(read_feedback_report(feedback_report_json(report)), report) << "a queued report reads back";
}

TEST_F(FeedbackReportTest, AttachmentsDecodeToTheProjectDocumentAndTheLog) {
    // The no-break space counts as blank too, so the trimmed name is empty and the report has no
    // project name at all, rather than an empty one.
    name_project("  \u00a0 ");
    const FeedbackReport report = build(input({{"include_project", true}, {"include_logs", true}}));
    EXPECT_EQ(report.project_name, std::nullopt);
    std::string document;
    {
        std::lock_guard lock(project->mutex);
        ASSERT_TRUE(project->project.write_pretty_json(document));
    }
    ASSERT_TRUE(report.project_gz);
    EXPECT_EQ(inflate_base64(*report.project_gz), document);
    ASSERT_TRUE(report.logs_gz);
    // The snapshot here is taken after the build, so this match also requires that building adds
    // no log entry once it has taken its own snapshot.
    EXPECT_EQ(inflate_base64(*report.logs_gz), feedback_log_text(log_history_snapshot()));
}

TEST(FeedbackCompression, GzipHeaderIsFixedAndAnEmptyTextStillCompresses) {
    const std::string empty = gzip_base64("");
    auto bytes = *base64_decode(empty);
    // Even an empty text needs the 10-byte gzip header and the 8-byte trailer, 18 bytes in all.
    ASSERT_GE(bytes.size(), 18u);
    // Comparing the header whole shows that the same text does not get a different header from one
    // run to the next.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10),
              (std::vector<std::uint8_t>{0x1f, 0x8b, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0xff}));
    EXPECT_EQ(gunzip(bytes), std::string());
    const std::string text(100000, 'x');
    EXPECT_EQ(gunzip(*base64_decode(gzip_base64(text))), text);
    EXPECT_EQ(empty.find('\n'), std::string::npos);
    // Removing a single byte from the trailer must give no result, not the text decoded up to that
    // point.
    bytes.pop_back();
    EXPECT_EQ(gunzip(bytes), std::nullopt) << "a cut stream does not decompress";
}

TEST(FeedbackLogText, EachEntryIsOneLineWithItsTextOrKeyAndSortedParameters) {
    // A message replaces the key and also drops the parameters, as "plain words" shows. With
    // neither key nor message, the line still keeps the blank after its source.
    const std::vector<LogEntry> entries{
        entry("log.feedback.sent_queued", {{"count", "2"}}),
        entry("log.x", {{"b", "2"}, {"a", "1"}}),
        entry("log.x", {{"a", "b"}, {"a b", "c"}}),  // sorted as whole texts: "a b=c" < "a=b"
        entry("log.y", {}),
        entry("log.z", {{"a", "1"}}, "plain words"),
        entry("", {}, ""),
    };
    EXPECT_EQ(feedback_log_text(entries),
              "20:06:33.125 [Info] [Feedback] log.feedback.sent_queued (count=2)\n"
              "20:06:33.125 [Info] [Feedback] log.x (a=1, b=2)\n"
              "20:06:33.125 [Info] [Feedback] log.x (a b=c, a=b)\n"
              "20:06:33.125 [Info] [Feedback] log.y\n"
              "20:06:33.125 [Info] [Feedback] plain words\n"
              "20:06:33.125 [Info] [Feedback] \n");
}

TEST(FeedbackTime, CreatedAtKeepsTheFractionItNeedsAndTheNumericOffset) {
    // The fraction takes 0, 3, 6 or 9 digits, whichever is the shortest that loses nothing:
    // 418'000'000 ns gives .418, while 1 ns needs all nine. An offset of -12600 seconds is 3 hours
    // 30 minutes west, written -03:30, and zero is written +00:00 rather than Z.
    const struct {
        long nanoseconds;
        long offset;
        const char* text;
    } cases[] = {
        {0, 3600, "2026-12-27T20:06:33+01:00"},
        {418'000'000, 3600, "2026-12-27T20:06:33.418+01:00"},
        {418'522'000, 0, "2026-12-27T20:06:33.418522+00:00"},
        {418'522'907, -12600, "2026-12-27T20:06:33.418522907-03:30"},
        {1, 19800, "2026-12-27T20:06:33.000000001+05:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(rfc3339_text(moment(c.nanoseconds, c.offset)), c.text);
    // Leading zero bytes keep both of their digits, so the random part is 16 characters for any
    // input.
    const auto id = feedback_report_id(moment(), std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 0, 0, 0xff});
    EXPECT_EQ(id, "20261227-200633-00000000000000ff");
}

TEST_F(FeedbackReportTest, RealClockAndGeneratorGiveAnIdOfTheLocalDateAndTime) {
    const LocalMoment before = local_clock_now();
    const auto report = build_feedback_report(*project, input());
    ASSERT_TRUE(report);
    // 8 date digits, a hyphen, 6 time digits, a hyphen and 16 hexadecimal digits make 32.
    ASSERT_EQ(report->id.size(), 32u);
    // Only the date is compared, because the seconds can move on between the two clock readings.
    EXPECT_EQ(report->id.substr(0, 8), feedback_report_id(before, std::array<std::uint8_t, 8>{}).substr(0, 8));
    EXPECT_EQ(report->id[8], '-');
    EXPECT_EQ(report->id[15], '-');
    EXPECT_EQ(report->id.find_first_not_of("0123456789abcdef", 16), std::string::npos);
    const auto other = build_feedback_report(*project, input());
    // The random part has to differ, since two reports built within the same second share the rest
    // of the id.
    EXPECT_NE(report->id.substr(16), other->id.substr(16));
}

TEST_F(FeedbackReportTest, InputTextsAreTrimmedAndTheScreenshotTakenFromItsDataUrl) {
    // What follows the PNG data URL marker is kept, even when other characters come before it.
    // Another image type, or nothing after the marker, counts as no screenshot rather than an
    // error.
    const struct {
        json screenshot;
        std::optional<std::string> kept;
    } screenshots[] = {
        {" \tdata:image/png;base64,iVBORw0K \n", "iVBORw0K"},
        {"xxdata:image/png;base64,AAAA", "AAAA"},
        {"data:image/png;base64,", std::nullopt},
        {"data:image/jpeg;base64,AAAA", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& s : screenshots) {
        EXPECT_EQ(build(input({{"screenshot_png", s.screenshot}})).screenshot_png, s.kept) << s.screenshot.dump();
    }
    EXPECT_EQ(build(input({{"lang", ""}})).lang, "en");
    EXPECT_EQ(build(input({{"lang", "de"}})).lang, "de");
    // The kind may also be an object with the variant as its single key and null as its value. The
    // same form with two keys is refused in the reader test below.
    EXPECT_EQ(build(input({{"kind", {{"suggestion", nullptr}}}})).kind, FeedbackKind::Suggestion);
}

TEST(FeedbackInputReader, RefusesMissingOrMistypedMembers) {
    const json valid = {{"kind", "bug"},     {"name", "a"},           {"email", "b"},
                        {"message", "c"},    {"include_project", true}, {"include_logs", false}};
    EXPECT_TRUE(read_feedback_input(valid));
    const struct {
        json change;
        const char* error;
    } cases[] = {
        {{{"kind", "idea"}}, "unknown variant `idea`, expected `bug` or `suggestion`"},
        {{{"kind", {{"bug", nullptr}, {"suggestion", nullptr}}}}, ""},
        {{{"kind", 3}}, ""},
        {{{"include_logs", "yes"}}, "invalid type: string \"yes\", expected a boolean"},
        {{{"name", nullptr}}, "invalid type: null, expected a string"},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh copy, so one bad member cannot hide the error of the next.
        json value = valid;
        value.update(c.change);
        const auto read = read_feedback_input(value);
        ASSERT_FALSE(read) << c.change.dump();
        // An empty expected text is found in any string, so those cases check only that the input
        // is refused.
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
    json missing = valid;
    missing.erase("message");
    EXPECT_EQ(read_feedback_input(missing).error(), "missing field `message`");
}

TEST(FeedbackReportReader, NeedsTheFirstTenMembersAndNothingAfterTheObject) {
    FeedbackReport report;
    report.id = "i";
    const std::string text = feedback_report_json(report);
    json value = *parse_json(text);
    // Exactly these four members may be missing. Writing the value out again also sorts its keys,
    // so the reader cannot depend on member order.
    for (const char* optional : {"project_name", "project_gz", "logs_gz", "screenshot_png"}) value.erase(optional);
    value["unknown"] = 1;
    EXPECT_EQ(read_feedback_report(value.dump()), report);
    value.erase("arch");
    EXPECT_EQ(read_feedback_report(value.dump()).error(), "missing field `arch`");
    // Text after the closing brace makes the report invalid, but trailing white space does not.
    EXPECT_FALSE(read_feedback_report(text + " x"));
    EXPECT_TRUE(read_feedback_report(text + " \n"));
    EXPECT_FALSE(read_feedback_report("{}"));
}

}  // namespace
}  // namespace velmora

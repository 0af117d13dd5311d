/*
 * Compares the JSON text produced for travel requests, travels and block ends, and the time text
 * inside them, with expected strings. The helper written hands a JsonWriter to a lambda and
 * returns the text that the lambda wrote. Comparison is by whole string, so member order, nulls
 * and escaping are all fixed by these tests. One filled request and its expected text are shared
 * between the request test and the travel test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "model/time_format.hpp"
#include "project/document/travel_writer.hpp"
#include "project/document/writer_test_support.hpp"

namespace velmora {
namespace {

using namespace std::chrono;
using testing_support::written;

// Whole days come from the calendar date, and the rest is added as durations, which gives a sum in
// nanoseconds. The fraction can be passed in milliseconds or microseconds because these convert to
// nanoseconds without loss.
UtcTime at(int y, unsigned mo, unsigned d, int h, int mi, int s, nanoseconds fraction = nanoseconds{0}) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + fraction;
}

TEST(TimeFormat, FractionDigitsAreTheFewestExactOnes) {
    // Digits come in groups of three: 500 ms gives .500, 123450 us gives .123450 and 1 ns needs
    // nine digits, while a whole second has no fraction at all. One nanosecond before the epoch
    // must round down to 23:59:59 with a fraction of .999999999, not produce a negative fraction.
    const std::pair<UtcTime, const char*> cases[] = {
        {at(2026, 3, 1, 14, 5, 9), "2026-03-01T14:05:09Z"},
        {at(2026, 3, 1, 14, 5, 9, milliseconds{500}), "2026-03-01T14:05:09.500Z"},
        {at(2026, 3, 1, 14, 5, 9, milliseconds{250}), "2026-03-01T14:05:09.250Z"},
        {at(2026, 3, 1, 14, 5, 9, microseconds{1}), "2026-03-01T14:05:09.000001Z"},
        {at(2026, 3, 1, 14, 5, 9, microseconds{123450}), "2026-03-01T14:05:09.123450Z"},
        {at(2026, 3, 1, 14, 5, 9, nanoseconds{1}), "2026-03-01T14:05:09.000000001Z"},
        {at(1999, 12, 31, 23, 59, 59, nanoseconds{999999999}), "1999-12-31T23:59:59.999999999Z"},
        {UtcTime{}, "1970-01-01T00:00:00Z"},
        {UtcTime{} - nanoseconds{1}, "1969-12-31T23:59:59.999999999Z"},
        {at(2024, 2, 29, 0, 0, 0), "2024-02-29T00:00:00Z"},
        {at(1700, 1, 2, 3, 4, 5), "1700-01-02T03:04:05Z"},
    };
    for (const auto& [time, text] : cases) EXPECT_EQ(format_rfc3339(time), text);
}

// Unset members are written as null instead of being left out, so the set of keys stays the same
// for each request.
TEST(TravelWriter, RequestWithEveryMemberNull) {
    TravelRequest r;
    r.id = 1;
    r.locomotive_id = 2;
    r.target_block_id = 3;
    EXPECT_EQ(written([&](JsonWriter& w) { write_json(w, r); }),
              "{\"id\":1,\"locomotive_id\":2,\"exit_side\":null,\"target_block_id\":3,\"target_side\":null,"
              "\"status\":null,\"submitted_at\":null}");
}

// The id is the largest 32-bit unsigned value, which would show up as -1 if it were written as
// signed. The parameters are given with target first and one value contains quotes, to exercise
// ordering and escaping.
TravelRequest filled_request() {
    TravelRequest r;
    r.id = 4294967295u;
    r.locomotive_id = 7;
    r.exit_side = BlockSide::End;
    r.target_block_id = 12;
    r.target_side = BlockSide::Start;
    r.status = I18nMessage{"travel.error.no_route", {{"target", "Yard"}, {"block", "B\"1\""}}};
    r.submitted_at = at(2026, 3, 1, 14, 5, 9, milliseconds{250});
    return r;
}

// Must be changed together with filled_request. The parameters appear with block before target,
// the reverse of how they were given, and the inner quotes are escaped.
constexpr const char* filled_request_text =
    "{\"id\":4294967295,\"locomotive_id\":7,\"exit_side\":\"End\",\"target_block_id\":12,\"target_side\":\"Start\","
    "\"status\":{\"key\":\"travel.error.no_route\",\"params\":{\"block\":\"B\\\"1\\\"\",\"target\":\"Yard\"}},"
    "\"submitted_at\":\"2026-03-01T14:05:09.250Z\"}";

TEST(TravelWriter, RequestWithEveryMemberSet) {
    EXPECT_EQ(written([&](JsonWriter& w) { write_json(w, filled_request()); }), filled_request_text);
    // The initializer begins with the status, so the order of the members in the struct differs
    // from the order in the JSON, where the id comes first.
    const TravelRequest queued{I18nMessage{"travel.status.queued", {}}, 1, 2, 3, std::nullopt, std::nullopt, std::nullopt};
    // The field function writes a key with its value, so it needs an object that is already open.
    EXPECT_EQ(written([&](JsonWriter& w) {
                  w.begin_object();
                  write_request_status_field(w, queued.status);
                  w.end_object();
              }),
              "{\"status\":{\"key\":\"travel.status.queued\",\"params\":{}}}");
}

// A travel with nothing but its id, ends and routes set shows the defaults: route index 0, not
// paused, and null for the request and both times.
TEST(TravelWriter, RunningAndFinishedTravels) {
    Travel running;
    running.id = 5;
    running.from = BlockEnd{1, BlockSide::End};
    running.to = BlockEnd{2, BlockSide::Start};
    running.routes = {9};
    EXPECT_EQ(written([&](JsonWriter& w) { write_json(w, running); }),
              "{\"id\":5,\"from\":{\"block_id\":1,\"side\":\"End\"},\"to\":{\"block_id\":2,\"side\":\"Start\"},"
              "\"routes\":[9],\"current_route_index\":0,\"original_request\":null,\"start_time\":null,"
              "\"end_time\":null,\"paused\":false}");

    // The copy keeps the id and both ends. The routes are deliberately out of numeric order, and
    // they must be written in the order of travel.
    Travel finished = running;
    finished.routes = {30, 4, 17};
    finished.current_route_index = 2;
    finished.original_request = filled_request();
    finished.start_time = at(2026, 3, 1, 14, 5, 10);
    // 1500 us is 0.0015 s, which needs microsecond digits and is therefore written as .001500.
    finished.end_time = at(2026, 3, 1, 14, 7, 0, microseconds{1500});
    finished.paused = true;
    EXPECT_EQ(written([&](JsonWriter& w) { write_json(w, finished); }),
              std::string("{\"id\":5,\"from\":{\"block_id\":1,\"side\":\"End\"},\"to\":{\"block_id\":2,\"side\":\"Start\"},"
                          "\"routes\":[30,4,17],\"current_route_index\":2,\"original_request\":") +
                  filled_request_text +
                  ",\"start_time\":\"2026-03-01T14:05:10Z\",\"end_time\":\"2026-03-01T14:07:00.001500Z\",\"paused\":true}");
}

TEST(TravelWriter, NamedMembersAndSides) {
    // An empty side still writes its key, with null as the value. The side function takes a plain
    // side as well as an optional one.
    EXPECT_EQ(written([](JsonWriter& w) {
                  w.begin_object();
                  write_json(w, "start", BlockEnd{4, BlockSide::Start});
                  write_block_side_field(w, "a", std::optional<BlockSide>{});
                  write_block_side_field(w, "b", BlockSide::End);
                  w.end_object();
              }),
              "{\"start\":{\"block_id\":4,\"side\":\"Start\"},\"a\":null,\"b\":\"End\"}");
}

}  // namespace
}  // namespace velmora

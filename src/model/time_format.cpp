/*
 * Turns a UTC instant into RFC 3339 text: the instant is split into calendar day, clock time and
 * nanoseconds, written left to right into a stack buffer and appended in one go.
 */
#include "model/time_format.hpp"

#include <chrono>
#include <cstdint>

namespace velmora {

namespace {

// Writes `value` as exactly `width` decimal digits, zero-padded on the left.
char* put_digits(char* p, std::uint64_t value, int width) {
    // Filled from the right, since % 10 yields the last digit first: 7 at width 2 gives "07".
    // Digits beyond `width` are dropped from the top.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

}  // namespace

void append_rfc3339(std::string& out, UtcTime time) {
    using namespace std::chrono;
    // floor, not truncation, keeps the rest non-negative before 1970: one second before the epoch
    // is day -1 at 23:59:59.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const auto in_day = time - day;  // [0, 24 h)
    const auto secs = duration_cast<seconds>(in_day);
    const auto nanos = static_cast<std::uint64_t>((in_day - secs).count());
    const hh_mm_ss<seconds> clock{secs};

    // The longest text, with nine fraction digits, takes 30 characters.
    char buffer[48];
    char* p = buffer;
    // Nanoseconds in 64 bits span the years 1677 to 2262: always four digits.
    p = put_digits(p, static_cast<std::uint64_t>(static_cast<int>(date.year())), 4);
    *p++ = '-';
    p = put_digits(p, static_cast<unsigned>(date.month()), 2);
    *p++ = '-';
    p = put_digits(p, static_cast<unsigned>(date.day()), 2);
    *p++ = 'T';
    p = put_digits(p, static_cast<std::uint64_t>(clock.hours().count()), 2);
    *p++ = ':';
    p = put_digits(p, static_cast<std::uint64_t>(clock.minutes().count()), 2);
    *p++ = ':';
    p = put_digits(p, static_cast<std::uint64_t>(clock.seconds().count()), 2);
    if (nanos != 0) {
        *p++ = '.';
        // The coarsest exact unit wins: 250'000 ns is no whole millisecond, so it becomes 250
        // microseconds, written "000250".
        if (nanos % 1'000'000 == 0) {
            p = put_digits(p, nanos / 1'000'000, 3);
        } else if (nanos % 1'000 == 0) {
            p = put_digits(p, nanos / 1'000, 6);
        } else {
            p = put_digits(p, nanos, 9);
        }
    }
    *p++ = 'Z';
    out.append(buffer, static_cast<std::size_t>(p - buffer));
}

std::string format_rfc3339(UtcTime time) {
    std::string out;
    append_rfc3339(out, time);
    return out;
}

}  // namespace velmora

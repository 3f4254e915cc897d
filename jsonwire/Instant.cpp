/*
 * Converts instants to and from the wire's whole-second UTC text, and to and from seconds counted
 * from 1970 or from the 2001 reference date. Parsing checks in a fixed order. First it checks the
 * fixed layout, then each field's digits, then calendar ranges including leap days. Last it checks
 * the year range that nanosecond instants can hold.
 */
#include "jsonwire/Instant.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace jsonwire {

namespace {

// Reads exactly count decimal digits starting at at into value. The caller must already have
// checked that the text is long enough. A sign, space or any other non-digit fails.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already be 1 to 12; parseIso8601 checks that earlier in the same condition, so
    // the index stays in range.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

std::string formatIso8601(Instant instant) {
    // floor rather than truncation, so an instant before 1970 that has a fraction still formats as
    // the earlier whole second.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{seconds - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

std::optional<Instant> parseIso8601(std::string_view text) {
    // 2025-03-01T09:30:00Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) ||
        !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    // Example: 2024-02-29 passes but 2023-02-29 fails, because daysInMonth gives 28. A leap second
    // (60) is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    // Instants hold nanoseconds in 64 bits (1677-09-21 to 2262-04-11); a year
    // outside would overflow the conversion.
    if (year < 1678 || year > 2261) return std::nullopt;
    const std::chrono::sys_days date = std::chrono::year_month_day{
        std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
        std::chrono::day{static_cast<unsigned>(day)}};
    return Instant{date + std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second}};
}

double secondsSince1970(Instant instant) {
    return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

double secondsSinceReferenceDate(Instant instant) {
    return secondsSince1970(instant) - unixSecondsAtReferenceDate;
}

Instant instantFromSecondsSinceReferenceDate(double seconds) {
    const double unixSeconds = seconds + unixSecondsAtReferenceDate;
    // duration_cast truncates toward zero when the double seconds become clock ticks.
    return Instant{std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(unixSeconds))};
}

}  // namespace jsonwire

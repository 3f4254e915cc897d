/*
 * Formats instants with ICU in one locale and time zone, both fixed at construction. The
 * constructor builds a relative formatter, a medium-date-with-short-time formatter, a short-time
 * formatter and a calendar, and throws std::runtime_error if ICU fails. relative() uses the
 * calendar to pick the largest unit in which two instants differ, then hands that count and unit
 * to the relative formatter. absolute() and time() only format. The const methods still change the
 * calendar's time, which is one reason a single object must not be shared between threads.
 */
#include "core/DateTexts.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace valdrun::core {

namespace {

icu::Locale localeNamed(const std::string& name) {
    return name.empty() ? icu::Locale::getDefault() : icu::Locale(name.c_str());
}

icu::TimeZone* timeZoneNamed(const std::string& name) {
    return name.empty() ? icu::TimeZone::createDefault()
                        : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name));
}

// ICU's UDate counts milliseconds since 1970 as a double; duration_cast truncates toward zero, so
// sub-millisecond parts are dropped.
UDate udate(jsonwire::Instant instant) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count());
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

void check(UErrorCode status, const char* what) {
    // U_FAILURE is true only for errors, so ICU warnings pass; the error's ICU name goes into the
    // message.
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU could not ") + what + ": " + u_errorName(status));
}

// Largest first; each is counted after the larger ones have been taken off.
constexpr std::array units{
    std::pair{UCAL_YEAR, UDAT_REL_UNIT_YEAR},       std::pair{UCAL_MONTH, UDAT_REL_UNIT_MONTH},
    std::pair{UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, std::pair{UCAL_DATE, UDAT_REL_UNIT_DAY},
    std::pair{UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR}, std::pair{UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
    std::pair{UCAL_SECOND, UDAT_REL_UNIT_SECOND},
};

}  // namespace

DateTexts::DateTexts(const std::string& locale, const std::string& timeZone) {
    const icu::Locale where = localeNamed(locale);
    UErrorCode status = U_ZERO_ERROR;
    relativeFormat_ = std::make_unique<icu::RelativeDateTimeFormatter>(where, nullptr, UDAT_STYLE_LONG,
                                                                       UDISPCTX_CAPITALIZATION_NONE, status);
    check(status, "make a relative date format");
    absoluteFormat_.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, where));
    if (!absoluteFormat_) throw std::runtime_error("ICU could not make a date format.");
    // adoptTimeZone takes ownership, so each formatter and the calendar get their own zone object
    // from timeZoneNamed; one shared pointer would be freed more than once.
    absoluteFormat_->adoptTimeZone(timeZoneNamed(timeZone));
    timeFormat_.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, where));
    if (!timeFormat_) throw std::runtime_error("ICU could not make a time format.");
    timeFormat_->adoptTimeZone(timeZoneNamed(timeZone));
    calendar_.reset(icu::Calendar::createInstance(timeZoneNamed(timeZone), where, status));
    check(status, "make a calendar");
}

DateTexts::~DateTexts() = default;

std::string DateTexts::relative(jsonwire::Instant then, jsonwire::Instant now) const {
    UErrorCode status = U_ZERO_ERROR;
    // fieldDifference moves the calendar toward the target by the amount it returns. Each smaller
    // unit therefore counts only what the larger ones left.
    calendar_->setTime(udate(now), status);
    check(status, "set a calendar");
    const UDate target = udate(then);
    // If no unit differs, for instants less than a second apart, this stays 0 seconds.
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [field, relativeUnit] : units) {
        const int32_t difference = calendar_->fieldDifference(target, field, status);
        check(status, "count calendar units");
        // The first nonzero unit wins and the remainder is ignored. For example, a target 1 day 23
        // hours back gives year 0, month 0, week 0, then day -1, which is formatted as one day
        // ago.
        if (difference != 0) {
            offset = difference;
            unit = relativeUnit;
            break;
        }
    }
    icu::UnicodeString text;
    relativeFormat_->format(offset, unit, text, status);
    check(status, "write a relative date");
    return utf8(text);
}

std::string DateTexts::absolute(jsonwire::Instant at) const {
    icu::UnicodeString text;
    absoluteFormat_->format(udate(at), text);
    return utf8(text);
}

std::string DateTexts::time(jsonwire::Instant at) const {
    icu::UnicodeString text;
    timeFormat_->format(udate(at), text);
    return utf8(text);
}

}  // namespace valdrun::core

#pragma once

#include "jsonwire/Instant.h"

#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
class RelativeDateTimeFormatter;
U_NAMESPACE_END

namespace valdrun::core {

// The two ways the windows write an instant, in the reader's locale and time
// zone:
// - relative, in words with the units written out: "5 minutes ago",
//   "yesterday", "in 2 hours", "now";
// - absolute, the medium date with the short time: "Dec 14, 2026, 10:18 AM"
//   in en_US, "14 Dec 2026, 10:18" in en_GB;
// - the short time alone.
//
// An empty locale or time-zone name means the process's own, which ICU takes
// from LC_ALL / LC_MESSAGES / LANG and TZ at first use.
//
// Holds ICU formatters, which are costly to make: keep one and reuse it. Not
// for use from two threads at once.
class DateTexts {
public:
    explicit DateTexts(const std::string& locale = {}, const std::string& timeZone = {});
    ~DateTexts();
    DateTexts(const DateTexts&) = delete;
    DateTexts& operator=(const DateTexts&) = delete;

    // Names the largest calendar unit (year, month, week, day, hour, minute,
    // second) in which `then` differs from `now`, counted from `now`; a
    // difference of one day reads "yesterday" or "tomorrow", no whole second
    // reads "now".
    std::string relative(jsonwire::Instant then, jsonwire::Instant now) const;

    std::string absolute(jsonwire::Instant at) const;

    // The time of day alone, short: "10:18 AM" in en_US, "10:18" in en_GB.
    std::string time(jsonwire::Instant at) const;

private:
    std::unique_ptr<icu::RelativeDateTimeFormatter> relativeFormat_;
    std::unique_ptr<icu::DateFormat> absoluteFormat_;
    std::unique_ptr<icu::DateFormat> timeFormat_;
    std::unique_ptr<icu::Calendar> calendar_;
};

}  // namespace valdrun::core

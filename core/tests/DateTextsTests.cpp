/*
 * Checks DateTexts with fixed locales and time zones: relative phrases name the largest whole unit
 * in the locale's words, and absolute and time-only texts follow the locale's medium date and
 * short time forms in the given zone.
 */
#include "core/DateTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace valdrun::core;
using namespace std::chrono_literals;

namespace {

// A fixed reference instant so every expected text is stable.
const jsonwire::Instant now = *jsonwire::parseIso8601("2026-12-14T10:18:30Z");

TEST(DateTextsTest, RelativeTimesNameTheLargestUnitInWords) {
    const DateTexts texts("en_US", "UTC");
    struct Case {
        std::chrono::seconds offset;
        std::string text;
    };
    // Units are counted in whole steps: -20 days is 2 weeks, -40 days is last month, and -400 days
    // is last year.
    const std::vector<Case> cases = {
        {0s, "now"},
        {-5s, "5 seconds ago"},
        {-59s, "59 seconds ago"},
        {-5min, "5 minutes ago"},
        {-1h, "1 hour ago"},
        {-23h, "23 hours ago"},
        {-25h, "yesterday"},
        {-3 * 24h, "3 days ago"},
        {-8 * 24h, "last week"},
        {-20 * 24h, "2 weeks ago"},
        {-40 * 24h, "last month"},
        {-400 * 24h, "last year"},
        {-3 * 366 * 24h, "3 years ago"},
        {2h, "in 2 hours"},
        {24h, "tomorrow"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts.relative(now + c.offset, now), c.text) << c.offset.count() << " s";
    }
}

TEST(DateTextsTest, LessThanASecondIsNow) {
    const DateTexts texts("en_US", "UTC");
    // Under a second rounds to now rather than to zero seconds ago.
    EXPECT_EQ(texts.relative(now - 400ms, now), "now");
}

TEST(DateTextsTest, RelativeTimesFollowTheLocale) {
    const DateTexts texts("de_DE", "UTC");
    EXPECT_EQ(texts.relative(now - 5min, now), "vor 5 Minuten");
    EXPECT_EQ(texts.relative(now - 25h, now), "gestern");
}

TEST(DateTextsTest, AbsoluteTimesAreTheMediumDateWithTheShortTime) {
    EXPECT_EQ(DateTexts("en_GB", "UTC").absolute(now), "14 Dec 2026, 10:18");
    // The same instant shown in the Berlin zone reads one hour later in December.
    EXPECT_EQ(DateTexts("en_GB", "Europe/Berlin").absolute(now), "14 Dec 2026, 11:18");
    EXPECT_EQ(DateTexts("de_DE", "UTC").absolute(now), "14.12.2026, 10:18");
    // ICU 72 puts a narrow no-break space before the day period.
    EXPECT_EQ(DateTexts("en_US", "UTC").absolute(now), "Dec 14, 2026, 10:18\u202fAM");
}

TEST(DateTextsTest, TimesAloneAreShortInTheLocalesForm) {
    EXPECT_EQ(DateTexts("en_GB", "Europe/Berlin").time(now), "11:18");
    EXPECT_EQ(DateTexts("en_US", "UTC").time(now), "10:18\u202fAM");
}

TEST(DateTextsTest, AWholeDayAndMoreIsYesterdayUntilTwoDaysHavePassed) {
    const DateTexts texts("en_US", "UTC");
    EXPECT_EQ(texts.relative(now - 47h, now), "yesterday");
    // Days count whole 24-hour spans: 47 hours is still one day, 48 hours is two.
    EXPECT_EQ(texts.relative(now - 48h, now), "2 days ago");
}

// The test program runs with LC_ALL=en_US.UTF-8 and TZ=America/New_York.
TEST(DateTextsTest, TheProcesssLocaleAndTimeZoneAreTheDefault) {
    const DateTexts texts;
    EXPECT_EQ(texts.relative(now - 5min, now), "5 minutes ago");
    // 5:18 in the New York zone is 10:18 UTC in December.
    EXPECT_EQ(texts.absolute(now), "Dec 14, 2026, 5:18\u202fAM");
}

}  // namespace

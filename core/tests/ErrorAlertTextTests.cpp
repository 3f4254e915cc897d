/*
 * Checks, through a table of step sequences, what text ErrorAlertText shows after notices kept
 * until dismissed, alerts set or cleared, and dismissals. Each case replays its steps on a fresh
 * object and compares text() with an expected optional string. The expected text lists the notices
 * first, in the order given, then only the latest alert, with a blank line between each part. A
 * repeated or empty text adds nothing, and dismissal removes notices and alert alike.
 */
#include "core/ErrorAlertText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using valdrun::core::ErrorAlertText;

namespace {

// One thing that happens to an alert's text.
struct Step {
    // keep maps to keepUntilDismissed, set to set with the text, clear to set(std::nullopt) and
    // dismiss to dismiss(); only keep and set read text.
    enum Kind { keep, set, clear, dismiss };
    Kind kind;
    std::string text;
};

// These helpers let each case read as a plain sequence of steps; cleared and dismissed carry no
// text because clear and dismiss take none.
Step keep(std::string notice) { return {Step::keep, std::move(notice)}; }
Step set(std::string alert) { return {Step::set, std::move(alert)}; }
const Step cleared{Step::clear, {}};
const Step dismissed{Step::dismiss, {}};

// Two notice texts and two alert texts; expected values are exact concatenations of them, so
// editing one changes every case built from it with +.
const std::string kept = "The file /data/positions.json holds more than 10,000 records, more than Valdrun keeps "
                         "there. It was kept as /data/positions.json.unreadable-2026-12-15T201500Z.";
const std::string otherKept = "The file /data/messages.json could not be read, so it was left as it is: it is not "
                              "a regular file.";
const std::string failed = "The computer's location is unavailable: the location service failed";
const std::string laterFailed = "Browsing the Local Network failed: Timeout reached.";

TEST(ErrorAlertTextTest, NoticesStayUntilDismissedAndComeBeforeTheLatestAlert) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::string> shown;
    };
    // Worked case "two notices and an alert": keep otherKept, keep kept, set failed, clear, set
    // laterFailed gives otherKept, blank line, kept, blank line, laterFailed; the cleared alert
    // leaves nothing behind.
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"an alert", {set(failed)}, failed},
        {"only the latest alert", {set(failed), set(laterFailed)}, laterFailed},
        {"an alert cleared", {set(failed), cleared}, std::nullopt},
        {"a notice", {keep(kept)}, kept},
        {"a notice outlives clearing", {keep(kept), cleared}, kept},
        {"a notice and a later alert", {keep(kept), set(failed)}, kept + "\n\n" + failed},
        {"a notice and the latest of two alerts", {keep(kept), set(failed), set(laterFailed)},
         kept + "\n\n" + laterFailed},
        {"a notice, its later alert cleared", {keep(kept), set(failed), cleared}, kept},
        {"an alert, then a notice: the notice first", {set(failed), keep(kept)}, kept + "\n\n" + failed},
        {"two notices, in the order given", {keep(kept), keep(otherKept)}, kept + "\n\n" + otherKept},
        {"two notices and an alert", {keep(otherKept), keep(kept), set(failed), cleared, set(laterFailed)},
         otherKept + "\n\n" + kept + "\n\n" + laterFailed},
        {"a notice given twice", {keep(kept), keep(kept)}, kept},
        {"an alert that repeats a notice", {keep(kept), set(kept)}, kept},
        {"an alert that repeats the second notice", {keep(kept), keep(otherKept), set(otherKept)},
         kept + "\n\n" + otherKept},
        {"dismissed: everything goes", {keep(kept), keep(otherKept), set(failed), dismissed}, std::nullopt},
        {"dismissed, then an alert", {keep(kept), dismissed, set(failed)}, failed},
        {"dismissed, then a notice", {keep(kept), dismissed, keep(otherKept)}, otherKept},
        {"the notice given again after a dismissal", {keep(kept), dismissed, keep(kept)}, kept},
        {"an empty alert is none", {set("")}, std::nullopt},
        {"an empty alert clears the latest", {keep(kept), set(failed), set("")}, kept},
        {"an empty notice is none", {keep("")}, std::nullopt},
        {"UTF-8 texts as they are", {keep("Die Datei „Grüße“ …"), set("Ошибка · 2")},
         std::string("Die Datei „Grüße“ …\n\nОшибка · 2")},
    };
    for (const auto& c : cases) {
        // A new ErrorAlertText for each case, so no notice or alert carries over from an earlier
        // row.
        ErrorAlertText alert;
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Step::keep: alert.keepUntilDismissed(step.text); break;
            case Step::set: alert.set(step.text); break;
            // Clearing passes std::nullopt; the cases expect an empty string passed to set to
            // clear the latest alert the same way.
            case Step::clear: alert.set(std::nullopt); break;
            case Step::dismiss: alert.dismiss(); break;
            }
        }
        // text() gives std::nullopt, not an empty string, when nothing is shown; the streamed case
        // name identifies the failing row.
        EXPECT_EQ(alert.text(), c.shown) << c.name;
    }
}

}  // namespace

#include "core/StoreNoticeTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace valdrun::core;

namespace {

// Each text names the file (the failure does) and says what becomes of what
// was not saved: a record the file refused is kept for the next save that
// works, one refused for itself is gone, as its failure says.
TEST(StoreNoticeTexts, EachTextSaysWhatIsNotSaved) {
    const StoreError unreadable("The file /d/messages.json could not be read, so it was left as it is: "
                                "Permission denied.");
    const StoreError full("The file /d/positions.json could not be saved: Could not create a temporary file in /d: "
                          "No space left on device");
    const StoreError tooLarge("The file /d/messages.json would hold a record of more than 64 values, more than it "
                              "may; that record was not saved.",
                              StoreError::Cause::record);
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {leftAsItIsNotice(unreadable, "messages"),
         std::string(unreadable.what()) +
             " Until that changes, new messages are shown but not saved, and are lost when Valdrun quits."},
        {receivedNotSavedAlert(full, "positions"),
         std::string(full.what()) +
             " New positions are shown and kept until a save works; they are lost if Valdrun quits before."},
        {receivedNotSavedAlert(tooLarge, "messages"), tooLarge.what()},
        {sentMessageNotSavedAlert(unreadable),
         "Your message was sent, but it was not saved. " + std::string(unreadable.what()) +
             " It is kept until a save works; it is lost if Valdrun quits before."},
        {sentMessageNotSavedAlert(tooLarge),
         "Your message was sent, but it was not saved. " + std::string(tooLarge.what())},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace

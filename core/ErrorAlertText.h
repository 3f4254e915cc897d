#pragma once

#include <optional>
#include <string>
#include <vector>

namespace valdrun::core {

// What one source's error alert shows. Two kinds of text meet there: a
// notice given at start (a file kept aside, a file that could not be read),
// which the user must get to see and which therefore stays until the user
// dismisses the alert; and the passing alerts of the running application (a
// failed save, a failed request), of which only the latest counts and which
// the code itself may clear, as a new connection attempt does. Clearing a
// passing alert never takes a notice with it.
//
// Texts are UTF-8; an empty one counts as none.
class ErrorAlertText {
public:
    // A notice given at start: shown until dismiss(), in the order given. A
    // notice already kept is not kept twice.
    void keepUntilDismissed(const std::string& notice);
    // The latest passing alert, replacing the one before; absent clears it,
    // and only it.
    void set(std::optional<std::string> alert);
    // The user dismissed the alert: everything goes.
    void dismiss();

    // The kept notices in the order given, then the latest alert unless it
    // repeats one of them, as paragraphs separated by a blank line; absent
    // when there is nothing to show.
    std::optional<std::string> text() const;

private:
    std::vector<std::string> kept_;
    std::optional<std::string> latest_;
};

}  // namespace valdrun::core

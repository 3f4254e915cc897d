/*
 * Holds an alert's two kinds of text apart: a list of notices that only dismiss() clears, and one
 * replaceable latest alert. text() joins them each time it is asked, so no call order is needed.
 */
#include "core/ErrorAlertText.h"

#include <algorithm>
#include <utility>

namespace valdrun::core {

void ErrorAlertText::keepUntilDismissed(const std::string& notice) {
    // Empty and duplicate notices are ignored, so each notice appears once.
    if (notice.empty() || std::find(kept_.begin(), kept_.end(), notice) != kept_.end()) return;
    kept_.push_back(notice);
}

void ErrorAlertText::set(std::optional<std::string> alert) {
    // An empty alert becomes none, so text() never shows an empty paragraph.
    if (alert && alert->empty()) alert.reset();
    latest_ = std::move(alert);
}

void ErrorAlertText::dismiss() {
    kept_.clear();
    latest_.reset();
}

std::optional<std::string> ErrorAlertText::text() const {
    std::vector<const std::string*> paragraphs;
    for (const auto& notice : kept_) paragraphs.push_back(&notice);
    // With notice "A" and latest alert "A", "A" is shown once.
    if (latest_ && std::find(kept_.begin(), kept_.end(), *latest_) == kept_.end()) paragraphs.push_back(&*latest_);
    if (paragraphs.empty()) return std::nullopt;
    std::string shown = *paragraphs.front();
    // Kept "A" and "B" with latest "C" give "A\n\nB\n\nC".
    for (auto it = paragraphs.begin() + 1; it != paragraphs.end(); ++it) shown += "\n\n" + **it;
    return shown;
}

}  // namespace valdrun::core

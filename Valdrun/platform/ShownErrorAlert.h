#pragma once

#include "core/ErrorAlertText.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

namespace valdrun {

// One source's error alert as the windows read it: the rule of
// core::ErrorAlertText with Qt texts. `changed` runs after every operation,
// also when the text stays the same, so that the owner announces it as it
// announces every assignment.
class ShownErrorAlert {
public:
    explicit ShownErrorAlert(std::function<void()> changed) : changed_(std::move(changed)) {}

    // A notice given at start: on standard error at once, and in the alert
    // until the user dismisses it.
    void tellUntilDismissed(const QString& notice) {
        qWarning("%s", qPrintable(notice));
        text_.keepUntilDismissed(notice.toStdString());
        publish();
    }
    // The latest passing alert; none clears it, and it alone.
    void set(const std::optional<QString>& alert) {
        text_.set(alert ? std::optional(alert->toStdString()) : std::nullopt);
        publish();
    }
    // The user dismissed the alert: the notices go too.
    void dismiss() {
        text_.dismiss();
        publish();
    }

    // What the alert shows; absent when there is nothing.
    const std::optional<QString>& shown() const { return shown_; }

private:
    void publish() {
        const auto text = text_.text();
        shown_ = text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
        changed_();
    }

    core::ErrorAlertText text_;
    std::optional<QString> shown_;
    std::function<void()> changed_;
};

}  // namespace valdrun

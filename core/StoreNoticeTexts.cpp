#include "core/StoreNoticeTexts.h"

namespace valdrun::core {

// A record whose save failed for the file is kept by its store and written
// with the next save that works (RecordStore); one refused for itself is gone,
// as its failure says.

std::string leftAsItIsNotice(const StoreError& unreadable, std::string_view records) {
    std::string text = unreadable.what();
    text += " Until that changes, new ";
    text += records;
    text += " are shown but not saved, and are lost when Valdrun quits.";
    return text;
}

std::string receivedNotSavedAlert(const StoreError& failure, std::string_view records) {
    std::string text = failure.what();
    if (failure.cause() == StoreError::Cause::record) return text;
    text += " New ";
    text += records;
    text += " are shown and kept until a save works; they are lost if Valdrun quits before.";
    return text;
}

std::string sentMessageNotSavedAlert(const StoreError& failure) {
    std::string text = "Your message was sent, but it was not saved. ";
    text += failure.what();
    if (failure.cause() == StoreError::Cause::record) return text;
    text += " It is kept until a save works; it is lost if Valdrun quits before.";
    return text;
}

}  // namespace valdrun::core

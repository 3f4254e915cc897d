#pragma once

#include "core/StoreError.h"

#include <string>
#include <string_view>

namespace valdrun::core {

// The texts that tell the user what a store's file failure means for what
// they see: the failure itself names the file (RecordArrayFile), these add
// what is not kept. `records` names the records in the plural ("positions",
// "messages").

// The start notice of a file left as it is (one that could not be read, or
// one beyond its bound that could not be moved aside): every save fails
// until that changes.
std::string leftAsItIsNotice(const StoreError& unreadable, std::string_view records);

// A failed save of records that came in (from the radio): told once per
// failing spell (SaveFailureNotice).
std::string receivedNotSavedAlert(const StoreError& failure, std::string_view records);

// A failed save of a message the user sent: told for every such message.
std::string sentMessageNotSavedAlert(const StoreError& failure);

}  // namespace valdrun::core

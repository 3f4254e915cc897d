#pragma once

#include "core/StoreError.h"

#include <utility>

namespace valdrun::core {

// Which failed saves of one store the user hears of. A disk that stays full
// fails every save after the first, and the records they hold are kept for
// the next write (RecordStore): the user is told of the first failure, and
// told again only of a failure after the store has written its file in
// between: any save that wrote it, also one whose own record was a repeat.
class SaveFailureNotice {
public:
    // One save's outcome, in the order the saves completed: true when it is
    // a failure to report now.
    bool isNews(const SaveOutcome& outcome) {
        if (outcome.written || outcome.fileWritten) told_ = false;
        if (!outcome.failure) return false;
        return !std::exchange(told_, true);
    }

private:
    bool told_ = false;  // a failure was reported and the file was not written since
};

}  // namespace valdrun::core

#pragma once

namespace valdrun::core {

// Which failed saves the user hears of. A disk that stays full fails every
// save after the first, and the records they hold are kept for the next
// write (RecordStore): the user is told of the first failure, and told again
// only of a failure after a save has succeeded in between.
class SaveFailureNotice {
public:
    // One save's outcome, in the order the saves completed: true when it is
    // a failure to report now.
    bool isNews(bool failed) {
        const bool news = failed && !told_;
        told_ = failed;
        return news;
    }

private:
    bool told_ = false;  // a failure was reported and no save has succeeded since
};

}  // namespace valdrun::core

#pragma once

#include <stdexcept>

namespace valdrun::core {

// A store could not save: the record did not encode, or the folder or file
// could not be made, moved aside or written. The message is a sentence for
// people; the file keeps its former content.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace valdrun::core

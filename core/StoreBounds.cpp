/*
 * Turns the limits of a RecordFileBound into texts for people, with each count grouped by commas.
 */
#include "core/StoreBounds.h"

namespace valdrun::core {

std::string withThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    // Commas go in from the right, so the positions to the left of each insert stay valid:
    // "10240000" takes one before index 5, then one before index 2, giving "10,240,000".
    for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string describeBreach(const RecordFileBound& bound, BoundBreach breach) {
    switch (breach) {
    case BoundBreach::records: return "more than " + withThousands(bound.maximumRecords) + " records";
    case BoundBreach::recordValues:
        return "a record of more than " + withThousands(bound.maximumRecordValues) + " values";
    case BoundBreach::bytes: break;
    }
    return "more than " + withThousands(bound.maximumBytes()) + " bytes";
}

}  // namespace valdrun::core

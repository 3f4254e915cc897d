#pragma once

#include <cstddef>

namespace valdrun::core {

// The largest file a store reads: its cap of records, each as long as a
// record of that store can legitimately be, with a generous margin (long
// names and texts, every character escaped). Whatever lies beyond it is no
// file the application wrote, and reading it could cost far more memory and
// time than any history is worth: a file over its bound is reported as one
// that cannot be read, and left as it is.
struct RecordFileBound {
    std::size_t maximumRecords;
    // A record's text, on average over the file.
    std::size_t maximumRecordBytes;
    // A record's JSON values: the record, and every key and value in it.
    std::size_t maximumRecordValues;

    constexpr std::size_t maximumBytes() const { return maximumRecords * maximumRecordBytes; }
};

namespace StoreBounds {

// The newest records each history keeps; older ones go as new ones come.
inline constexpr std::size_t positionsCap = 10'000;
inline constexpr std::size_t messagesCap = 5'000;

// positions.json, pretty-printed: a position is about 250 bytes.
inline constexpr RecordFileBound positions{positionsCap, 1024, 32};
// messages.json, pretty-printed: a text holds at most one mesh packet's
// 233 bytes, each of which may be written as a six-byte escape.
inline constexpr RecordFileBound messages{messagesCap, 4096, 32};
// tracked-bluetooth-devices.json: the user tracks each device by hand, and
// names it as they like.
inline constexpr RecordFileBound trackedBluetoothDevices{1'000, 4096, 64};
// local-network-devices.json: every device ever seen on the local network,
// each with the service types and interfaces it was seen with.
inline constexpr RecordFileBound localNetworkDevices{5'000, 2048, 128};

}  // namespace StoreBounds

}  // namespace valdrun::core

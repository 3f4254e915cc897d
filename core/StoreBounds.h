#pragma once

#include <cstddef>
#include <string>

namespace valdrun::core {

// The most a record file may hold, in records, in values per record and in
// bytes: its cap of records, each as long as a record of that store can
// legitimately be, with a generous margin (long names and texts, every
// character escaped). The file classes write nothing beyond it, and whatever
// lies beyond it is no file they wrote: reading it could cost far more memory
// and time than any history is worth, so it is not read (see
// RecordArrayFile).
struct RecordFileBound {
    std::size_t maximumRecords;
    // A record's text, on average over the file.
    std::size_t maximumRecordBytes;
    // A record's JSON values: the record, and every key and value in it.
    std::size_t maximumRecordValues;

    constexpr std::size_t maximumBytes() const { return maximumRecords * maximumRecordBytes; }
};

// A count as the texts about bounds write it: 10240000 gives "10,240,000".
std::string withThousands(std::size_t number);

// Which limit of a RecordFileBound a file, or a write, goes beyond.
enum class BoundBreach { records, recordValues, bytes };

// The breach in words, to follow "holds" or "would hold": "more than 5,000
// records", "a record of more than 128 values", "more than 10,240,000 bytes".
std::string describeBreach(const RecordFileBound& bound, BoundBreach breach);

namespace StoreBounds {

// The newest records each history keeps; older ones go as new ones come, and
// also when the file would grow beyond its bytes (a few very long messages).
inline constexpr std::size_t positionsCap = 10'000;
inline constexpr std::size_t messagesCap = 5'000;
// The devices each monitor keeps in its file.
inline constexpr std::size_t trackedBluetoothDevicesCap = 1'000;
inline constexpr std::size_t localNetworkDevicesCap = 5'000;

// positions.json, pretty-printed: a position is about 250 bytes.
inline constexpr RecordFileBound positions{positionsCap, 1024, 32};
// messages.json, pretty-printed: a text sent holds at most one mesh packet's
// 233 bytes, each of which may be written as a six-byte escape. A received
// text may be longer; a few such messages take the room of many.
inline constexpr RecordFileBound messages{messagesCap, 4096, 32};
// tracked-bluetooth-devices.json: the user tracks each device by hand, and
// names it as they like, within a Bluetooth name's 248 bytes.
inline constexpr RecordFileBound trackedBluetoothDevices{trackedBluetoothDevicesCap, 4096, 64};
// local-network-devices.json: the devices seen on the local network, each
// with the service types and interfaces it was seen with, within their caps
// (LocalNetworkDevice).
inline constexpr RecordFileBound localNetworkDevices{localNetworkDevicesCap, 2048, 128};

}  // namespace StoreBounds

}  // namespace valdrun::core

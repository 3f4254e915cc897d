#pragma once

#include "Valdrun/platform/RecordArrayFile.h"

#include "core/TrackedBluetoothDevice.h"

namespace valdrun {

// The file tracked-bluetooth-devices.json: the tracked records in their stored
// order. A damaged file is kept as "tracked-bluetooth-devices.json.unreadable-
// <time>" and never overwritten (see RecordArrayFile).
using TrackedDevicesFile = RecordArrayFile<core::TrackedBluetoothDevice>;

}  // namespace valdrun

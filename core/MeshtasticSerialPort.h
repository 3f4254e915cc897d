#pragma once

#include <string_view>

namespace valdrun::core::MeshtasticSerialPort {

// Whether a device entry name in /dev (a name, not a path) looks like a USB
// serial radio: it begins, exactly and case-sensitively, with one of the known
// prefixes of USB modem and USB-to-serial devices.
bool isSupportedDeviceName(std::string_view name);

}  // namespace valdrun::core::MeshtasticSerialPort

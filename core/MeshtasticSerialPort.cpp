#include "core/MeshtasticSerialPort.h"

#include <array>

namespace valdrun::core::MeshtasticSerialPort {

namespace {

constexpr std::array<std::string_view, 6> supportedPrefixes{
    // Call-out devices as macOS names them.
    "cu.usbmodem",
    "cu.usbserial",
    "cu.SLAB_USB",
    "cu.wchusbserial",
    // Linux: USB CDC-ACM (boards with native USB) and USB-to-serial bridge chips.
    "ttyACM",
    "ttyUSB",
};

}  // namespace

bool isSupportedDeviceName(std::string_view name) {
    for (const auto prefix : supportedPrefixes) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace valdrun::core::MeshtasticSerialPort

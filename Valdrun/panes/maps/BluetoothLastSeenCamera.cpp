#include "Valdrun/panes/maps/BluetoothLastSeenCamera.h"

namespace valdrun {

map::MapRegion BluetoothLastSeenCamera::initialRegion(double latitude, double longitude) {
    constexpr double span = 0.01;
    return map::MapRegion(map::GeoRegion{{latitude, longitude}, span, span});
}

}  // namespace valdrun

import QtQuick
import Valdrun.Map

// The map with its controls and tile attribution. Overlays (MapCircle,
// MapPolyline) and annotations (MapAnnotation) declared inside are drawn over
// the tiles in declaration order; the controls stay above them.
MapSurface {
    id: map

    // Room kept free along the bottom (for a panel over the map): the controls
    // and the attribution sit above it.
    property real bottomInset: 0

    tiles: MapTiles

    PinchHandler {
        target: null
        onActiveChanged: active ? map.beginPinch(scale, rotation, centroid.position) : map.endPinch()
        onScaleChanged: if (active) map.updatePinch(scale, rotation, centroid.position)
        onRotationChanged: if (active) map.updatePinch(scale, rotation, centroid.position)
        onCentroidChanged: if (active) map.updatePinch(scale, rotation, centroid.position)
    }

    MapControls {
        z: 1000
        map: map
        anchors.fill: parent
        anchors.bottomMargin: map.bottomInset
    }
}

import QtQuick
import QtTest
import Valdrun.Ui

// Both maps, tilted all the way in a view much taller than wide, show the
// sky above the horizon in the theme's colour: a light sky on a light
// desktop, a dark one on a dark desktop.
TestCase {
    id: testCase
    name: "MapSky"
    width: 240
    height: 540
    visible: true
    when: windowShown

    Component {
        id: meshMap
        MeshMap {
            anchors.fill: parent
        }
    }

    Component {
        id: lastSeenMap
        BluetoothLastSeenMap {
            anchors.fill: parent
        }
    }

    property Item view

    // The view goes first, then the model with its bridge (and the palette).
    function cleanup() {
        if (view) view.destroy()
        wait(0)
        harness.reset()
    }

    // The map of `kind`, once it has settled where it starts: a tilt set
    // while it moves there would be undone.
    function openMap(kind) {
        if (kind === "mesh") {
            view = createTemporaryObject(meshMap, testCase, { scene: harness.meshScene(true) })
            // The first fit, around both nodes, has ended.
            tryVerify(() => harness.hasSavedRegion && Math.abs(harness.savedLatitude - 52.505) < 1e-6, 5000)
            return findChild(view, "meshMapView")
        }
        view = createTemporaryObject(lastSeenMap, testCase, {
            tiles: harness.tiles(),
            deviceID: "B1CE0000-0000-4000-8000-000000000002",
            name: "Bike lock",
            latitude: 52.52,
            longitude: 13.405
        })
        return findChild(view, "lastSeenMapView")
    }

    // The top right corner, clear of the map's controls.
    function skyAtTheTop() {
        return grabImage(view).pixel(view.width - 4, 1)
    }

    function test_theSkyIsTheThemes_data() {
        return [{ tag: "mesh map", kind: "mesh" }, { tag: "Bluetooth last-seen map", kind: "lastSeen" }]
    }

    function test_theSkyIsTheThemes(data) {
        const map = openMap(data.kind)
        map.setTilt(60)
        for (const dark of [false, true]) {
            harness.useDarkPalette(dark)
            tryVerify(() => (skyAtTheTop().hslLightness < 0.5) === dark, 5000,
                      (dark ? "dark" : "light") + " desktop, sky " + skyAtTheTop())
            verify(Qt.colorEqual(skyAtTheTop(), Theme.mapSky), skyAtTheTop() + " " + Theme.mapSky)
        }
    }
}

import QtQuick
import QtTest
import Valdrun.Ui

// The Bluetooth last-seen map starts at the device's place, 0.01° across,
// keeps where the user moved it while the same device is shown, and starts
// again at the place of a device chosen next.
TestCase {
    id: testCase
    name: "BluetoothLastSeenMap"
    width: 600
    height: 500
    visible: true
    when: windowShown

    Component {
        id: lastSeenMap
        BluetoothLastSeenMap {
            anchors.fill: parent
        }
    }

    property Item view

    // The view goes first, then the model with its bridge.
    function cleanup() {
        if (view) view.destroy()
        wait(0)
        harness.reset()
    }

    function near(a, b) {
        return Math.abs(a - b) < 1e-6
    }

    function showsAround(map, latitude, longitude) {
        return near(map.region.latitude, latitude) && near(map.region.longitude, longitude)
            && near(Math.min(map.region.latitudeDelta, map.region.longitudeDelta), 0.01)
    }

    function test_itStartsAtThePlaceAndAgainForTheNextDevice() {
        view = createTemporaryObject(lastSeenMap, testCase, {
            tiles: harness.tiles(),
            deviceID: "B1CE0000-0000-4000-8000-000000000002",
            name: "Bike lock",
            latitude: 52.52,
            longitude: 13.405,
            lastSeenText: "Dec 14, 2026, 10:18 AM",
            lastSignalText: "-71 dBm"
        })
        const map = findChild(view, "lastSeenMapView")
        tryVerify(() => showsAround(map, 52.52, 13.405))
        compare(findChild(view, "lastSeenMarker").title, "Bike lock")
        compare(findChild(view, "lastSeenText").text, "Dec 14, 2026, 10:18 AM")
        compare(findChild(view, "lastSignalText").text, "-71 dBm")

        // The user looks elsewhere; the device's place is updated: the map stays.
        map.setRegion(harness.regionAround(40, 10), false)
        view.latitude = 52.53
        wait(0)
        verify(showsAround(map, 40, 10), JSON.stringify([map.region.latitude, map.region.longitude, map.region.latitudeDelta, map.region.longitudeDelta]))

        // Another device: its place, as the presenter hands its values over.
        view.deviceID = "0A1B2C3D-0000-4000-8000-000000000001"
        view.name = "Keys"
        view.latitude = 48.1
        view.longitude = 11.5
        tryVerify(() => showsAround(map, 48.1, 11.5))
    }
}

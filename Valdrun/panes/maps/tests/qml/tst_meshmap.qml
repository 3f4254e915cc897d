import QtQuick
import QtTest
import Valdrun.Ui

// The mesh map: the window's first fit reaches the map and the region it
// settles on is saved; pressing a marker selects its node; the notice shows
// until a node has a position; a marked position's title stays clear of its
// node's; tilted, a tap on the guarded node's marker, drawn over its marked
// position, selects it.
TestCase {
    id: testCase
    name: "MeshMap"
    width: 700
    height: 560
    visible: true
    when: windowShown

    Component {
        id: meshMap
        MeshMap {
            anchors.fill: parent
        }
    }

    Component {
        id: sizedMeshMap
        MeshMap {}
    }

    property Item view

    // The view goes first, then the model with its bridge.
    function cleanup() {
        if (view) view.destroy()
        wait(0)
        harness.reset()
    }

    function open(positioned) {
        view = createTemporaryObject(meshMap, testCase, { scene: harness.meshScene(positioned) })
        return view
    }

    function marker(view, title) {
        const map = findChild(view, "meshMapView")
        for (let i = 0; i < map.children.length; ++i) {
            const child = map.children[i]
            if (child.objectName === "nodeMarker" && child.title === title) return child
        }
        return null
    }

    function near(a, b) {
        return Math.abs(a - b) < 1e-6
    }

    // The animated fit ends with the map settled on the region it shows.
    function settledAt(latitude, longitude) {
        tryVerify(() => harness.hasSavedRegion && near(harness.savedLatitude, latitude)
                        && near(harness.savedLongitude, longitude), 5000)
    }

    function test_theFirstFitIsSavedWhenTheMapSettles() {
        const view = open(true)
        settledAt(52.505, 13.405)
        const map = findChild(view, "meshMapView")
        compare(map.region.latitude, harness.savedLatitude)
        compare(map.region.longitude, harness.savedLongitude)
        compare(map.region.latitudeDelta, harness.savedLatitudeDelta)
        compare(map.region.longitudeDelta, harness.savedLongitudeDelta)
        // Both nodes in view: spans of at least 1.45 times their distance.
        verify(map.region.latitudeDelta >= 0.0145 - 1e-9)
        verify(map.region.longitudeDelta >= 0.0145 - 1e-9)
    }

    function test_pressingAMarkerSelectsItsNode() {
        const view = open(true)
        settledAt(52.505, 13.405)
        const hiker = marker(view, "Hiker")
        const bike = marker(view, "Bicycle")
        verify(hiker && bike)
        // Placed for the settled camera with the next frame: a marker that
        // moves between press and release is not clicked.
        tryVerify(() => hiker.placed && bike.placed)
        waitForRendering(view, 1000)
        verify(harness.selectedNode !== harness.hikerNode)
        mouseClick(hiker, 0, 0)
        compare(harness.selectedNode, harness.hikerNode)
        mouseClick(bike, 0, 0)
        compare(harness.selectedNode, harness.bikeNode)
    }

    // Sized while it is made, as the window's loader makes it: the saved
    // region is shown.
    function test_aMapMadeWithItsSizeShowsTheSavedRegion() {
        const scene = harness.meshScene(false)
        harness.saveRegion(48.1, 11.5, 0.3, 0.4)
        view = createTemporaryObject(sizedMeshMap, testCase, { scene: scene, width: 700, height: 560 })
        const map = findChild(view, "meshMapView")
        tryVerify(() => near(map.region.latitude, 48.1) && near(map.region.longitude, 11.5))
        // The saved region in view (within the projection's rounding of the
        // latitude span), and no more than the view's shape adds.
        verify(map.region.latitudeDelta > 0.3 * 0.99 && map.region.longitudeDelta > 0.4 * 0.99,
               JSON.stringify([map.region.latitudeDelta, map.region.longitudeDelta]))
        verify(map.region.latitudeDelta < 0.6 && map.region.longitudeDelta < 0.8)
    }

    function test_theNoticeShowsUntilANodeHasAPosition() {
        const view = open(false)
        const notice = findChild(view, "waitingForPosition")
        verify(notice.visible)
        compare(marker(view, "Hiker"), null)
        harness.reportPosition(harness.hikerNode, 52.5, 13.4)
        verify(!notice.visible)
        verify(marker(view, "Hiker") !== null)
        // That first position also fits the camera.
        settledAt(52.5, 13.4)
    }

    // Right after "Mark Current Position" the marked position and the
    // guarded node are at one place: both titles are drawn, one below the other.
    function test_theMarkedPositionsTitleStaysClearOfItsNode() {
        const view = open(true)
        settledAt(52.505, 13.405)
        harness.guardAndMark(harness.bikeNode)
        const map = findChild(view, "meshMapView")
        const marked = findChild(view, "markedPosition")
        const bike = marker(view, "Bicycle")
        tryVerify(() => marked.visible && marked.placed && marked.titleRect.width > 0 && bike.titleRect.width > 0)
        const markedTitle = marked.mapToItem(map, marked.titleRect.x, marked.titleRect.y,
                                             marked.titleRect.width, marked.titleRect.height)
        const bikeTitle = bike.mapToItem(map, bike.titleRect.x, bike.titleRect.y,
                                         bike.titleRect.width, bike.titleRect.height)
        const apart = markedTitle.x >= bikeTitle.x + bikeTitle.width || bikeTitle.x >= markedTitle.x + markedTitle.width
            || markedTitle.y >= bikeTitle.y + bikeTitle.height || bikeTitle.y >= markedTitle.y + markedTitle.height
        verify(apart, JSON.stringify([markedTitle, bikeTitle]))
    }

    // A bicycle parked at its mark: its latest position 4 m north of the
    // marked one, whose pin is drawn under its marker. Tilted, the pin is the
    // nearer of the two; a tap on the middle of the marker is still the marker's.
    function test_aTapOnTheGuardedNodesMarkerSelectsItOnATiltedMap() {
        const view = open(true)
        settledAt(52.505, 13.405)
        harness.guardAndMark(harness.bikeNode)
        harness.reportPosition(harness.bikeNode, 52.50 + 4 / 111195, 13.40)
        const map = findChild(view, "meshMapView")
        const marked = findChild(view, "markedPosition")
        const hiker = marker(view, "Hiker")
        const bike = marker(view, "Bicycle")
        tryVerify(() => marked.placed && bike.placed && hiker.placed)
        const flatY = bike.y
        map.setTilt(40)
        // Placed for the settled camera with the next frame.
        tryVerify(() => bike.y !== flatY && marked.placed && bike.placed)
        waitForRendering(view, 1000)
        verify(marked.y > bike.y && marked.y - bike.y < 5, JSON.stringify([marked.y, bike.y]))
        mouseClick(hiker, 0, 0)
        compare(harness.selectedNode, harness.hikerNode)
        mouseClick(bike, 0, 0)
        compare(harness.selectedNode, harness.bikeNode)
    }
}

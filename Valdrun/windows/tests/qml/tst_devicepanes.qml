import QtQuick
import QtQuick.Controls
import QtTest
import Valdrun.Ui

// The Bluetooth and Local Network panes in the main window: typing a name
// reaches the tracked-devices file, the finder opens the settings and its
// Stop ends finding, Forget clears the selection.
TestCase {
    id: testCase
    name: "DevicePanes"
    width: 1320
    height: 820
    visible: true
    when: windowShown

    readonly property string keys: "0A1B2C3D-0000-4000-8000-000000000001"

    Component {
        id: frame
        ContentView {
            anchors.fill: parent
        }
    }

    function open(section) {
        const scene = harness.mainScene()
        scene.state.sectionIndex = section
        return createTemporaryObject(frame, testCase, { scene: scene })
    }

    function find(view, name) {
        const item = findChild(view, name)
        verify(item, name)
        return item
    }

    // The sidebar's row showing `text`, once the list has laid it out: it has
    // its width, and is not a row the list has let go of (index -1).
    function rowNamed(view, text) {
        const list = find(view, "deviceList")
        const search = () => {
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const row = list.contentItem.children[i]
                const label = findChild(row, "rowName")
                if (label && label.text === text && row.index >= 0 && row.width > 0) return row
            }
            return null
        }
        tryVerify(() => search() !== null, 2000, "no row " + text)
        return search()
    }

    // The list's current row, and the highlight drawn under it, are the row
    // of the device named `name`.
    function expectHighlighted(view, name) {
        const list = find(view, "deviceList")
        const row = rowNamed(view, name)
        tryCompare(list, "currentIndex", row.index)
        compare(list.currentItem, row)
        tryVerify(() => list.highlightItem && Math.abs(list.highlightItem.y - row.y) < 1,
                  2000, "the highlight is not under " + name)
    }

    // A device that changes section (tracked, no longer tracked) is removed
    // from one and inserted into the other; the highlight stays with it, a
    // click on it keeps it there and the arrow keys move on from it.
    function test_theHighlightStaysWithTheSelectedDevice_data() {
        return [
            { tag: "Local Network: track", section: 1, select: "Living Room", buttons: ["trackButton"],
              next: "NAS" },
            { tag: "Bluetooth: track", section: 0, select: "Keys", buttons: ["trackButton"], next: "Headphones" },
            { tag: "Bluetooth: stop tracking the last tracked device", section: 0, select: "Keys",
              buttons: ["trackButton", "stopTrackingButton"], next: "Headphones" },
        ]
    }

    function test_theHighlightStaysWithTheSelectedDevice(data) {
        const window = open(data.section)
        if (data.section === 1) {
            for (const name of ["Living Room", "NAS", "Printer"]) harness.announce(name, "_airplay._tcp")
        } else {
            harness.hearBluetooth(keys, "Keys", -58)
            harness.hearBluetooth("07E40000-0000-4000-8000-000000000003", "Headphones", -67)
            harness.hearBluetooth("07E40000-0000-4000-8000-000000000004", "Speaker", -80)
        }
        mouseClick(rowNamed(window, data.select))
        for (const button of data.buttons) mouseClick(find(window, button))
        compare(find(window, "inspectorTitle").text, data.select)
        expectHighlighted(window, data.select)

        mouseClick(rowNamed(window, data.select))
        expectHighlighted(window, data.select)
        keyClick(Qt.Key_Down)
        compare(find(window, "inspectorTitle").text, data.next)
        expectHighlighted(window, data.next)
    }

    function test_typingANameStoresItAsTyped() {
        const window = open(0)
        harness.hearBluetooth(keys, "Keys", -58)
        mouseClick(rowNamed(window, "Keys"))
        mouseClick(find(window, "trackButton"))
        compare(harness.trackedNamesInFile(), ["Keys"])

        const field = find(window, "nameField")
        mouseClick(field)
        field.selectAll()
        keyClick(Qt.Key_Backspace)
        compare(harness.trackedNamesInFile(), [""])
        for (const key of [Qt.Key_B, Qt.Key_I, Qt.Key_K, Qt.Key_E, Qt.Key_Space]) keyClick(key)
        compare(harness.trackedNamesInFile(), ["bike "])
        tryCompare(rowNamed(window, "bike "), "visible", true)
        compare(find(window, "inspectorTitle").text, "bike ")
    }

    // A name is kept within the 248 bytes of a Bluetooth name: the field
    // shows what is kept as the typing goes past it.
    function test_typingPastABluetoothNamesLengthShowsTheNameKept() {
        const window = open(0)
        harness.hearBluetooth(keys, "Keys", -58)
        mouseClick(rowNamed(window, "Keys"))
        mouseClick(find(window, "trackButton"))
        const field = find(window, "nameField")
        mouseClick(field)
        field.selectAll()
        keyClick(Qt.Key_Backspace)
        for (let i = 0; i < 250; ++i) keyClick(Qt.Key_X)
        const kept = "x".repeat(248)
        compare(harness.trackedNamesInFile(), [kept])
        compare(field.text, kept)
        compare(find(window, "inspectorTitle").text, kept)
        keyClick(Qt.Key_Backspace)
        compare(harness.trackedNamesInFile(), ["x".repeat(247)])
        compare(field.text, "x".repeat(247))
    }

    function test_theFindersStopEndsFinding() {
        const window = open(0)
        harness.hearBluetooth(keys, "Keys", -58)
        mouseClick(rowNamed(window, "Keys"))
        mouseClick(find(window, "findNearbyButton"))
        verify(harness.bluetoothFinding)
        compare(find(window, "finderReadout").text, "-58")

        // The settings open at the tab they were left on.
        const tab = harness.settingsTab
        mouseClick(find(window, "openSettingsButton"))
        verify(harness.settingsOpened)
        compare(harness.settingsTab, tab)

        mouseClick(find(window, "stopFindingButton"))
        verify(!harness.bluetoothFinding)
        verify(find(window, "findOrTrackPanel"))
    }

    // The readout changes as a number counting up does: the new value rolls
    // in from below while the old one rolls out upwards.
    function test_theFindersReadoutRollsUpToANewValue() {
        const window = open(0)
        harness.hearBluetooth(keys, "Keys", -58)
        mouseClick(rowNamed(window, "Keys"))
        mouseClick(find(window, "findNearbyButton"))
        const readout = find(window, "finderReadout")
        tryCompare(readout, "text", "-58")
        const texts = Array.prototype.filter.call(readout.children, child => child.text !== undefined)
        compare(texts.length, 2)
        for (const rssi of [-40, -40, -40]) {
            harness.advance(250)
            harness.hearBluetooth(keys, "Keys", rssi)
        }
        verify(readout.text !== "-58")
        const incoming = texts.find(text => text.text === readout.text)
        const outgoing = texts.find(text => text.text === "-58")
        verify(incoming && outgoing, "the new and the old value are both drawn")
        verify(incoming.y > 0, "the new value starts below: " + incoming.y)
        verify(outgoing.opacity > 0, "the old value is still seen")
        tryVerify(() => incoming.y === 0 && incoming.opacity === 1 && outgoing.opacity === 0)
        verify(outgoing.y < 0, "the old value went up: " + outgoing.y)
    }

    function test_arrowKeysMoveTheSelection() {
        const window = open(1)
        harness.announce("Alpha", "_ipp._tcp")
        harness.announce("Beta", "_ipp._tcp")
        mouseClick(rowNamed(window, "Alpha"))
        const first = harness.localNetworkSelection
        keyClick(Qt.Key_Down)
        verify(harness.localNetworkSelection !== first)
        compare(find(window, "inspectorTitle").text, "Beta")
        keyClick(Qt.Key_Up)
        compare(harness.localNetworkSelection, first)
    }

    function test_forgettingClearsTheSelection() {
        const window = open(1)
        harness.announce("Laser Printer", "_ipp._tcp")
        mouseClick(rowNamed(window, "Laser Printer"))
        verify(harness.localNetworkSelection !== "")
        compare(find(window, "inspectorTitle").text, "Laser Printer")
        mouseClick(find(window, "forgetButton"))
        compare(harness.localNetworkSelection, "")
        verify(find(window, "inspectorPlaceholder").visible)
        verify(find(window, "localNetworkEmpty").visible)
    }

    // Return on a focused button presses it, as Space does.
    function test_returnPressesTheFocusedButton() {
        const window = open(0)
        harness.hearBluetooth(keys, "Keys", -58)
        mouseClick(rowNamed(window, "Keys"))
        const find = findChild(window, "findNearbyButton")
        find.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(harness.bluetoothFinding)
        const stop = findChild(window, "stopFindingButton")
        stop.forceActiveFocus()
        keyClick(Qt.Key_Enter, Qt.KeypadModifier)
        verify(!harness.bluetoothFinding)
    }

    // A name set apart by isolates gives its row the height and the name's
    // baseline of a row with a plain name.
    function test_anIsolatedNameKeepsTheRowsHeight() {
        const window = open(0)
        harness.hearBluetooth(keys, "Keys", -58)
        harness.hearBluetooth("07E40000-0000-4000-8000-000000000005", "\u202eRTL", -60)
        const plain = rowNamed(window, "Keys")
        const isolated = rowNamed(window, "\u2068\u202eRTL\u2069")
        compare(isolated.height, plain.height)
        const baseline = row => {
            const name = findChild(row, "rowName")
            return name.mapToItem(row, 0, name.baselineOffset).y
        }
        compare(baseline(isolated), baseline(plain))
    }

    // Every control of the device panes has the name a sighted user reads,
    // the sidebar's rows too.
    function test_screenReadersReadWhatIsShown_data() {
        return [{ tag: "Bluetooth", section: 0, device: "Keys" },
                { tag: "Local Network", section: 1, device: "Laser Printer" }]
    }

    function test_screenReadersReadWhatIsShown(data) {
        const window = open(data.section)
        if (data.section === 0) {
            harness.hearBluetooth(keys, data.device, -58)
            mouseClick(rowNamed(window, data.device))
            mouseClick(find(window, "trackButton"))
        } else {
            harness.announce(data.device, "_ipp._tcp")
            mouseClick(rowNamed(window, data.device))
        }
        waitForRendering(window)
        compare(harness.accessibleName(rowNamed(window, data.device)), data.device)
        compare(harness.badlyNamedControls(window), [])
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import Valdrun.Ui

// The main window's frame: the toolbar reaches the window's state and the
// monitors, the columns follow the section, an alert's OK clears its source.
TestCase {
    id: testCase
    name: "MainWindow"
    width: 1320
    height: 820
    visible: true
    when: windowShown

    Component {
        id: frame
        Item {
            property alias toolbar: bar
            property alias content: view
            required property MainWindowScene scene
            anchors.fill: parent
            MainToolbar {
                id: bar
                width: parent.width
                scene: parent.scene
            }
            ContentView {
                id: view
                anchors.fill: parent
                anchors.topMargin: bar.height
                scene: parent.scene
            }
        }
    }

    function open() {
        return createTemporaryObject(frame, testCase, { scene: harness.mainScene() })
    }

    function segment(picker, index) {
        return findChild(picker, "segment" + index)
    }

    function test_theNetworkPickerRunsTheSectionsMonitor() {
        const window = open()
        const picker = findChild(window.toolbar, "networkPicker")
        const scan = findChild(window.toolbar, "scanButton")
        const sidebarTitle = findChild(window.content, "sidebarTitle")
        compare(sidebarTitle.text, "Corvane Valdrun")
        verify(!scan.visible)

        mouseClick(segment(picker, 0))
        compare(window.scene.state.sectionIndex, 0)
        verify(harness.bluetoothScanning)
        compare(sidebarTitle.text, "Bluetooth")
        verify(scan.visible)
        compare(scan.text, "Stop")

        mouseClick(scan)
        verify(!harness.bluetoothScanning)
        compare(scan.text, "Scan")

        mouseClick(segment(picker, 1))
        verify(harness.browsing)
        compare(sidebarTitle.text, "Local Network")
    }

    function test_theViewPickerAndFitButtonBelongToTheMeshtasticSection() {
        const window = open()
        const view = findChild(window.toolbar, "viewPicker")
        const fit = findChild(window.toolbar, "fitButton")
        verify(view.visible)
        verify(fit.visible)
        verify(!fit.enabled)
        compare(fit.Accessible.name, "Fit Meshtastic devices on map")

        mouseClick(segment(view, 1))
        compare(window.scene.state.meshtasticSectionIndex, 1)
        verify(!fit.visible)
    }

    function test_reconnectWithoutARadioOpensTheBaseTab() {
        const window = open()
        const reconnect = findChild(window.toolbar, "reconnectButton")
        compare(reconnect.Accessible.name, "Choose Meshtastic USB radio")
        verify(!harness.settingsOpened)
        mouseClick(reconnect)
        compare(harness.settingsTab, 1)
        verify(harness.settingsOpened)
    }

    function test_anAlertsOKClearsOnlyItsSource() {
        const window = open()
        harness.setModelError("The message could not be sent.")
        harness.setBluetoothError("The tracked devices could not be saved.")
        const modelAlert = findChild(window.content, "modelAlert")
        const bluetoothAlert = findChild(window.content, "bluetoothAlert")
        tryVerify(() => modelAlert.opened)
        verify(!bluetoothAlert.visible)

        const ok = modelAlert.standardButton(Dialog.Ok)
        mouseClick(ok)
        compare(harness.modelError, "")
        compare(harness.bluetoothError, "The tracked devices could not be saved.")
        tryVerify(() => bluetoothAlert.opened)
        keyClick(Qt.Key_Escape)
        compare(harness.bluetoothError, "")
    }

    // What the start told stays in the model's alert, and a later alert
    // shows beneath it; the alert's OK dismisses both.
    function test_theStartsNoticeStaysWithALaterAlertUntilOK() {
        const window = createTemporaryObject(frame, testCase, { scene: harness.mainSceneAfterAStartNotice() })
        const modelAlert = findChild(window.content, "modelAlert")
        tryVerify(() => modelAlert.opened)
        const shown = findChild(modelAlert.contentItem, "alertMessage")
        compare(shown.text, harness.startNotice)

        harness.setModelError("The message could not be sent.")
        compare(shown.text, harness.startNotice + "\n\nThe message could not be sent.")
        verify(modelAlert.opened)
        harness.clearModelError()  // the notice stays
        compare(shown.text, harness.startNotice)
        harness.setModelError("The message could not be sent.")

        mouseClick(modelAlert.standardButton(Dialog.Ok))
        compare(harness.modelError, "")
        tryVerify(() => !modelAlert.visible)
    }

    // An alert's default button takes Return.
    function test_returnPressesAnAlertsOK() {
        const window = open()
        // The keys go to the active window.
        testCase.Window.window.requestActivate()
        tryVerify(() => testCase.Window.active)
        harness.setModelError("The message could not be sent.")
        const alert = findChild(window.content, "modelAlert")
        tryVerify(() => alert.opened)
        keyClick(Qt.Key_Return)
        compare(harness.modelError, "")
        tryVerify(() => !alert.visible)
    }

    // Switching Map and Messages leaves the toolbar's controls where they
    // are: the segment just clicked stays under the pointer.
    function test_theToolbarsControlsStayInPlace() {
        const window = open()
        const network = findChild(window.toolbar, "networkPicker")
        const view = findChild(window.toolbar, "viewPicker")
        waitForRendering(window)
        const places = () => [network.mapToItem(null, 0, 0).x, view.mapToItem(null, 0, 0).x]
        const onMap = places()
        mouseClick(segment(view, 1))
        compare(window.scene.state.meshtasticSectionIndex, 1)
        waitForRendering(window)
        compare(places(), onMap)
        mouseClick(segment(view, 0))
        waitForRendering(window)
        compare(places(), onMap)
    }

    // A column the user has dragged keeps its width when the window is
    // resized, as long as the window has room for it.
    function test_draggedColumnsKeepTheirWidthsOverAResize() {
        const window = open()
        const content = window.content
        const sidebar = findChild(content, "sidebarColumn")
        const inspector = findChild(content, "inspectorColumn")
        waitForRendering(window)
        const drag = (column, dx) => {
            const at = column.mapToItem(content, column.width, column.height / 2)
            mousePress(content, at.x, at.y)
            for (let step = 1; step <= 4; ++step) mouseMove(content, at.x + dx * step / 4, at.y)
            mouseRelease(content, at.x + dx, at.y)
        }
        drag(sidebar, 40)
        tryCompare(sidebar, "width", 320)
        drag(findChild(content, "contentColumn"), 30)
        tryCompare(inspector, "width", 290)
        testCase.width = 1400
        waitForRendering(window)
        compare(sidebar.width, 320)
        compare(inspector.width, 290)
        testCase.width = 1320
        waitForRendering(window)
        compare(sidebar.width, 320)
        compare(inspector.width, 290)
    }

    // What a screen reader reads of the toolbar and the window's frame.
    function test_screenReadersReadWhatIsShown() {
        const window = open()
        waitForRendering(window)
        compare(harness.badlyNamedControls(window), [])
    }

    // A monitor's start notice (its file could not be read) shows in its
    // alert, a later alert of the monitor beneath it; the alert's OK takes
    // both.
    function test_aMonitorsStartNoticeGoesWithItsAlertsOK_data() {
        return [
            { tag: "Bluetooth", monitor: "bluetooth", alert: "bluetoothAlert" },
            { tag: "Local Network", monitor: "localNetwork", alert: "localNetworkAlert" }
        ]
    }
    function test_aMonitorsStartNoticeGoesWithItsAlertsOK(data) {
        const bluetooth = data.monitor === "bluetooth"
        const window = createTemporaryObject(frame, testCase,
                                             { scene: harness.mainSceneAfterAMonitorsStartNotice(data.monitor) })
        const alert = findChild(window.content, data.alert)
        tryVerify(() => alert.opened)
        compare(alert.message, harness.startNotice)

        if (bluetooth)
            harness.setBluetoothError("A later alert.")
        else
            harness.setLocalNetworkError("A later alert.")
        compare(alert.message, harness.startNotice + "\n\nA later alert.")
        verify(alert.opened)

        mouseClick(alert.standardButton(Dialog.Ok))
        compare(bluetooth ? harness.bluetoothError : harness.localNetworkError, "")
        tryVerify(() => !alert.visible)
    }

    // What the start tells of two files kept aside in a data folder some
    // 4,000 bytes deep, as it names them: far taller than the window.
    function veryLongNotice() {
        const folder = "/home/alex/" + "a-folder-of-the-data-folders-path/".repeat(117)
        let notice = ""
        for (const file of ["positions", "messages"]) {
            notice += "The file " + folder + file + ".json holds more than 10,000 records, more than Valdrun "
                    + "keeps there. It was kept as " + folder + file + ".json.unreadable-2026-12-15T201500Z.\n\n"
        }
        return notice + "The message could not be sent: the radio did not answer."
    }

    function openVeryLongAlert() {
        const window = open()
        harness.setModelError(veryLongNotice())
        const alert = findChild(window.content, "modelAlert")
        tryVerify(() => alert.opened)
        waitForRendering(window)
        return alert
    }

    // The top and bottom of `item` in the window (the alert's overlay).
    function verticalSpan(item, overlay) {
        const top = item.mapToItem(overlay, 0, 0).y
        return { top: top, bottom: top + item.height }
    }

    // An alert taller than its window stays within it, 20 points clear of
    // its edges, its title and OK in view, at the window's default and
    // minimum sizes; its text scrolls between them.
    function test_aTallAlertStaysWithinTheWindow_data() {
        return [
            { tag: "default size", width: 1320, height: 820 },
            { tag: "minimum size", width: 1080, height: 680 },
        ]
    }
    function test_aTallAlertStaysWithinTheWindow(data) {
        testCase.width = data.width
        testCase.height = data.height
        try {
            const alert = openVeryLongAlert()
            const overlay = alert.parent
            compare(overlay.height, data.height)
            const ok = alert.standardButton(Dialog.Ok)
            for (const item of [alert.header, ok]) {
                const span = () => verticalSpan(item, overlay)
                tryVerify(() => item.visible && span().top >= 0 && span().bottom <= overlay.height,
                          1000, item + " " + span().top + "…" + span().bottom + " in " + overlay.height)
            }
            // Clear of the window's edges, as it is of its sides.
            verify(alert.y >= 20 && alert.y + alert.height <= overlay.height - 20,
                   "alert " + alert.y + "…" + (alert.y + alert.height) + " in " + overlay.height)
            // The text lies between the title and OK, and is more than shows.
            const shown = findChild(alert.contentItem, "alertMessage")
            const scroller = shown.parent.parent
            const view = verticalSpan(scroller, overlay)
            verify(view.top >= verticalSpan(alert.header, overlay).bottom)
            verify(view.bottom <= verticalSpan(ok, overlay).top)
            verify(shown.height > 2 * scroller.height, shown.height + " in " + scroller.height)
        } finally {
            testCase.width = 1320
            testCase.height = 820
        }
    }

    // The text of a tall alert scrolls by wheel, by dragging (a touchpad's
    // flick), and by keys, down to its last line; Return still presses OK.
    function test_aTallAlertsTextScrollsToItsEnd_data() {
        const wheel = (scroller) => mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -120)
        const drag = (scroller) => mouseDrag(scroller, scroller.width / 2, scroller.height - 10, 0,
                                             -(scroller.height - 20))
        return [
            { tag: "wheel", scroll: wheel },
            { tag: "drag", scroll: drag },
            { tag: "Down", scroll: () => keyClick(Qt.Key_Down) },
            { tag: "Page Down", scroll: () => keyClick(Qt.Key_PageDown) },
            { tag: "End", scroll: () => keyClick(Qt.Key_End) },
        ]
    }
    function test_aTallAlertsTextScrollsToItsEnd(data) {
        // The keys go to the active window.
        testCase.Window.window.requestActivate()
        tryVerify(() => testCase.Window.active)
        const alert = openVeryLongAlert()
        const shown = findChild(alert.contentItem, "alertMessage")
        const scroller = shown.parent.parent
        compare(scroller.contentY, 0)

        data.scroll(scroller)
        tryVerify(() => scroller.contentY > 0)
        // On, until it moves no further.
        // Each step once the last has come to rest: a wheel's flick on a busy
        // machine may still be moving, or take one turn more to start.
        for (let tries = 0, stalls = 0; tries < 2000 && !scroller.atYEnd; ++tries) {
            tryVerify(() => !scroller.moving, 5000)
            const before = scroller.contentY
            data.scroll(scroller)
            tryVerify(() => !scroller.moving, 5000)
            stalls = scroller.contentY > before || scroller.atYEnd ? 0 : stalls + 1
            verify(stalls < 5, "stuck at " + before + " of " + scroller.contentHeight)
        }
        verify(scroller.atYEnd)
        // The text's last line is in view, above OK.
        const overlay = alert.parent
        const lastLine = shown.mapToItem(overlay, 0, shown.height).y
        const view = verticalSpan(scroller, overlay)
        verify(lastLine > view.top && lastLine <= view.bottom + 0.5,
               "text ends at " + lastLine + ", shown " + view.top + "…" + view.bottom)
        verify(lastLine <= verticalSpan(alert.standardButton(Dialog.Ok), overlay).top)

        keyClick(Qt.Key_Return)
        compare(harness.modelError, "")
        tryVerify(() => !alert.visible)
    }

    // Up, Page Up and Home scroll back; a short text does not scroll.
    function test_keysScrollAnAlertsTextBackAndNotPastItsEnds() {
        testCase.Window.window.requestActivate()
        tryVerify(() => testCase.Window.active)
        const alert = openVeryLongAlert()
        const shown = findChild(alert.contentItem, "alertMessage")
        const scroller = shown.parent.parent
        keyClick(Qt.Key_End)
        const end = scroller.contentY
        compare(end, scroller.contentHeight - scroller.height)
        keyClick(Qt.Key_End)
        compare(scroller.contentY, end)
        keyClick(Qt.Key_Up)
        verify(scroller.contentY < end)
        const up = scroller.contentY
        keyClick(Qt.Key_PageUp)
        verify(scroller.contentY < up - scroller.height / 2)
        keyClick(Qt.Key_Home)
        compare(scroller.contentY, 0)
        keyClick(Qt.Key_Up)
        compare(scroller.contentY, 0)
        keyClick(Qt.Key_Escape)
        compare(harness.modelError, "")

        harness.setModelError("The message could not be sent.")
        tryVerify(() => alert.opened)
        for (const key of [Qt.Key_Down, Qt.Key_PageDown, Qt.Key_End]) {
            keyClick(key)
            compare(scroller.contentY, 0)
        }
        compare(scroller.height, shown.height)
        keyClick(Qt.Key_Return)
        compare(harness.modelError, "")
    }
}

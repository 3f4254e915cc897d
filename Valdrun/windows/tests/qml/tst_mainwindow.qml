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
        const shown = modelAlert.contentChildren[0]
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
}

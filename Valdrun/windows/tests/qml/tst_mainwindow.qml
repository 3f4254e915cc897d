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
}

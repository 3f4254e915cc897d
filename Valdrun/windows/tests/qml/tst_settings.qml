import QtQuick
import QtQuick.Controls
import QtTest
import Valdrun.Ui

// The settings window: tabs follow the model, the General tab's controls
// reach the model and the Bluetooth monitor, the Base tab without settings
// shows its placeholder.
TestCase {
    id: testCase
    name: "Settings"
    width: 650
    height: 520
    visible: true
    when: windowShown

    Component {
        id: settingsView
        SettingsView {
            anchors.fill: parent
        }
    }

    function type(text) {
        for (const c of text)
            keyClick(c === " " ? Qt.Key_Space : c)
    }

    function open() {
        return createTemporaryObject(settingsView, testCase, { scene: harness.settingsScene() })
    }

    function test_theTabsAreTheModelsChoice() {
        const view = open()
        const tabs = findChild(view, "settingsTabs")
        compare(tabs.currentIndex, 0)
        mouseClick(tabs.itemAt(1))
        compare(harness.settingsTab, 1)
        const placeholder = findChild(view, "settingsUnavailable")
        tryVerify(() => placeholder.visible)
        verify(!findChild(view, "loraSection").visible)
        mouseClick(tabs.itemAt(2))
        compare(harness.settingsTab, 2)
    }

    function test_theRadiusSliderMovesInStepsOf25() {
        const view = open()
        const slider = findChild(view, "radiusSlider")
        const text = findChild(view, "radiusText")
        compare(text.text, "75 m")
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(harness.parkingRadius, 100)
        compare(text.text, "100 m")
    }

    function test_deliveryNeedsARecipient() {
        const view = open()
        const toggle = findChild(view, "deliveryToggle")
        const test = findChild(view, "testAlertButton")
        const field = findChild(view, "recipientField")
        verify(!toggle.enabled)
        verify(!test.enabled)

        field.forceActiveFocus()
        type("   ")
        verify(!toggle.enabled)
        compare(harness.iMessageStatus, "Not configured")

        type("a@b.example")
        verify(toggle.enabled)
        verify(test.enabled)
        compare(harness.iMessageStatus, "Ready, but off")
        mouseClick(toggle)
        compare(harness.iMessageStatus, "Enabled")

        // On Linux Messages cannot be reached: the monitor's failure shows.
        mouseClick(test)
        compare(harness.iMessageStatus, "Could not send")
        const alert = findChild(view, "messagesAlert")
        tryVerify(() => alert.opened)
        verify(harness.bluetoothError !== "")
        mouseClick(alert.standardButton(Dialog.Ok))
        compare(harness.bluetoothError, "")
    }

    // Every control of the settings has the name a sighted user reads.
    function test_screenReadersReadWhatIsShown() {
        const view = open()
        compare(harness.badlyNamedControls(view), [])
    }

    // The Bluetooth monitor's start notice (its file could not be read)
    // shows in the Messages alert too, and its OK takes it.
    function test_theMessagesAlertsOKTakesTheBluetoothStartNotice() {
        const view = createTemporaryObject(settingsView, testCase,
                                           { scene: harness.settingsSceneAfterAMonitorsStartNotice("bluetooth") })
        const alert = findChild(view, "messagesAlert")
        tryVerify(() => alert.opened)
        compare(alert.message, harness.startNotice)

        mouseClick(alert.standardButton(Dialog.Ok))
        compare(harness.bluetoothError, "")
        tryVerify(() => !alert.visible)
    }
}

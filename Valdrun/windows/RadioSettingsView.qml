import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The Base tab: the bridge, the base radio's connection and the USB ports,
// then the editor of the radio's LoRa settings (a working copy, applied only
// after the user confirms the summary of the changes).
ScrollView {
    id: tab
    objectName: "radioSettingsScroll"

    required property RadioSettingsPresenter presenter
    // The tab is on screen: the presenter lists the ports every 2 s meanwhile.
    property bool shown: false

    contentWidth: availableWidth
    // The tab is taller than the window: its scroll bar says so.
    ScrollBar.vertical.policy: ScrollBar.vertical.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

    Binding {
        target: tab.presenter
        property: "shown"
        value: tab.shown
    }

    ColumnLayout {
        width: tab.availableWidth
        spacing: 18

        FormSection {
            Layout.fillWidth: true
            title: "Meshtastic USB radio"

            MetricRow {
                Layout.fillWidth: true
                label: "Tarnwick"
                value: tab.presenter.bridgeStatus
            }
            MetricRow {
                Layout.fillWidth: true
                label: "USB connection"
                value: tab.presenter.connectionText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Status"
                value: tab.presenter.statusText
            }
            RowLayout {
                objectName: "portCount"
                visible: !tab.presenter.isConnected
                spacing: 6
                Icon {
                    name: tab.presenter.portCountSymbol
                    size: 16
                    color: Theme.secondary
                }
                Label {
                    text: tab.presenter.portCountText
                    color: Theme.secondary
                }
            }
            RowLayout {
                spacing: 8
                Button {
                    objectName: "scanAgainButton"
                    text: "Scan Again"
                    onClicked: tab.presenter.scanAgain()
                }
                Button {
                    objectName: "readButton"
                    visible: tab.presenter.isConnected
                    text: "Read from Radio"
                    onClicked: tab.presenter.readFromRadio()
                }
                Button {
                    objectName: "disconnectButton"
                    visible: tab.presenter.isConnected
                    text: "Disconnect"
                    onClicked: tab.presenter.disconnect()
                }
            }
            Caption {
                text: tab.presenter.caption
            }
        }

        ContentUnavailable {
            objectName: "settingsUnavailable"
            Layout.fillWidth: true
            visible: !tab.presenter.hasWorkingCopy
            symbol: "antenna.radiowaves.left.and.right.slash"
            title: "Radio settings unavailable"
            description: "Connect a Meshtastic radio by USB, then read its settings."
        }

        FormSection {
            objectName: "loraSection"
            Layout.fillWidth: true
            visible: tab.presenter.hasWorkingCopy
            title: "LoRa"

            LabeledRow {
                label: "Region"
                ComboBox {
                    objectName: "regionPicker"
                    Accessible.name: "Region"
                    Layout.preferredWidth: 240
                    model: tab.presenter.regionLabels
                    currentIndex: tab.presenter.regionIndex
                    displayText: currentIndex < 0 ? "" : currentText
                    onActivated: index => tab.presenter.regionIndex = index
                }
            }
            LabeledRow {
                label: "Modem preset"
                ComboBox {
                    objectName: "presetPicker"
                    Accessible.name: "Modem preset"
                    Layout.preferredWidth: 240
                    model: tab.presenter.presetLabels
                    currentIndex: tab.presenter.presetIndex
                    onActivated: index => tab.presenter.presetIndex = index
                }
            }
            LabeledRow {
                label: tab.presenter.hopLimitLabel
                SpinBox {
                    objectName: "hopsStepper"
                    Accessible.name: tab.presenter.hopLimitLabel
                    from: 1
                    to: 7
                    value: tab.presenter.hopLimit
                    onValueModified: tab.presenter.hopLimit = value
                }
            }
            LabeledRow {
                label: tab.presenter.frequencySlotLabel
                SpinBox {
                    objectName: "slotStepper"
                    Accessible.name: tab.presenter.frequencySlotLabel
                    from: 0
                    to: 255
                    value: tab.presenter.channelNum
                    onValueModified: tab.presenter.channelNum = value
                }
            }
            LabeledRow {
                label: "Transmit enabled"
                Switch {
                    objectName: "transmitToggle"
                    Accessible.name: "Transmit enabled"
                    checked: tab.presenter.txEnabled
                    onToggled: tab.presenter.txEnabled = checked
                }
            }
            LabeledRow {
                label: "RX boosted gain"
                Switch {
                    objectName: "boostToggle"
                    Accessible.name: "RX boosted gain"
                    checked: tab.presenter.rxBoostedGain
                    onToggled: tab.presenter.rxBoostedGain = checked
                }
            }
            LabeledRow {
                label: "Transmit power"
                Label {
                    objectName: "powerLabel"
                    text: tab.presenter.transmitPowerLabel
                    font.family: "monospace"
                }
                SpinBox {
                    objectName: "powerStepper"
                    Accessible.name: "Transmit power"
                    from: 0
                    to: 30
                    value: tab.presenter.txPower
                    onValueModified: tab.presenter.txPower = value
                }
            }
        }

        FormSection {
            Layout.fillWidth: true
            visible: tab.presenter.hasWorkingCopy

            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "recommendedButton"
                    text: "Recommended Corvane Setup"
                    onClicked: tab.presenter.applyRecommended()
                }
                Item {
                    Layout.fillWidth: true
                }
                ProminentButton {
                    objectName: "applyButton"
                    text: "Apply to Radio"
                    enabled: tab.presenter.hasChanges
                    onClicked: tab.presenter.requestApply()
                }
            }
            Caption {
                text: "The recommended setup uses EU868, LongFast, automatic frequency selection, three hops and the legal regional transmit-power default. Channel names and encryption keys are not changed."
            }
        }
    }

    AlertDialog {
        id: confirmation
        objectName: "applyConfirmation"
        parent: Overlay.overlay
        title: "Apply radio settings?"
        message: tab.presenter.changeSummary
        visible: tab.presenter.showingConfirmation

        footer: DialogButtonBox {
            Button {
                objectName: "cancelApplyButton"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmApplyButton"
                text: "Apply"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: tab.presenter.confirmApply()
        onRejected: tab.presenter.cancelApply()
    }
}

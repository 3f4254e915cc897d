import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// Thin view over BluetoothInspectorPresenter: every text and state comes
// from it, and edits and clicks go back to it.
Item {
    id: inspector

    required property BluetoothInspectorPresenter presenter

    objectName: "bluetoothInspector"

    ContentUnavailable {
        objectName: "inspectorPlaceholder"
        anchors.fill: parent
        visible: !inspector.presenter.showsDevice
        symbol: "dot.radiowaves.left.and.right"
        title: inspector.presenter.placeholderTitle
        description: inspector.presenter.placeholderDescription
    }

    InspectorScrollView {
        anchors.fill: parent
        visible: inspector.presenter.showsDevice

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    name: "dot.radiowaves.left.and.right"
                    color: Theme.blue
                    size: 20
                }
                Label {
                    objectName: "inspectorTitle"
                    Layout.fillWidth: true
                    text: inspector.presenter.title
                    textFormat: Text.PlainText
                    font.pointSize: Theme.title2.pointSize
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
            }
            Label {
                text: inspector.presenter.subtitle
                textFormat: Text.PlainText
                color: Theme.secondary
            }
        }

        FormSection {
            objectName: "trackingGroup"
            Layout.fillWidth: true
            visible: inspector.presenter.isTracked
            title: "Tracking"

            TextField {
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: "Device name"
                // The placeholder is the field's only label; Qt gives it to
                // screen readers as a description, not as the name.
                Accessible.name: placeholderText
                text: inspector.presenter.name
                onTextEdited: inspector.presenter.rename(text)
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Last heard"
                value: inspector.presenter.lastHeardText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Last signal"
                value: inspector.presenter.lastSignalText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Status"
                value: inspector.presenter.statusText
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.separator
            }
            LabeledRow {
                label: "Alert when signal is lost"
                Switch {
                    objectName: "lossAlertSwitch"
                    Accessible.name: "Alert when signal is lost"
                    checked: inspector.presenter.lossAlertEnabled
                    onToggled: inspector.presenter.lossAlertEnabled = checked
                }
            }
            AlertDelayPicker {
                visible: inspector.presenter.lossAlertEnabled
                choices: inspector.presenter.alertDelayChoices
                currentIndex: inspector.presenter.alertDelayIndex
                onChosen: index => inspector.presenter.chooseAlertDelay(index)
            }
            Caption {
                text: inspector.presenter.trackingCaption
            }
        }

        FormSection {
            objectName: "signalGroup"
            Layout.fillWidth: true
            title: "Signal"

            MetricRow {
                Layout.fillWidth: true
                label: "Strength"
                value: inspector.presenter.strengthText
            }
            MetricRow {
                Layout.fillWidth: true
                visible: inspector.presenter.isLive
                label: "Proximity"
                value: inspector.presenter.proximityText
            }
            MetricRow {
                Layout.fillWidth: true
                visible: inspector.presenter.isLive
                label: "Last seen"
                value: inspector.presenter.liveLastSeenText
            }
            MetricRow {
                Layout.fillWidth: true
                visible: inspector.presenter.isLive
                label: "Measurements"
                value: inspector.presenter.measurementsText
            }
        }

        FormSection {
            objectName: "locationGroup"
            Layout.fillWidth: true
            visible: inspector.presenter.hasLocation
            title: "Last seen location"

            MetricRow {
                Layout.fillWidth: true
                label: "Latitude"
                value: inspector.presenter.latitudeText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Longitude"
                value: inspector.presenter.longitudeText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Recorded"
                value: inspector.presenter.lastHeardText
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10

            ProminentButton {
                objectName: "findButton"
                visible: inspector.presenter.isLive
                text: inspector.presenter.findButtonText
                onClicked: inspector.presenter.toggleFinding()
            }
            Button {
                objectName: "trackButton"
                visible: inspector.presenter.showsTrackButton
                text: "Track This Device"
                onClicked: inspector.presenter.track()
            }
            Button {
                objectName: "stopTrackingButton"
                visible: inspector.presenter.isTracked
                text: "Stop Tracking"
                palette.buttonText: Theme.red
                onClicked: inspector.presenter.stopTracking()
            }
            Caption {
                text: inspector.presenter.actionsCaption
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The Local Network inspector: the selected device's header, its status on
// the network, its tracking settings, the services it announced and the
// Forget button, or a placeholder when nothing is selected.
Item {
    id: inspector

    required property LocalNetworkInspectorPresenter presenter

    objectName: "localNetworkInspector"

    ContentUnavailable {
        objectName: "inspectorPlaceholder"
        anchors.fill: parent
        visible: !inspector.presenter.showsDevice
        symbol: "network"
        title: inspector.presenter.placeholderTitle
        description: inspector.presenter.placeholderDescription
    }

    InspectorScrollView {
        anchors.fill: parent
        visible: inspector.presenter.showsDevice

        // Header.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 7
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icon {
                    name: inspector.presenter.kindSymbol
                    color: inspector.presenter.isOnline ? Theme.green : Theme.secondary
                    size: 20
                }
                Label {
                    objectName: "inspectorTitle"
                    Layout.fillWidth: true
                    text: inspector.presenter.name
                    textFormat: Text.PlainText
                    font.pointSize: Theme.title2.pointSize
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
            }
            Label {
                text: inspector.presenter.presence
                textFormat: Text.PlainText
                color: Theme.secondary
            }
        }

        FormSection {
            objectName: "statusGroup"
            Layout.fillWidth: true
            title: "Status"

            MetricRow {
                Layout.fillWidth: true
                label: "State"
                value: inspector.presenter.stateText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Last seen"
                value: inspector.presenter.lastSeenText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Domain"
                value: inspector.presenter.domainText
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Interface"
                value: inspector.presenter.interfaceText
            }
        }

        FormSection {
            objectName: "trackingGroup"
            Layout.fillWidth: true
            visible: inspector.presenter.isTracked
            title: "Tracking"

            LabeledRow {
                label: "Alert when this device leaves the network"
                Switch {
                    objectName: "lossAlertSwitch"
                    Accessible.name: "Alert when this device leaves the network"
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
            MetricRow {
                objectName: "monitorRow"
                Layout.fillWidth: true
                visible: inspector.presenter.lossAlertEnabled
                label: "Monitor"
                value: inspector.presenter.monitorText
            }
            Caption {
                visible: inspector.presenter.lossAlertEnabled
                text: inspector.presenter.alarmCaption
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.separator
            }
            Button {
                objectName: "stopTrackingButton"
                text: "Stop Tracking"
                palette.buttonText: Theme.red
                onClicked: inspector.presenter.stopTracking()
            }
        }

        ProminentButton {
            objectName: "trackButton"
            visible: !inspector.presenter.isTracked
            text: "Track This Device"
            onClicked: inspector.presenter.track()
        }

        FormSection {
            objectName: "servicesGroup"
            Layout.fillWidth: true
            title: "Services"

            Repeater {
                model: inspector.presenter.services
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Icon {
                        name: "bonjour"
                        color: Theme.blue
                        size: 16
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            text: modelData.name
                            textFormat: Text.PlainText
                        }
                        Label {
                            text: modelData.type
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.secondary
                        }
                    }
                }
            }
        }

        Button {
            objectName: "forgetButton"
            text: "Forget Device"
            palette.buttonText: Theme.red
            onClicked: inspector.presenter.forget()
        }
    }
}

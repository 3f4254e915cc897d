import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The Meshtastic inspector: the selected node's header and status, the guard
// panel for the guarded node (else its Message and Guard buttons), and its
// latest position with the control for its path of the last 24 hours.
Loader {
    id: inspector

    required property MainWindowScene scene
    readonly property NodeInspectorPresenter presenter: scene.nodeInspector

    sourceComponent: presenter.hasNode ? details : placeholder

    Component {
        id: placeholder
        ContentUnavailable {
            objectName: "selectDevicePlaceholder"
            symbol: "sensor.tag.radiowaves.forward"
            title: "Select a device"
            description: "Choose a tracker to see its status and history."
        }
    }

    Component {
        id: details
        InspectorScrollView {
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Icon {
                        objectName: "inspectorIcon"
                        name: inspector.presenter.iconSymbol
                        size: 22
                        color: Theme[inspector.presenter.iconColour]
                    }
                    Label {
                        objectName: "inspectorTitle"
                        Layout.fillWidth: true
                        text: inspector.presenter.title
                        textFormat: Text.PlainText
                        font.family: Theme.title2.family
                        font.pointSize: Theme.title2.pointSize
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                    }
                }
                Label {
                    objectName: "inspectorSubtitle"
                    Layout.fillWidth: true
                    text: inspector.presenter.subtitle
                    textFormat: Text.PlainText
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                }
            }

            FormSection {
                Layout.fillWidth: true
                title: "Status"
                MetricRow { Layout.fillWidth: true; label: "Last seen"; value: inspector.presenter.lastSeen }
                MetricRow { Layout.fillWidth: true; label: "Power"; value: inspector.presenter.power }
                MetricRow { Layout.fillWidth: true; label: "Signal"; value: inspector.presenter.signal }
                MetricRow { Layout.fillWidth: true; label: "Hops"; value: inspector.presenter.hops }
                MetricRow { Layout.fillWidth: true; label: "Connection"; value: inspector.presenter.connection }
                MetricRow { Layout.fillWidth: true; label: "Hardware"; value: inspector.presenter.hardware }
            }

            FormSection {
                objectName: "guardingSection"
                Layout.fillWidth: true
                visible: inspector.presenter.isGuarded
                title: "Guarding"
                GuardPanel {
                    Layout.fillWidth: true
                    presenter: inspector.scene.guardPanel
                }
            }
            RowLayout {
                visible: !inspector.presenter.isGuarded
                ProminentButton {
                    objectName: "messageButton"
                    text: "Message"
                    onClicked: inspector.presenter.message()
                }
                Button {
                    objectName: "guardButton"
                    visible: inspector.presenter.showsGuardButton
                    text: "Guard This Device"
                    onClicked: inspector.presenter.guardDevice()
                }
            }

            FormSection {
                objectName: "positionSection"
                Layout.fillWidth: true
                visible: inspector.presenter.hasPosition
                title: "Latest position"
                MetricRow { Layout.fillWidth: true; label: "Latitude"; value: inspector.presenter.latitude }
                MetricRow { Layout.fillWidth: true; label: "Longitude"; value: inspector.presenter.longitude }
                MetricRow { Layout.fillWidth: true; label: "Received"; value: inspector.presenter.received }
                MetricRow { Layout.fillWidth: true; label: "Recorded points"; value: inspector.presenter.recordedPoints }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.separator
                }
                MetricRow { Layout.fillWidth: true; label: "Last 24 hours"; value: inspector.presenter.recentPoints }
                // A disabled button takes no hover: the tooltip lives on its frame.
                Item {
                    implicitWidth: movementButton.implicitWidth
                    implicitHeight: movementButton.implicitHeight
                    HoverHandler {
                        id: movementHover
                    }
                    ToolTip.visible: movementHover.hovered
                    ToolTip.text: inspector.presenter.movementToolTip
                    Button {
                        id: movementButton
                        objectName: "movementButton"
                        text: inspector.presenter.movementButtonTitle
                        enabled: inspector.presenter.canToggleMovement
                        onClicked: inspector.presenter.toggleMovement()
                    }
                }
            }
        }
    }
}

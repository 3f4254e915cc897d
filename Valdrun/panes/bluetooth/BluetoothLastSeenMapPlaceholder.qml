import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// Stands in for the last-seen map (BluetoothLastSeenMap, made with the maps)
// until that map is part of the application: the marker of the recorded
// place on a plain background, with the map's caption panel. It takes the
// map's properties, so BluetoothContent.qml swaps one for the other.
Rectangle {
    id: map

    property string deviceID
    property string name
    property real latitude
    property real longitude
    property string lastSeenText
    property string lastSignalText

    objectName: "lastSeenMap"
    color: Theme.controlBackground

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 6

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 42
            height: 42
            radius: 21
            color: Theme.blue
            Icon {
                anchors.centerIn: parent
                name: "dot.radiowaves.left.and.right"
                color: Theme.white
                size: 22
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: map.name
            textFormat: Text.PlainText
            font: Theme.caption
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: caption.implicitHeight + 28
        radius: 14
        color: Theme.windowBackground
        border.color: Theme.separator

        RowLayout {
            id: caption
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12

            Icon {
                name: "location.fill"
                color: Theme.blue
                size: 18
            }
            ColumnLayout {
                spacing: 2
                Label {
                    text: "Last seen with this Mac"
                    font.weight: Font.DemiBold
                }
                Label {
                    text: map.lastSeenText
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.secondary
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                text: map.lastSignalText
                color: Theme.secondary
            }
        }
    }
}

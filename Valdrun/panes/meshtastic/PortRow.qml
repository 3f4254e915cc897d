import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A USB serial device in the sidebar: a connector symbol, the device's title
// and file name, and its button ("Verify & Connect", or "Disconnect" for the
// active base station). Titles may be names a radio reported: plain text.
RowLayout {
    id: row

    property string title
    property string fileName
    property string iconColour: "accent"
    property string buttonText
    property bool buttonEnabled: true
    // The prominent style of the button that starts something.
    property bool prominent: false
    signal activated

    spacing: 10

    Icon {
        Layout.leftMargin: 14
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        name: "cable.connector"
        size: 17
        color: Theme[row.iconColour]
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            objectName: "portTitle"
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Label {
            objectName: "portFileName"
            Layout.fillWidth: true
            text: row.fileName
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.secondary
            elide: Text.ElideMiddle
        }
    }
    Button {
        objectName: "portButton"
        Layout.rightMargin: 10
        text: row.buttonText
        highlighted: row.prominent
        enabled: row.buttonEnabled
        onClicked: row.activated()
    }
}

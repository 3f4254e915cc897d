import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A USB serial device in the sidebar: a connector symbol, the device's title
// and file name, and its button ("Verify & Connect", or "Disconnect" for the
// active base station), with 4 points above and below the whole row. Titles
// may be names a radio reported: plain text.
Item {
    id: row

    property string title
    property string fileName
    property string iconColour: "accent"
    property string buttonText
    property bool buttonEnabled: true
    // The prominent style of the button that starts something.
    property bool prominent: false
    // Whether Tab stops at the button (a row of a list that takes the keys
    // itself leaves it to the mouse).
    property bool buttonTakesTab: true
    signal activated

    // The button under the texts, not beside them; by default where beside
    // them it would cut a text (from implicit widths only, which do not
    // follow the row's own width).
    property bool buttonBelow: layout.anchors.leftMargin + icon.implicitWidth + layout.columnSpacing
                                        + Math.max(titleLabel.implicitWidth, fileNameLabel.implicitWidth)
                                        + layout.columnSpacing + button.implicitWidth + layout.anchors.rightMargin
                                        > width

    implicitWidth: layout.implicitWidth + layout.anchors.leftMargin + layout.anchors.rightMargin
    implicitHeight: layout.implicitHeight + layout.anchors.topMargin + layout.anchors.bottomMargin

    GridLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        columns: 3
        columnSpacing: 10
        rowSpacing: 6

        Icon {
            id: icon
            Layout.row: 0
            Layout.column: 0
            name: "cable.connector"
            size: 17
            color: Theme[row.iconColour]
        }
        ColumnLayout {
            Layout.row: 0
            Layout.column: 1
            Layout.columnSpan: row.buttonBelow ? 2 : 1
            Layout.fillWidth: true
            spacing: 2
            OneLineLabel {
                id: titleLabel
                objectName: "portTitle"
                Layout.fillWidth: true
                text: row.title
                font.weight: Font.Medium
            }
            Label {
                id: fileNameLabel
                objectName: "portFileName"
                Layout.fillWidth: true
                text: row.fileName
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
                elide: Text.ElideMiddle
            }
        }
        Loader {
            id: button
            Layout.row: row.buttonBelow ? 1 : 0
            Layout.column: row.buttonBelow ? 1 : 2
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            sourceComponent: row.prominent ? prominentButton : plainButton
        }
    }

    // The button, in the style the row asks for. Its title may hold "&&" for
    // one "&", which a screen reader reads as it shows.
    Component {
        id: prominentButton
        ProminentButton {
            objectName: "portButton"
            text: row.buttonText
            Accessible.name: row.buttonText.replace(/&&/g, "&")
            enabled: row.buttonEnabled
            focusPolicy: row.buttonTakesTab ? Qt.StrongFocus : Qt.ClickFocus
            onClicked: row.activated()
        }
    }
    Component {
        id: plainButton
        Button {
            objectName: "portButton"
            text: row.buttonText
            Accessible.name: row.buttonText.replace(/&&/g, "&")
            enabled: row.buttonEnabled
            focusPolicy: row.buttonTakesTab ? Qt.StrongFocus : Qt.ClickFocus
            onClicked: row.activated()
        }
    }
}

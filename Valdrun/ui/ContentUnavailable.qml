import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The empty-state presentation: a large symbol, a title, a description and
// optional action buttons (the children), centred in the space it is given.
// Titles may be names a device announced: every text is plain.
Item {
    id: root

    property string symbol
    property string title
    property string description
    property real padding: 20
    default property alias actions: actionRow.data

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 2 * root.padding)
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 4
            name: root.symbol
            size: 44
            color: Theme.secondary
            visible: root.symbol !== ""
        }
        Label {
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font: Theme.title2
            color: Theme.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: text !== ""
        }
        Label {
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            Layout.alignment: Qt.AlignHCenter
            text: root.description
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: text !== ""
        }
        RowLayout {
            id: actionRow
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: children.length > 0
        }
    }
}

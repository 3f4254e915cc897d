import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A form row: the label on the leading side (wrapped when the row is narrow),
// the controls (the children) on the trailing side, centred on each other.
//
// Laid out by hand: a layout gives a wrapped text the height it had at the
// width of an earlier pass and keeps it; a row first laid out unseen, at no
// width, kept a label one word per line tall and drew its controls far below.
Item {
    id: row

    property string label
    default property alias controls: trailing.data

    readonly property real spacing: 8

    Layout.fillWidth: true
    implicitWidth: labelText.implicitWidth + spacing + trailing.implicitWidth
    implicitHeight: Math.max(labelText.height, trailing.implicitHeight)

    Label {
        id: labelText
        objectName: "rowLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - trailing.implicitWidth - row.spacing)
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    RowLayout {
        id: trailing
        objectName: "rowControls"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}

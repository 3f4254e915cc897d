import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A form row: the label on the leading side, the controls (the children) on
// the trailing side.
RowLayout {
    id: row

    property string label
    default property alias controls: trailing.data

    Layout.fillWidth: true
    spacing: 8

    Label {
        text: row.label
        textFormat: Text.PlainText
    }
    Item {
        Layout.fillWidth: true
    }
    RowLayout {
        id: trailing
        spacing: 8
    }
}

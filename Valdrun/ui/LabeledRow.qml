import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A form row: the label on the leading side (wrapped when the row is narrow),
// the controls (the children) on the trailing side.
RowLayout {
    id: row

    property string label
    default property alias controls: trailing.data

    Layout.fillWidth: true
    spacing: 8

    Label {
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    RowLayout {
        id: trailing
        spacing: 8
    }
}

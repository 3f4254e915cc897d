import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// One fact of an inspector: the label dimmed on the leading side, the value on
// the trailing side, both on one text baseline. The value may be a name a
// device announced: it is shown as plain text.
RowLayout {
    id: row

    property string label
    property string value

    spacing: 8

    Label {
        Layout.alignment: Qt.AlignBaseline
        text: row.label
        textFormat: Text.PlainText
        color: Theme.secondary
    }
    Item {
        Layout.fillWidth: true
    }
    Label {
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        Layout.preferredWidth: implicitWidth
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
    }
}

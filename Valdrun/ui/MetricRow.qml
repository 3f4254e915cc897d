import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// One fact of an inspector: the label dimmed on the leading side, the value on
// the trailing side, both on one text baseline. The value may be a name a
// device announced: it is shown as plain text, wrapped when it does not fit.
//
// Laid out by hand: a layout gives a wrapped text the height it had at the
// width of an earlier pass, and keeps it. The value takes all the width the
// label leaves and sets its lines on the trailing side: a width bound to its
// own implicit width loops as wrapping changes that width.
Item {
    id: row

    property string label
    property string value

    readonly property real spacing: 8

    implicitWidth: labelText.implicitWidth + spacing + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.height)

    Label {
        id: labelText
        text: row.label
        textFormat: Text.PlainText
        color: Theme.secondary
    }
    Label {
        id: valueText
        anchors.right: parent.right
        anchors.baseline: labelText.baseline
        width: Math.max(0, row.width - labelText.implicitWidth - row.spacing)
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
    }
}

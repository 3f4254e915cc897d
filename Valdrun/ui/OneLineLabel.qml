import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// One line of plain text (elided at its end) whose height and baseline are
// its font's, whatever characters it shows: a character that only a fallback
// font draws (the isolates around a name, a script the font lacks) would
// otherwise raise the line, and the row it stands in, by that font's taller
// ascent and descent. Its text is set on the font's own baseline.
Item {
    id: line

    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property alias elide: label.elide
    readonly property alias truncated: label.truncated
    readonly property alias contentWidth: label.contentWidth

    implicitWidth: label.implicitWidth
    implicitHeight: metrics.height
    baselineOffset: metrics.ascent

    Label {
        id: label
        width: parent.width
        anchors.baseline: parent.top
        anchors.baselineOffset: metrics.ascent
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    FontMetrics {
        id: metrics
        font: label.font
    }
}

import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// One entry of a picker's popup whose model holds maps with "title" and
// "divider": a divider is a line that cannot be chosen. Titles may be names
// from the mesh: plain text.
ItemDelegate {
    id: entry

    required property int index
    required property var modelData
    required property ComboBox picker

    readonly property bool isDivider: modelData.divider === true

    width: picker.width
    enabled: !isDivider
    highlighted: picker.highlightedIndex === index
    implicitHeight: isDivider ? 9 : implicitContentHeight + topPadding + bottomPadding
    // The entry's name for a screen reader too; a divider is no entry to it.
    text: isDivider ? "" : modelData.title
    Accessible.ignored: isDivider
    contentItem: Label {
        text: entry.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: entry.highlighted ? entry.palette.highlightedText : Theme.primary
    }
    Rectangle {
        visible: entry.isDivider
        x: 8
        width: parent.width - 16
        height: 1
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.separator
    }
}

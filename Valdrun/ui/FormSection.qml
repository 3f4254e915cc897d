import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// One section of a grouped form: an optional header above a rounded box that
// stacks the section's rows (the children).
ColumnLayout {
    id: section

    property string title
    default property alias rows: box.data

    spacing: 6

    Label {
        Layout.leftMargin: 4
        text: section.title
        textFormat: Text.PlainText
        font: Theme.headline
        visible: text !== ""
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 24
        radius: 8
        color: Theme.controlBackground
        border.color: Theme.separator
        // The fields it holds stand out from it.
        palette.base: Theme.fieldBackground

        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
        }
    }
}

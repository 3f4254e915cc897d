import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Valdrun.Ui

// "Alert after" with a menu of delays. `choices` are maps of "label" and
// "dividerBefore"; `currentIndex` -1 (a stored delay that is no choice) shows
// no selection until the user picks one.
LabeledRow {
    id: picker

    property var choices: []
    property int currentIndex: -1

    signal chosen(int index)

    label: "Alert after"

    ComboBox {
        id: combo
        objectName: "alertDelayPicker"
        Accessible.name: picker.label
        Layout.preferredWidth: 150
        model: picker.choices
        textRole: "label"
        currentIndex: picker.currentIndex
        displayText: currentIndex < 0 ? "" : currentText
        onActivated: index => picker.chosen(index)

        // A drawn chevron: the style's tinted arrow image keeps its texture
        // alive after the window is gone (Qt 6.4), which the sanitizer reports.
        indicator: Shape {
            x: combo.width - width - combo.rightPadding + 4
            y: (combo.height - height) / 2
            width: 10
            height: 6
            ShapePath {
                strokeColor: combo.enabled ? Theme.primary : Theme.secondary
                strokeWidth: 1.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 1
                startY: 1
                PathLine { x: 5; y: 5 }
                PathLine { x: 9; y: 1 }
            }
        }

        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : implicitWidth
            text: modelData.label
            highlighted: combo.highlightedIndex === index
            topPadding: modelData.dividerBefore ? 13 : 6

            Rectangle {
                visible: parent.modelData.dividerBefore
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 3
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                height: 1
                color: Theme.separator
            }
        }
    }
}

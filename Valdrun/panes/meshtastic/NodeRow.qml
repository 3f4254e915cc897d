import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// One mesh node in the sidebar: its symbol, its name, when it was last heard
// and its battery, then a badge for being heard directly or for having a
// position. Names come from the mesh: every text is plain.
RowLayout {
    id: row

    property string title
    property string lastHeard
    property string battery
    property string symbol
    property string symbolColour: "blue"
    // The badges (at most one): maps of "symbol", "colour" and "tooltip".
    property var badges: []

    spacing: 11

    Item {
        Layout.preferredWidth: 24
        Layout.preferredHeight: icon.height
        Icon {
            id: icon
            anchors.centerIn: parent
            name: row.symbol
            size: 17
            color: Theme[row.symbolColour]
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        OneLineLabel {
            objectName: "nodeTitle"
            Layout.fillWidth: true
            text: row.title
        }
        RowLayout {
            spacing: 6
            Label {
                objectName: "lastHeard"
                text: row.lastHeard
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
            }
            Label {
                objectName: "battery"
                visible: row.battery !== ""
                text: row.battery
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
            }
        }
    }
    Repeater {
        model: row.badges
        delegate: Item {
            id: badge
            required property var modelData
            objectName: "badge-" + modelData.symbol
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20

            Icon {
                anchors.centerIn: parent
                name: badge.modelData.symbol
                size: 12
                color: Theme[badge.modelData.colour]
            }
            HoverHandler {
                id: badgeHover
            }
            ToolTip.visible: badgeHover.hovered && modelData.tooltip !== ""
            ToolTip.text: modelData.tooltip
        }
    }
}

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
    property string iconSymbol
    property string iconColour: "blue"
    property string badgeSymbol
    property string badgeColour: "secondary"
    property string badgeToolTip

    spacing: 11

    Item {
        Layout.preferredWidth: 24
        Layout.preferredHeight: icon.height
        Icon {
            id: icon
            anchors.centerIn: parent
            name: row.iconSymbol
            size: 17
            color: Theme[row.iconColour]
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        Label {
            objectName: "nodeTitle"
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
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
    Item {
        objectName: "badge"
        visible: row.badgeSymbol !== ""
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20

        Icon {
            anchors.centerIn: parent
            name: row.badgeSymbol
            size: 12
            color: row.badgeSymbol === "" ? Theme.secondary : Theme[row.badgeColour]
        }
        HoverHandler {
            id: badgeHover
        }
        ToolTip.visible: badgeHover.hovered && row.badgeToolTip !== ""
        ToolTip.text: row.badgeToolTip
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// One device of a sidebar: its leading symbol, its name over a one-line
// subtitle, and its badges (small symbols with a tooltip each). The presenter
// decides every text, symbol and colour; names come from the devices
// themselves and are shown as plain text.
Item {
    id: row

    required property int index
    required property string name
    required property string subtitle
    required property string symbol
    required property string symbolColour
    required property var badges

    signal clicked()

    implicitWidth: layout.implicitWidth + 24
    implicitHeight: layout.implicitHeight + 8
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name

    MouseArea {
        anchors.fill: parent
        onClicked: row.clicked()
    }

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 11

        Item {
            Layout.preferredWidth: 24
            Layout.fillHeight: true
            Icon {
                anchors.centerIn: parent
                name: row.symbol
                color: Theme[row.symbolColour]
                size: 18
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            OneLineLabel {
                objectName: "rowName"
                Layout.fillWidth: true
                text: row.name
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: row.subtitle
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Repeater {
            model: row.badges
            delegate: Icon {
                required property var modelData
                objectName: "badge-" + modelData.symbol
                name: modelData.symbol
                color: Theme[modelData.colour]
                size: 13
                ToolTip.visible: badgeHover.hovered
                ToolTip.text: modelData.tooltip
                HoverHandler {
                    id: badgeHover
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// One message as a chat bubble: outgoing ones on the trailing side in the
// accent colour, received ones on the leading side; a header with the sender
// (received) and the channel (to everyone), the selectable text, the time.
// Names and texts come from the mesh: all plain text.
RowLayout {
    id: bubble

    property string text
    property string sender
    property string channel
    property bool showsSender
    property bool showsChannel
    property bool isOutgoing
    property string time

    // No bubble comes closer than this to the list's other edge.
    readonly property real margin: 80
    readonly property real textWidthLimit: Math.max(60, width - margin - 2 * 12 - spacing)

    Item {
        visible: bubble.isOutgoing
        Layout.fillWidth: true
        Layout.minimumWidth: bubble.margin
    }
    ColumnLayout {
        spacing: 5
        Layout.alignment: bubble.isOutgoing ? Qt.AlignRight : Qt.AlignLeft

        RowLayout {
            Layout.alignment: bubble.isOutgoing ? Qt.AlignRight : Qt.AlignLeft
            visible: bubble.showsSender || bubble.showsChannel
            spacing: 6
            Label {
                objectName: "bubbleSender"
                visible: bubble.showsSender
                text: bubble.sender
                textFormat: Text.PlainText
                font.family: Theme.caption.family
                font.pointSize: Theme.caption.pointSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.maximumWidth: bubble.textWidthLimit
            }
            Label {
                objectName: "bubbleChannel"
                visible: bubble.showsChannel
                text: bubble.channel
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
            }
        }
        Rectangle {
            Layout.alignment: bubble.isOutgoing ? Qt.AlignRight : Qt.AlignLeft
            implicitWidth: body.width + 24
            implicitHeight: body.implicitHeight + 18
            radius: 13
            color: bubble.isOutgoing ? Theme.accent : Theme.controlBackground
            border.color: bubble.isOutgoing ? "transparent" : Theme.separator

            TextEdit {
                id: body
                objectName: "bubbleText"
                Accessible.name: bubble.text
                x: 12
                y: 9
                width: Math.min(naturalWidth.implicitWidth + 1, bubble.textWidthLimit)
                text: bubble.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Theme.body
                color: bubble.isOutgoing ? Theme.white : Theme.primary
                selectionColor: bubble.isOutgoing ? Qt.darker(Theme.accent, 1.6) : Theme.accent
                selectedTextColor: Theme.white

                // The widest line unwrapped, which a short message's bubble hugs.
                Text {
                    id: naturalWidth
                    visible: false
                    font: body.font
                    text: bubble.text
                    textFormat: Text.PlainText
                }
            }
        }
        Label {
            objectName: "bubbleTime"
            Layout.alignment: bubble.isOutgoing ? Qt.AlignRight : Qt.AlignLeft
            text: bubble.time
            font: Theme.caption
            color: Theme.secondary
        }
    }
    Item {
        visible: !bubble.isOutgoing
        Layout.fillWidth: true
        Layout.minimumWidth: bubble.margin
    }
}

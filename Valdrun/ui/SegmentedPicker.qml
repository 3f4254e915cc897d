import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// A row of mutually exclusive choices drawn as joined buttons. `currentIndex`
// shows the choice; a click emits `activated` and leaves changing the value to
// whoever owns it (a presenter), so the picker never holds state of its own.
// -1 shows no choice. `title` names the picker for assistive technology.
Row {
    id: picker

    property string title
    property var options: []
    property int currentIndex: -1
    signal activated(int index)

    spacing: -1
    Accessible.role: Accessible.PageTabList
    Accessible.name: title

    Repeater {
        model: picker.options
        delegate: Button {
            required property int index
            required property string modelData

            objectName: "segment" + index
            width: picker.width > 0 ? (picker.width - (picker.options.length - 1) * picker.spacing) / picker.options.length : implicitWidth
            text: modelData
            checkable: true
            checked: index === picker.currentIndex
            padding: 4
            background: Rectangle {
                implicitHeight: 26
                radius: 4
                color: parent.checked ? Theme.accent : parent.down ? Theme.separator : Theme.controlBackground
                border.color: parent.checked ? Theme.accent : Theme.secondary
                border.width: 1
                opacity: parent.enabled ? 1 : 0.5
            }
            contentItem: Label {
                text: parent.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: parent.checked ? parent.palette.highlightedText : Theme.primary
            }
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.PageTab
            Accessible.name: modelData
            // A click toggles `checked`; put it back under the owner's control.
            onClicked: {
                checked = Qt.binding(() => index === picker.currentIndex)
                picker.activated(index)
            }
        }
    }
}

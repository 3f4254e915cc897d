import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The vertical scroll view of an inspector: its children in one column, 24
// apart, padded 20 on every side and as wide as the view. Its scroll bar
// shows whenever the column is taller than the view. A control in the column
// that takes the focus (Tab, a screen reader) is scrolled into view.
ScrollView {
    id: scroll

    default property alias blocks: column.data

    contentWidth: availableWidth
    // The padding scrolls with the blocks.
    contentHeight: column.implicitHeight + 40
    ScrollBar.vertical.policy: ScrollBar.vertical.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: scroll.availableWidth - 40
        spacing: 24
    }

    Connections {
        target: scroll.Window.window
        function onActiveFocusItemChanged() { scroll.reveal(scroll.Window.activeFocusItem) }
    }

    function reveal(item) {
        let at = item
        while (at && at !== column) at = at.parent
        if (!at) return
        const flickable = scroll.contentItem
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top < flickable.contentY) {
            flickable.contentY = Math.max(0, top - 20)
        } else if (bottom > flickable.contentY + flickable.height) {
            flickable.contentY = Math.min(bottom + 20, flickable.contentHeight) - flickable.height
        }
    }
}

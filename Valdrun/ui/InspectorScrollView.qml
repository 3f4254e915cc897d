import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The vertical scroll view of an inspector: one column of blocks (the
// children), 24 apart, padded 20 on every side and as wide as the view. Its
// scroll bar shows whenever the blocks are taller than the view.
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
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// An alert over its window: a bold title and a message (plain text), with the
// buttons the user of this component gives it (standardButtons or a footer).
// It is as tall as its message needs, up to its window's height less a
// margin; a longer message scrolls between the title and the buttons, which
// stay in view (wheel, touchpad, dragging, and the keys below).
// Open, it takes the keys: Return and Enter press its default button (the
// accepting one; a button the user has tabbed to takes them itself), Escape
// closes it, Up, Down, Page Up, Page Down, Home and End scroll the message.
Dialog {
    id: alert

    property string message

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(440, parent ? parent.width - 40 : 440)
    height: Math.min(implicitHeight, parent ? parent.height - 40 : implicitHeight)
    // The text's own height: the scroll bar beside it is a second child of
    // the content item, which keeps the dialog from taking it by itself.
    contentHeight: shown.implicitHeight
    padding: 16
    topPadding: 8
    closePolicy: Popup.CloseOnEscape

    header: Label {
        padding: 16
        bottomPadding: 0
        text: alert.title
        textFormat: Text.PlainText
        font: Theme.headline
        wrapMode: Text.Wrap
    }

    Flickable {
        id: scroller

        // Scrolls by `dy` points, within the message.
        function scrollBy(dy) {
            contentY = Math.max(0, Math.min(contentHeight - height, contentY + dy))
        }

        anchors.fill: parent
        contentWidth: width
        contentHeight: shown.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // In the alert's right padding, beside the text, never over it.
        ScrollBar.vertical: ScrollBar {
            parent: scroller.parent
            x: scroller.x + scroller.width + 2
            y: scroller.y
            height: scroller.height
            policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Label {
            id: shown
            objectName: "alertMessage"
            width: scroller.width
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // The text takes the keys, and a screen reader reads it first.
            focus: true
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
            // A line for Up and Down; a page less a line for Page Up and Page
            // Down, so that the line read last stays in view.
            Keys.onPressed: event => {
                const page = Math.max(lines.lineSpacing, scroller.height - lines.lineSpacing)
                if (event.key === Qt.Key_Up) scroller.scrollBy(-lines.lineSpacing)
                else if (event.key === Qt.Key_Down) scroller.scrollBy(lines.lineSpacing)
                else if (event.key === Qt.Key_PageUp) scroller.scrollBy(-page)
                else if (event.key === Qt.Key_PageDown) scroller.scrollBy(page)
                else if (event.key === Qt.Key_Home) scroller.scrollBy(-scroller.contentHeight)
                else if (event.key === Qt.Key_End) scroller.scrollBy(scroller.contentHeight)
                else return
                event.accepted = true
            }
        }

        FontMetrics {
            id: lines
            font: shown.font
        }
    }
}

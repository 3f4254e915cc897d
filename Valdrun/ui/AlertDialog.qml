import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// An alert over its window: a bold title and a message (plain text), with the
// buttons the user of this component gives it (standardButtons or a footer).
// Open, it takes the keys: Return and Enter press its default button (the
// accepting one; a button the user has tabbed to takes them itself), Escape
// closes it.
Dialog {
    id: alert

    property string message

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(440, parent ? parent.width - 40 : 440)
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

    Label {
        width: alert.availableWidth
        focus: true
        text: alert.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Keys.onReturnPressed: alert.accept()
        Keys.onEnterPressed: alert.accept()
    }
}

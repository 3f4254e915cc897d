import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// An alert with one "OK" button for one source of error texts. It opens while
// `shown` is true and closes when it turns false; any way the user dismisses
// it (OK, Escape) emits `dismissed`, which clears that source.
Dialog {
    id: alert

    property bool shown: false
    property string message
    signal dismissed

    anchors.centerIn: Overlay.overlay
    modal: true
    width: Math.min(420, parent ? parent.width - 40 : 420)
    standardButtons: Dialog.Ok
    closePolicy: Popup.CloseOnEscape

    Label {
        width: parent.width
        text: alert.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()
}

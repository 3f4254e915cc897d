import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// An alert with one "OK" button for one source of error texts. It opens while
// `shown` is true and closes when it turns false; any way the user dismisses
// it (OK, Escape) emits `dismissed`, which clears that source.
AlertDialog {
    id: alert

    property bool shown: false
    signal dismissed

    standardButtons: Dialog.Ok

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()
}

import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// The primary action of a view (a prominent bordered button):
// filled with the accent colour, its title in white, so that it stands out
// from the plain buttons beside it. Pressed it darkens; disabled it fades.
Button {
    id: button

    palette.buttonText: Theme.white

    background: Rectangle {
        implicitWidth: 80
        implicitHeight: 24
        radius: 3
        color: button.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
        opacity: button.enabled ? 1 : 0.4
        border.width: button.visualFocus ? 2 : 0
        border.color: Qt.darker(Theme.accent, 1.4)
    }
}

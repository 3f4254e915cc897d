import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A note under a form's controls: caption font, secondary colour, wrapped.
Label {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    font: Theme.caption
    color: Theme.secondary
    wrapMode: Text.Wrap
}

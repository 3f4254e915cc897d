import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// Stands in for a pane whose view is still to be written.
Item {
    property string name

    Label {
        anchors.centerIn: parent
        text: parent.name
        color: Theme.secondary
    }
}

import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// The title of a section of a sidebar's list.
Label {
    property string title

    leftPadding: 12
    topPadding: 10
    bottomPadding: 4
    text: title
    textFormat: Text.PlainText
    font.pointSize: Theme.caption.pointSize
    font.weight: Font.DemiBold
    color: Theme.secondary
}

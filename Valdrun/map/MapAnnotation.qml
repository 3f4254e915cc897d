import QtQuick
import Valdrun.Map

// A QML item pinned by its centre to a coordinate, with a title below it.
// Clicking it emits clicked(); a drag that starts on it pans the map.
MapAnchor {
    id: annotation

    property string title
    default property alias content: body.data
    signal clicked()

    Item {
        id: body
        visible: annotation.placed
        width: childrenRect.width
        height: childrenRect.height
        x: -width / 2
        y: -height / 2
    }

    MouseArea {
        visible: annotation.placed
        x: body.x
        y: body.y
        width: body.width
        height: body.height
        onClicked: annotation.clicked()
    }

    Text {
        visible: annotation.placed && text.length > 0
        text: annotation.title
        textFormat: Text.PlainText
        x: -width / 2
        y: body.height / 2 + 2
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: "#1d1d1f"
        style: Text.Outline
        styleColor: "#f5ffffff"
    }
}

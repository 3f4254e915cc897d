import QtQuick
import Valdrun.Map

// A QML item pinned by its centre to a coordinate, with a title below it.
// Clicking it emits clicked(); a drag that starts on it pans the map.
MapAnchor {
    id: annotation

    property string title
    default property alias content: body.data
    signal clicked()

    // Content and title are drawn once into a layer and then only moved with
    // the map, which keeps hundreds of annotations cheap to pan.
    Item {
        id: face
        visible: annotation.placed
        width: Math.max(body.width, label.visible ? label.implicitWidth : 0)
        height: body.height + (label.visible ? label.implicitHeight + 2 : 0)
        x: -width / 2
        y: -body.height / 2
        layer.enabled: true

        Item {
            id: body
            width: childrenRect.width
            height: childrenRect.height
            x: (face.width - width) / 2
        }

        Text {
            id: label
            visible: text.length > 0
            text: annotation.title
            textFormat: Text.PlainText
            x: (face.width - implicitWidth) / 2
            y: body.height + 2
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: "#1d1d1f"
            style: Text.Outline
            styleColor: "#f5ffffff"
        }
    }

    MouseArea {
        visible: annotation.placed
        x: -body.width / 2
        y: -body.height / 2
        width: body.width
        height: body.height
        onClicked: annotation.clicked()
    }
}

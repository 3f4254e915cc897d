import QtQuick
import Valdrun.Map

// Scale bar (top left), tile attribution (bottom left), compass and zoom
// stepper (bottom right).
Item {
    id: controls

    required property MapSurface map

    readonly property color panelColor: "#eef8f8f8"
    readonly property color lineColor: "#33000000"
    readonly property color inkColor: "#1d1d1f"

    // Scale bar: a round metric length.
    Item {
        x: 12
        y: 12
        width: Math.max(scaleBar.width, scaleLabel.width)
        height: scaleLabel.height + 6
        visible: controls.map.scaleBarWidth > 0

        Text {
            id: scaleLabel
            text: controls.map.scaleBarText
            font.pixelSize: 11
            color: controls.inkColor
            style: Text.Outline
            styleColor: "white"
        }
        Rectangle {
            id: scaleBar
            y: scaleLabel.height + 1
            width: controls.map.scaleBarWidth
            height: 4
            color: controls.inkColor
            border.color: "white"
            border.width: 1
        }
    }

    // Tile attribution, as the tile source's terms ask.
    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: attribution.implicitWidth + 8
        height: attribution.implicitHeight + 4
        radius: 3
        color: controls.panelColor
        visible: attribution.text.length > 0

        Text {
            id: attribution
            anchors.centerIn: parent
            text: controls.map.tiles ? controls.map.tiles.attribution : ""
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: controls.inkColor
        }
    }

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 8

        // Compass: the needle points north and lies on the map, foreshortened
        // as the map is tilted; a click turns the map back north and flat.
        Rectangle {
            objectName: "compass"
            width: 36
            height: 36
            radius: 18
            color: controls.panelColor
            border.color: controls.lineColor

            // The needle: red half to the north, grey half to the south.
            Column {
                id: needle
                objectName: "compassNeedle"
                anchors.centerIn: parent
                spacing: -4
                transform: [
                    Rotation {
                        origin.x: needle.width / 2
                        origin.y: needle.height / 2
                        angle: -controls.map.bearing
                    },
                    Scale {
                        origin.x: needle.width / 2
                        origin.y: needle.height / 2
                        yScale: Math.cos(controls.map.tilt * Math.PI / 180)
                    }
                ]
                Text { text: "\u25B2"; color: "#e0382e"; font.pixelSize: 13; anchors.horizontalCenter: parent.horizontalCenter }
                Text { text: "\u25BC"; color: "#8e8e93"; font.pixelSize: 13; anchors.horizontalCenter: parent.horizontalCenter }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: controls.map.resetNorth()
            }
        }

        // Zoom stepper.
        Rectangle {
            width: 36
            height: 64
            radius: 6
            color: controls.panelColor
            border.color: controls.lineColor

            Column {
                anchors.fill: parent
                StepButton { objectName: "zoomIn"; text: "+"; onClicked: controls.map.zoomIn() }
                StepButton { objectName: "zoomOut"; text: "\u2212"; onClicked: controls.map.zoomOut() }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                width: parent.width - 12
                height: 1
                color: controls.lineColor
            }
        }
    }

    component StepButton: Item {
        property alias text: label.text
        signal clicked()
        width: 36
        height: 32
        Text {
            id: label
            anchors.centerIn: parent
            font.pixelSize: 20
            color: controls.inkColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: parent.clicked()
        }
    }
}

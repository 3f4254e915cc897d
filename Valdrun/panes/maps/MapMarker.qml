import QtQuick
import QtQuick.Shapes
import Valdrun.Ui

// A map marker: a filled disc with a soft shadow below it and a white symbol
// on it. The shadow stays within the item's margin, so the item's centre is
// the disc's centre (where a map annotation pins it).
Item {
    id: marker

    property real diameter: 38
    property color color: Theme.blue
    property string symbol

    // Black at 0.33, blurred over 3 points, 2 points below the disc.
    readonly property real shadowBlur: 3
    readonly property real shadowOffset: 2
    readonly property real margin: shadowBlur + shadowOffset

    implicitWidth: diameter + 2 * margin
    implicitHeight: diameter + 2 * margin

    Shape {
        id: shadow
        readonly property real outer: marker.diameter / 2 + marker.shadowBlur
        x: marker.width / 2 - outer
        y: marker.height / 2 - outer + marker.shadowOffset
        width: 2 * outer
        height: 2 * outer

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            // A disc that fades out across the blur's width around the edge.
            fillGradient: RadialGradient {
                centerX: shadow.outer
                centerY: shadow.outer
                centerRadius: shadow.outer
                focalX: shadow.outer
                focalY: shadow.outer
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.33) }
                GradientStop {
                    position: (marker.diameter / 2 - marker.shadowBlur) / shadow.outer
                    color: Qt.rgba(0, 0, 0, 0.33)
                }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
            }
            PathAngleArc {
                centerX: shadow.outer
                centerY: shadow.outer
                radiusX: shadow.outer
                radiusY: shadow.outer
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: marker.diameter
        height: marker.diameter
        radius: marker.diameter / 2
        color: marker.color
        antialiasing: true
    }

    // The symbol as large as a symbol beside body text (its drawing fills
    // about three quarters of its square).
    FontMetrics {
        id: body
        font: Theme.body
    }
    Icon {
        anchors.centerIn: parent
        name: marker.symbol
        color: Theme.white
        size: Math.round(body.height * 4 / 3)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Map
import Valdrun.Ui

// The map of a tracked Bluetooth device's last-seen place: a marker with the
// device's name at the place, and a caption panel along the bottom with when
// it was last heard and how strongly. The texts come from the Bluetooth
// content's presenter; the map only shows them. Where the map looks is its
// camera presenter's (LastSeenCamera).
Item {
    id: lastSeen

    // The application's tiles: `scene.app.tiles`.
    required property QtObject tiles
    // Identifies the device shown (any text unique to it, such as its UUID).
    property string deviceID
    property string name
    property real latitude
    property real longitude
    // The date and time it was last heard, formatted for the locale.
    property string lastSeenText
    // "-71 dBm".
    property string lastSignalText

    objectName: "lastSeenMap"

    LastSeenCamera {
        deviceID: lastSeen.deviceID
        latitude: lastSeen.latitude
        longitude: lastSeen.longitude
        onRegionRequested: region => map.setRegion(region, false)
    }

    MapView {
        id: map
        objectName: "lastSeenMapView"
        anchors.fill: parent
        tiles: lastSeen.tiles
        skyColor: Theme.mapSky
        bottomInset: caption.height + 2 * caption.anchors.margins

        MapAnnotation {
            objectName: "lastSeenMarker"
            latitude: lastSeen.latitude
            longitude: lastSeen.longitude
            title: lastSeen.name

            MapMarker {
                diameter: 42
                color: Theme.blue
                symbol: "dot.radiowaves.left.and.right"
            }
        }
    }

    Rectangle {
        id: caption
        objectName: "lastSeenCaption"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: row.implicitHeight + 2 * 14
        radius: 14
        color: Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g, Theme.windowBackground.b, 0.88)
        border.color: Theme.separator

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12

            Icon {
                name: "location.fill"
                color: Theme.blue
                size: 18
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: "Last seen with this computer"
                    font.family: Theme.body.family
                    font.pointSize: Theme.body.pointSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Label {
                    objectName: "lastSeenText"
                    Layout.fillWidth: true
                    text: lastSeen.lastSeenText
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.secondary
                    elide: Text.ElideRight
                }
            }
            Label {
                objectName: "lastSignalText"
                text: lastSeen.lastSignalText
                textFormat: Text.PlainText
                // Digits of one width (Qt 6.4 cannot ask a font for its
                // tabular figures): the system's fixed-width family.
                font.family: "monospace"
                font.pointSize: Theme.body.pointSize
                color: Theme.secondary
            }
        }
    }
}

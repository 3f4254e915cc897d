import QtQuick
import QtQuick.Controls
import Valdrun.Map
import Valdrun.Ui

// The Meshtastic section's map: the marked area and position, the chosen
// node's path of the last 24 hours and a marker per node with a position
// (pressing one selects its node), with the notice while no node has a
// position. The presenter moves the camera; every region the map settles on
// goes back to it.
Item {
    id: pane

    required property MainWindowScene scene
    readonly property MeshMapPresenter presenter: scene.meshMap

    objectName: "meshMap"

    MapView {
        id: map
        objectName: "meshMapView"
        anchors.fill: parent
        tiles: pane.scene.app.tiles
        skyColor: Theme.mapSky
        onCameraChangeEnded: region => pane.presenter.cameraChangeEnded(region)

        MapCircle {
            objectName: "markedArea"
            visible: pane.presenter.hasMarkedArea
            latitude: pane.presenter.markedLatitude
            longitude: pane.presenter.markedLongitude
            radius: pane.presenter.markedRadius
            color: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.12)
            strokeColor: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.65)
            lineWidth: 2
        }

        MapAnnotation {
            objectName: "markedPosition"
            visible: pane.presenter.hasMarkedArea
            latitude: pane.presenter.markedLatitude
            longitude: pane.presenter.markedLongitude
            title: pane.presenter.markedTitle

            // As large as a symbol in title text (the drawing fills about
            // three quarters of its square).
            FontMetrics {
                id: titleMetrics
                font: Theme.title
            }
            Icon {
                name: "mappin.circle.fill"
                color: Theme.blue
                size: Math.round(titleMetrics.height * 4 / 3)
            }
        }

        MapPolyline {
            objectName: "movementPath"
            visible: pane.presenter.hasMovementPath
            path: pane.presenter.movementPath
            strokeColor: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.78)
            lineWidth: 3
        }

        Repeater {
            model: pane.presenter.markers

            MapAnnotation {
                objectName: "nodeMarker"
                latitude: model.latitude
                longitude: model.longitude
                title: model.title
                onClicked: pane.presenter.selectNode(model.number)

                MapMarker {
                    diameter: 38
                    color: Theme[model.colour]
                    symbol: model.symbol
                }
            }
        }
    }

    Connections {
        target: pane.presenter
        function onRegionRequested(region, animated) {
            map.setRegion(region, animated)
        }
    }

    // While no node has a position.
    Rectangle {
        objectName: "waitingForPosition"
        visible: pane.presenter.isWaitingForPosition
        anchors.centerIn: parent
        width: waiting.width
        height: waiting.height
        radius: 18
        color: Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g, Theme.windowBackground.b, 0.88)
        border.color: Theme.separator

        ContentUnavailable {
            id: waiting
            padding: 30
            width: Math.min(implicitWidth, 420 + 2 * padding, pane.width - 32)
            height: implicitHeight
            symbol: pane.presenter.waitingSymbol
            title: pane.presenter.waitingTitle
            description: pane.presenter.waitingDescription
        }
    }

    // The camera is restored (and first fitted) once the map has its size,
    // so that the fit is seen moving from the restored region; and not before
    // the view is complete: a size given while it is made (as a loader does)
    // comes before the presenter's requests reach the map.
    property bool shown: false
    property bool completed: false
    function appearWhenSized() {
        if (!completed || shown || width <= 0 || height <= 0) return
        shown = true
        presenter.appeared()
    }
    onWidthChanged: appearWhenSized()
    onHeightChanged: appearWhenSized()
    Component.onCompleted: {
        completed = true
        appearWhenSized()
    }
    Component.onDestruction: if (shown) presenter.disappeared()
}

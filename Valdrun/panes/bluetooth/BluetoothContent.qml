import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The Bluetooth content column: the finder, the last-seen map, the tracking
// notice, the find-or-track panel or the placeholder, as the presenter
// decides for the selected device.
Item {
    id: pane

    required property BluetoothContentPresenter presenter
    required property BluetoothFinderPresenter finder
    // The map tiles of the last-seen map: `scene.app.tiles`.
    required property QtObject tiles

    // "Open Tracker Settings" in the finder.
    signal openSettingsRequested()

    objectName: "bluetoothContent"

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (pane.presenter.content) {
            case BluetoothContentPresenter.Finder: return finderView
            case BluetoothContentPresenter.LastSeenMap: return mapView
            case BluetoothContentPresenter.TrackingNotice: return noticeView
            case BluetoothContentPresenter.FindOrTrack: return panelView
            }
            return placeholderView
        }
    }

    Component {
        id: finderView
        BluetoothFinderDetail {
            presenter: pane.finder
            onOpenSettingsRequested: pane.openSettingsRequested()
        }
    }

    Component {
        id: mapView
        BluetoothLastSeenMap {
            tiles: pane.tiles
            deviceID: pane.presenter.deviceID
            name: pane.presenter.deviceName
            latitude: pane.presenter.latitude
            longitude: pane.presenter.longitude
            lastSeenText: pane.presenter.lastSeenText
            lastSignalText: pane.presenter.lastSignalText
        }
    }

    Component {
        id: noticeView
        ContentUnavailable {
            objectName: "trackingNotice"
            symbol: "location.slash"
            title: pane.presenter.deviceName
            description: pane.presenter.noticeDescription
        }
    }

    Component {
        id: panelView
        Item {
            objectName: "findOrTrackPanel"
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 40)
                spacing: 18

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "sensor.tag.radiowaves.forward.fill"
                    color: Theme.blue
                    size: 54
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: pane.width - 40
                    text: pane.presenter.deviceName
                    textFormat: Text.PlainText
                    font.pointSize: Theme.title.pointSize
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: pane.width - 40
                    text: pane.presenter.panelDescription
                    textFormat: Text.PlainText
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    ProminentButton {
                        objectName: "trackButton"
                        text: "Track This Device"
                        onClicked: pane.presenter.track()
                    }
                    Button {
                        objectName: "findNearbyButton"
                        text: "Find Nearby"
                        onClicked: pane.presenter.findNearby()
                    }
                }
            }
        }
    }

    Component {
        id: placeholderView
        ContentUnavailable {
            objectName: "bluetoothPlaceholder"
            symbol: "dot.radiowaves.left.and.right"
            title: pane.presenter.placeholderTitle
            description: pane.presenter.placeholderDescription
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The main window's toolbar: the Network picker, then the section's items
// (Scan/Stop; or the View picker, the fit button and the reconnect button).
ToolBar {
    id: bar

    required property MainWindowScene scene
    readonly property ContentViewState viewState: scene.state
    readonly property MainToolbarPresenter toolbar: scene.toolbar

    // The same height in every section.
    contentHeight: 34

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 10

        Item {
            Layout.fillWidth: true
        }
        SegmentedPicker {
            objectName: "networkPicker"
            title: "Network"
            width: 330
            options: bar.viewState.sectionTitles
            currentIndex: bar.viewState.sectionIndex
            onActivated: index => bar.viewState.sectionIndex = index
        }
        // The section's items, from the picker on, in a place as wide as the
        // widest section's: the toolbar is right-aligned, and the picker
        // stays where it is when they change with the section, so that the
        // segment just clicked stays under the pointer.
        Item {
            Layout.preferredWidth: Math.max(scanButton.implicitWidth, meshtasticItems.implicitWidth)
            Layout.fillHeight: true

            Button {
                id: scanButton
                objectName: "scanButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.toolbar.showsScanButton
                text: bar.toolbar.scanButtonText
                onClicked: bar.toolbar.toggleScanning()
            }
            RowLayout {
                id: meshtasticItems
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.toolbar.showsMeshtasticItems
                spacing: 10

                SegmentedPicker {
                    objectName: "viewPicker"
                    title: "View"
                    width: 180
                    options: bar.viewState.meshtasticSectionTitles
                    currentIndex: bar.viewState.meshtasticSectionIndex
                    onActivated: index => bar.viewState.meshtasticSectionIndex = index
                }
                // The fit button's place stays while the section shows its
                // items, so that nothing moves when it comes and goes with
                // the view.
                Item {
                    implicitWidth: fitButton.implicitWidth
                    implicitHeight: fitButton.implicitHeight
                    ToolButton {
                        id: fitButton
                        objectName: "fitButton"
                        visible: bar.toolbar.showsFitButton
                        enabled: bar.toolbar.canFit
                        contentItem: Icon {
                            name: "viewfinder"
                            size: 18
                            color: parent.enabled ? Theme.primary : Theme.secondary
                        }
                        Accessible.name: bar.toolbar.fitAccessibleName
                        ToolTip.visible: hovered
                        ToolTip.text: bar.toolbar.fitToolTip
                        onClicked: bar.toolbar.fitMeshtasticDevices()
                    }
                }
                ToolButton {
                    objectName: "reconnectButton"
                    contentItem: Icon {
                        name: "arrow.clockwise"
                        size: 18
                        color: Theme.primary
                    }
                    Accessible.name: bar.toolbar.reconnectAccessibleName
                    Accessible.description: bar.toolbar.reconnectAccessibleValue
                    ToolTip.visible: hovered
                    ToolTip.text: bar.toolbar.reconnectToolTip
                    onClicked: bar.toolbar.reconnect()
                }
            }
        }
    }
}

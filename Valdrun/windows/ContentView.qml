import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The main window's three columns (sidebar, content, inspector), filled by
// the section shown, and the window's three error alerts.
//
// Each column loads the pane of the current section from the components at
// the end of this file. A pane's view is a QML file in panes/<section>/ that
// takes `scene` (MainWindowScene: the model's presenters, `scene.state`,
// `scene.clock`); until it exists, its component shows a PanePlaceholder.
SplitView {
    id: content

    required property MainWindowScene scene
    readonly property ContentViewState viewState: scene.state

    // The side columns give up what the content column needs of its minimum
    // in a small window, the sidebar first, down to their own minimums; a
    // column the user has sized keeps that size. The widths wanted are the
    // defaults until the user drags a column's edge, then what the drag left
    // of that column: a window's resize starts from them, never from the
    // window's width alone. The other column may be squeezed by a small
    // window meanwhile: that width is the window's, not the user's.
    readonly property real handleWidth: 1
    readonly property real spareForSides: width - 480 - 2 * handleWidth
    property real sidebarWanted: 280
    property real inspectorWanted: 320
    property real sidebarWidthAtDragStart
    property real inspectorWidthAtDragStart

    onResizingChanged: {
        if (resizing) {
            sidebarWidthAtDragStart = sidebarColumn.width
            inspectorWidthAtDragStart = inspectorColumn.width
            return
        }
        // The drag moved the edge of the column whose width it changed.
        if (sidebarColumn.width !== sidebarWidthAtDragStart) sidebarWanted = sidebarColumn.width
        if (inspectorColumn.width !== inspectorWidthAtDragStart) inspectorWanted = inspectorColumn.width
    }

    orientation: Qt.Horizontal
    handle: Rectangle {
        implicitWidth: content.handleWidth
        color: Theme.separator
    }

    ColumnLayout {
        id: sidebarColumn
        objectName: "sidebarColumn"
        SplitView.minimumWidth: 240
        SplitView.preferredWidth: Math.max(240, Math.min(content.sidebarWanted,
                                                         content.spareForSides - content.inspectorWanted))
        SplitView.maximumWidth: 340
        spacing: 0

        Label {
            objectName: "sidebarTitle"
            Layout.fillWidth: true
            Layout.margins: 12
            text: content.viewState.sidebarTitle
            font: Theme.headline
            elide: Text.ElideRight
        }
        // A focus scope: the sidebar's list takes the keys when the window opens.
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            sourceComponent: content.viewState.isBluetooth ? bluetoothSidebar
                           : content.viewState.isLocalNetwork ? localNetworkSidebar
                           : meshtasticSidebar
        }
    }

    Loader {
        objectName: "contentColumn"
        SplitView.minimumWidth: 480
        SplitView.preferredWidth: 760
        SplitView.fillWidth: true
        sourceComponent: content.viewState.isBluetooth ? bluetoothContent
                       : content.viewState.isLocalNetwork ? localNetworkContent
                       : content.viewState.showsMessages ? messagesView
                       : meshtasticMap
    }

    Loader {
        id: inspectorColumn
        objectName: "inspectorColumn"
        SplitView.minimumWidth: 280
        SplitView.preferredWidth: Math.max(280, Math.min(content.inspectorWanted, content.spareForSides - 240))
        SplitView.maximumWidth: 380
        sourceComponent: content.viewState.isBluetooth ? bluetoothInspector
                       : content.viewState.isLocalNetwork ? localNetworkInspector
                       : meshtasticInspector
    }

    // The panes, by section.
    Component {
        id: meshtasticSidebar
        MeshtasticSidebar {
            scene: content.scene
        }
    }
    Component {
        id: meshtasticMap
        MeshMap {
            scene: content.scene
        }
    }
    Component {
        id: messagesView
        MessagesView {
            scene: content.scene
        }
    }
    Component {
        id: meshtasticInspector
        NodeInspector {
            scene: content.scene
        }
    }
    Component {
        id: bluetoothSidebar
        BluetoothSidebar { presenter: content.scene.bluetoothSidebar }
    }
    Component {
        id: bluetoothContent
        BluetoothContent {
            presenter: content.scene.bluetoothContent
            finder: content.scene.bluetoothFinder
            tiles: content.scene.app.tiles
            onOpenSettingsRequested: content.scene.app.openSettings()
        }
    }
    Component {
        id: bluetoothInspector
        BluetoothInspector { presenter: content.scene.bluetoothInspector }
    }
    Component {
        id: localNetworkSidebar
        LocalNetworkSidebar { presenter: content.scene.localNetworkSidebar }
    }
    Component {
        id: localNetworkContent
        LocalNetworkContent { presenter: content.scene.localNetworkContent }
    }
    Component {
        id: localNetworkInspector
        LocalNetworkInspector { presenter: content.scene.localNetworkInspector }
    }

    // One alert per source of error texts, one at a time.
    ErrorAlert {
        objectName: "modelAlert"
        parent: Overlay.overlay
        title: content.scene.alerts.modelTitle
        message: content.scene.alerts.modelMessage
        shown: content.scene.alerts.showsModelAlert
        onDismissed: content.scene.alerts.dismissModelAlert()
    }
    ErrorAlert {
        objectName: "bluetoothAlert"
        parent: Overlay.overlay
        title: content.scene.alerts.bluetoothTitle
        message: content.scene.alerts.bluetoothMessage
        shown: content.scene.alerts.showsBluetoothAlert
        onDismissed: content.scene.alerts.dismissBluetoothAlert()
    }
    ErrorAlert {
        objectName: "localNetworkAlert"
        parent: Overlay.overlay
        title: content.scene.alerts.localNetworkTitle
        message: content.scene.alerts.localNetworkMessage
        shown: content.scene.alerts.showsLocalNetworkAlert
        onDismissed: content.scene.alerts.dismissLocalNetworkAlert()
    }
}

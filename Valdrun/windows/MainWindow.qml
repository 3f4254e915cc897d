import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// A main window: the toolbar over the three-column ContentView.
ApplicationWindow {
    id: window

    required property MainWindowScene scene

    title: "Corvane Valdrun"
    width: 1320
    height: 820
    minimumWidth: 1080
    minimumHeight: 680

    header: MainToolbar {
        scene: window.scene
    }

    ContentView {
        anchors.fill: parent
        scene: window.scene
    }

    WindowShortcuts {
        app: window.scene.app
        window: window
    }
}

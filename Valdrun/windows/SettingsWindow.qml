import QtQuick
import QtQuick.Controls
import Valdrun.Ui

// The settings window: SettingsView at its fixed size.
ApplicationWindow {
    id: window

    required property SettingsScene scene

    title: "Corvane Valdrun Settings"
    width: 690
    height: 560
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    SettingsView {
        anchors.fill: parent
        anchors.margins: 20
        scene: window.scene
        windowShown: window.visible
    }

    WindowShortcuts {
        app: window.scene.app
        window: window
    }
}

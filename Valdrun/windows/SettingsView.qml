import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The settings' three tabs; the tab shown is the model's choice, so the main
// window can open the settings on the Base tab.
ColumnLayout {
    id: view

    required property SettingsScene scene
    property bool windowShown: true

    spacing: 12

    TabBar {
        id: tabs
        objectName: "settingsTabs"
        Layout.alignment: Qt.AlignHCenter
        currentIndex: view.scene.settings.tabIndex
        onCurrentIndexChanged: view.scene.settings.tabIndex = currentIndex

        Repeater {
            model: [["General", "gear"], ["Base", "cable.connector"], ["About", "info.circle"]]
            delegate: TabButton {
                required property var modelData
                width: 110
                text: modelData[0]
                contentItem: Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData[1]
                        size: 16
                        color: Theme.primary
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData[0]
                    }
                }
            }
        }
    }

    StackLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        currentIndex: view.scene.settings.tabIndex

        GeneralSettingsTab {
            settings: view.scene.settings
            alertDelivery: view.scene.alertDelivery
        }
        RadioSettingsView {
            presenter: view.scene.radioSettings
            shown: view.windowShown && view.scene.settings.tabIndex === 1
        }
        AboutSettingsTab {
            settings: view.scene.settings
        }
    }
}

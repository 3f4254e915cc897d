import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The About tab: name and version, the legal notice and what we ship from
// others, and what each network type watches.
ScrollView {
    id: tab

    required property SettingsPresenter settings

    contentWidth: availableWidth

    ColumnLayout {
        width: tab.availableWidth
        spacing: 18

        FormSection {
            Layout.fillWidth: true
            title: "About"

            MetricRow {
                Layout.fillWidth: true
                label: tab.settings.aboutTitle
                value: "Corvane utility"
            }
            Caption {
                text: tab.settings.legalNotice
            }
            Repeater {
                model: tab.settings.attributions
                delegate: Caption {
                    required property string modelData
                    text: modelData
                }
            }
        }

        FormSection {
            Layout.fillWidth: true
            title: "Network types"

            MetricRow {
                Layout.fillWidth: true
                label: "Meshtastic"
                value: "Long-range positions and messages through a connected mesh radio."
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Bluetooth"
                value: "Nearby signal and the computer's location where a chosen device was last heard."
            }
            MetricRow {
                Layout.fillWidth: true
                label: "Local Network"
                value: "Availability of Bonjour services on the same Wi-Fi or Ethernet network."
            }
            Caption {
                text: "A missing Bluetooth or Bonjour signal can also be caused by sleep, radio conditions or network changes; it is not proof that an item was moved."
            }
        }
    }
}

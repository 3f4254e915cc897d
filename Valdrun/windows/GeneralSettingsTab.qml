import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The General tab: the guarded device's alert radius and the delivery of
// Bluetooth alerts with Messages. Every control takes effect at once.
ScrollView {
    id: tab

    required property SettingsPresenter settings
    required property AlertDeliveryPresenter alertDelivery

    contentWidth: availableWidth

    ColumnLayout {
        width: tab.availableWidth
        spacing: 18

        FormSection {
            Layout.fillWidth: true
            title: "Position alert"

            LabeledRow {
                label: "Movement radius"

                Slider {
                    objectName: "radiusSlider"
                    Accessible.name: "Movement radius"
                    Layout.preferredWidth: 220
                    from: 25
                    to: 500
                    stepSize: 25
                    snapMode: Slider.SnapAlways
                    value: tab.settings.parkingRadius
                    onMoved: tab.settings.parkingRadius = value
                }
                Label {
                    objectName: "radiusText"
                    Layout.preferredWidth: 60
                    text: tab.settings.radiusText
                    horizontalAlignment: Text.AlignRight
                }
            }
            Caption {
                text: "A notification is shown after two new positions place the guarded device outside this radius. The computer and its Meshtastic radio must be running and connected."
            }
        }

        AlertDeliverySettingsView {
            Layout.fillWidth: true
            presenter: tab.alertDelivery
        }
    }
}

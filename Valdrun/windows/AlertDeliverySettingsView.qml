import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// "Alert delivery": Bluetooth signal-loss alerts sent with Messages, and the
// "Messages alert" for any failure the Bluetooth monitor reports.
FormSection {
    id: section

    required property AlertDeliveryPresenter presenter

    title: "Alert delivery"

    LabeledRow {
        label: "Send signal-loss alerts with Messages"
        opacity: deliveryToggle.enabled ? 1 : 0.5
        Switch {
            id: deliveryToggle
            objectName: "deliveryToggle"
            Accessible.name: "Send signal-loss alerts with Messages"
            enabled: !section.presenter.recipientIsEmpty
            checked: section.presenter.alertsEnabled
            onToggled: section.presenter.alertsEnabled = checked
        }
    }
    TextField {
        objectName: "recipientField"
        Layout.fillWidth: true
        placeholderText: "iPhone number or Apple Account email"
        // The placeholder is the field's only label; Qt gives it to screen
        // readers as a description, not as the name.
        Accessible.name: placeholderText
        inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhEmailCharactersOnly
        text: section.presenter.recipient
        onTextEdited: section.presenter.recipient = text
    }
    MetricRow {
        Layout.fillWidth: true
        label: "Status"
        value: section.presenter.status
    }
    Button {
        objectName: "testAlertButton"
        text: "Send Test Alert"
        enabled: !section.presenter.recipientIsEmpty
        onClicked: section.presenter.sendTestAlert()
    }
    Caption {
        text: "Messages must be signed in on this computer. The first test may ask for permission to control Messages. Local notifications remain enabled if message delivery fails."
    }

    ErrorAlert {
        objectName: "messagesAlert"
        parent: Overlay.overlay
        title: "Messages alert"
        message: section.presenter.alertMessage
        shown: section.presenter.showsAlert
        onDismissed: section.presenter.dismissAlert()
    }
}

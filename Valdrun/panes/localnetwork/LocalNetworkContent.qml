import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The Local Network content column: the selected device as a large summary
// with its tracking state, or the empty state.
Item {
    id: pane

    required property LocalNetworkContentPresenter presenter

    objectName: "localNetworkContent"

    ContentUnavailable {
        objectName: "localNetworkEmpty"
        anchors.fill: parent
        visible: !pane.presenter.showsDevice
        symbol: "network"
        title: pane.presenter.emptyTitle
        description: pane.presenter.emptyDescription
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, pane.width - 72)
        visible: pane.presenter.showsDevice
        spacing: 20

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: pane.presenter.kindSymbol
            color: pane.presenter.isOnline ? Theme.green : Theme.secondary
            size: 58
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: pane.width - 72
            spacing: 7
            Label {
                objectName: "deviceName"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: pane.width - 72
                text: pane.presenter.name
                textFormat: Text.PlainText
                font.pointSize: Theme.title.pointSize
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: pane.presenter.availability
                textFormat: Text.PlainText
                font: Theme.title3
                color: Theme.secondary
            }
        }
        Label {
            objectName: "serviceSummary"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: pane.width - 72
            visible: pane.presenter.serviceSummary !== ""
            text: pane.presenter.serviceSummary
            textFormat: Text.PlainText
            color: Theme.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            objectName: "trackedLabel"
            Layout.alignment: Qt.AlignHCenter
            visible: pane.presenter.isTracked
            spacing: 6
            Icon {
                name: "checkmark.circle.fill"
                color: Theme.green
                size: 16
            }
            Label {
                text: "Tracked by Valdrun"
                color: Theme.green
            }
        }
        ProminentButton {
            objectName: "trackButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !pane.presenter.isTracked
            text: "Track This Device"
            onClicked: pane.presenter.track()
        }
        Label {
            objectName: "availabilityNote"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: Math.min(480, pane.width - 72)
            text: pane.presenter.note
            textFormat: Text.PlainText
            font: Theme.callout
            color: Theme.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The warmer-or-colder finder: the proximity symbol, the device's name over
// the large signal readout, the meter and the trend line, the sound switch
// and when the device was last heard, the buttons, and the disclaimer. Every
// tinted part takes the presenter's tint (the band's colour, or dimmed while
// the signal is lost).
Item {
    id: finder

    required property BluetoothFinderPresenter presenter
    readonly property color tint: Theme[presenter.tint]
    // The width between the side paddings. No item asks for more: the
    // column centres its items on the widest one asked for, wider or not.
    readonly property real available: Math.max(0, width - 72)

    signal openSettingsRequested()

    objectName: "finderDetail"

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 36
        anchors.rightMargin: 36
        spacing: 26
        Accessible.role: Accessible.Grouping
        Accessible.name: finder.presenter.name

        Item {
            Layout.fillHeight: true
        }
        Icon {
            objectName: "finderSymbol"
            Layout.alignment: Qt.AlignHCenter
            name: finder.presenter.symbol
            color: finder.tint
            size: 48
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: finder.available
            spacing: 6
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: finder.available
                text: finder.presenter.name
                textFormat: Text.PlainText
                font.pointSize: Theme.title2.pointSize
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            // The number, or "Signal lost". It changes as a number counting
            // up does: the new text rolls in from below, the old one out
            // upwards.
            Item {
                id: readout
                objectName: "finderReadout"
                readonly property string text: finder.presenter.readout
                readonly property real rise: height * 0.6
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: finder.available
                implicitWidth: incoming.implicitWidth
                implicitHeight: incoming.implicitHeight
                clip: true

                component ReadoutText: Label {
                    width: readout.width
                    height: readout.height
                    textFormat: Text.PlainText
                    font.pointSize: Theme.body.pointSize * 92 / 13
                    font.weight: Font.Bold
                    color: finder.tint
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Theme.title.pointSize
                    horizontalAlignment: Text.AlignHCenter
                }
                ReadoutText {
                    id: outgoing
                    opacity: 0
                }
                ReadoutText {
                    id: incoming
                    text: readout.text
                }

                onTextChanged: {
                    outgoing.text = incoming.text
                    incoming.text = text
                    rolling.restart()
                }
                ParallelAnimation {
                    id: rolling
                    NumberAnimation { target: incoming; property: "y"; from: readout.rise; to: 0; duration: 250; easing.type: Easing.OutCubic }
                    NumberAnimation { target: incoming; property: "opacity"; from: 0; to: 1; duration: 250 }
                    NumberAnimation { target: outgoing; property: "y"; from: 0; to: -readout.rise; duration: 250; easing.type: Easing.OutCubic }
                    NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 250 }
                }
            }
            Label {
                objectName: "finderUnit"
                Layout.alignment: Qt.AlignHCenter
                visible: finder.presenter.showsUnit
                text: "dBm"
                font: Theme.title3
                color: Theme.secondary
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            ProgressBar {
                objectName: "finderMeter"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(430, finder.available)
                from: 0
                to: 1
                value: finder.presenter.meter
                palette.highlight: finder.tint
                palette.dark: finder.tint
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Icon {
                    name: finder.presenter.trendSymbol
                    color: finder.tint
                    size: 20
                }
                Label {
                    objectName: "finderTrend"
                    // Beside the symbol and the spacing.
                    Layout.maximumWidth: finder.available - 28
                    text: finder.presenter.trendText
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font.pointSize: Theme.title3.pointSize
                    font.weight: Font.DemiBold
                    color: finder.tint
                }
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: Math.min(430, finder.available)
            spacing: 10
            LabeledRow {
                label: "Sound guidance"
                Switch {
                    objectName: "soundSwitch"
                    Accessible.name: "Sound guidance"
                    checked: finder.presenter.soundEnabled
                    onToggled: finder.presenter.soundEnabled = checked
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Last seen"
                    font: Theme.callout
                    color: Theme.secondary
                }
                Item {
                    Layout.fillWidth: true
                }
                Label {
                    text: finder.presenter.lastSeenText
                    textFormat: Text.PlainText
                    font: Theme.callout
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Button {
                objectName: "stopFindingButton"
                text: "Stop Finding"
                onClicked: finder.presenter.stopFinding()
            }
            Button {
                objectName: "openSettingsButton"
                text: "Open Tracker Settings"
                onClicked: finder.openSettingsRequested()
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: Math.min(520, finder.available)
            Layout.bottomMargin: 20
            text: finder.presenter.disclaimer
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}

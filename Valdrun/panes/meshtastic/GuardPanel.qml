import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The guard panel: profile, whether the device is inside the marked area
// (with the distance and the alarm status), the alert radius, marking and
// clearing the position, and ending the guard.
ColumnLayout {
    id: panel

    required property GuardPanelPresenter presenter

    spacing: 14

    RowLayout {
        Layout.topMargin: 4
        Layout.fillWidth: true
        Label {
            text: "Profile"
        }
        ComboBox {
            id: profilePicker
            objectName: "profilePicker"
            Accessible.name: "Profile"
            Layout.fillWidth: true
            model: panel.presenter.profileTitles
            currentIndex: panel.presenter.profileIndex
            onActivated: index => panel.presenter.profileIndex = index
            contentItem: RowLayout {
                spacing: 6
                Icon {
                    Layout.leftMargin: 8
                    name: panel.presenter.profileSymbols[profilePicker.currentIndex] ?? ""
                    color: Theme.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: profilePicker.displayText
                    elide: Text.ElideRight
                }
            }
            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string modelData
                // On the highlight, the text and the symbol take its text colour.
                readonly property color foreground: highlighted ? palette.highlightedText : Theme.primary
                objectName: "profileEntry" + index
                width: profilePicker.width
                // The entry's name for a screen reader too.
                text: modelData
                highlighted: profilePicker.highlightedIndex === index
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        objectName: "profileEntrySymbol"
                        name: panel.presenter.profileSymbols[entry.index]
                        color: entry.foreground
                    }
                    Label {
                        objectName: "profileEntryTitle"
                        Layout.fillWidth: true
                        text: entry.text
                        color: entry.foreground
                    }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "positionCheck"
        Layout.fillWidth: true
        visible: panel.presenter.showsPositionCheck
        spacing: 14

        RowLayout {
            spacing: 6
            Icon {
                name: panel.presenter.checkSymbol
                color: Theme[panel.presenter.checkColour || "primary"]
            }
            Label {
                objectName: "insideLabel"
                text: panel.presenter.checkText
                color: Theme[panel.presenter.checkColour || "primary"]
            }
        }
        MetricRow {
            Layout.fillWidth: true
            label: "Distance"
            value: panel.presenter.distance
        }
        MetricRow {
            Layout.fillWidth: true
            label: "Alarm"
            value: panel.presenter.alarm
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: "Alert radius"
        }
        Slider {
            objectName: "radiusSlider"
            Accessible.name: "Alert radius"
            Layout.fillWidth: true
            from: panel.presenter.minimumRadius
            to: panel.presenter.maximumRadius
            stepSize: panel.presenter.radiusStep
            snapMode: Slider.SnapAlways
            value: panel.presenter.radius
            onMoved: panel.presenter.radius = value
        }
        Label {
            objectName: "radiusText"
            Layout.preferredWidth: 58
            text: panel.presenter.radiusText
            horizontalAlignment: Text.AlignRight
        }
    }

    // "Clear" goes under the mark button where the two do not fit beside
    // each other (the inspector at its narrowest).
    Flow {
        objectName: "markButtons"
        Layout.fillWidth: true
        spacing: 6
        ProminentButton {
            objectName: "markButton"
            text: panel.presenter.markButtonTitle
            onClicked: panel.presenter.mark()
        }
        Button {
            objectName: "clearButton"
            visible: panel.presenter.showsClear
            text: "Clear"
            palette.buttonText: Theme.red
            onClicked: panel.presenter.clear()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }

    Button {
        objectName: "stopGuardingButton"
        text: "Stop Guarding"
        palette.buttonText: Theme.red
        onClicked: panel.presenter.stopGuarding()
    }
}

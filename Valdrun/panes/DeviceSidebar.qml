import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// A device sidebar: a placeholder while no device is known, else the list of
// devices in sections with one selected row; under it a divider and the
// monitor's state line (at most two lines).
ColumnLayout {
    id: sidebar

    property alias rows: list.model
    property bool showsList
    // The list's current row itself, not a copy: the list moves its current
    // row when rows above it are removed or inserted, also when the selected
    // device keeps its row number (it changed section), and a copy that did
    // not change would not hand the selected row on again. Bound to a
    // presenter that announces the selected row after every change of its
    // rows, the highlight stays on the selected device.
    property alias selectedRow: list.currentIndex
    property string symbol
    property string placeholderTitle
    property string placeholderDescription
    property string statusText
    // A section whose header stays while it has no rows, and whether it has none.
    property string alwaysShownSection
    property bool showsEmptySection: false

    signal selected(int row)

    spacing: 0

    ContentUnavailable {
        objectName: "sidebarPlaceholder"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: !sidebar.showsList
        symbol: sidebar.symbol
        title: sidebar.placeholderTitle
        description: sidebar.placeholderDescription
    }

    ListView {
        id: list
        objectName: "deviceList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: sidebar.showsList
        clip: true
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        ScrollBar.vertical: ScrollBar {}

        highlight: Rectangle {
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, list.activeFocus ? 0.28 : 0.18)
            radius: 6
        }

        section.property: "section"
        section.criteria: ViewSection.FullString
        section.delegate: Component {
            SectionHeader {
                required property string section
                width: ListView.view.width
                title: section
            }
        }

        delegate: DeviceRow {
            width: ListView.view.width
            onClicked: {
                list.forceActiveFocus()
                sidebar.selected(index)
            }
        }

        // The header of a section without rows, in an item of its own size:
        // a label told to be its own implicit height, or none, loops on its
        // height as it lays its text out again. By the flag, not `visible`:
        // that also follows the list's own visibility, which loops through
        // the list's layout.
        footer: Item {
            width: ListView.view.width
            height: sidebar.showsEmptySection ? emptySection.implicitHeight : 0

            SectionHeader {
                id: emptySection
                width: parent.width
                title: sidebar.alwaysShownSection
                visible: sidebar.showsEmptySection
            }
        }

        Keys.onUpPressed: sidebar.selected(Math.max(0, currentIndex - 1))
        Keys.onDownPressed: sidebar.selected(Math.min(count - 1, currentIndex + 1))
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 14
        spacing: 8

        Icon {
            name: sidebar.symbol
            size: 16
            color: Theme.primary
        }
        Label {
            objectName: "sidebarStatus"
            Layout.fillWidth: true
            text: sidebar.statusText
            textFormat: Text.PlainText
            font.pointSize: Theme.callout.pointSize
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}

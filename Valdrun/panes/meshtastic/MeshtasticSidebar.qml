import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The Meshtastic sidebar: no radio found, the USB devices to verify, or the
// mesh's nodes by section; the connection footer below.
ColumnLayout {
    id: sidebar

    required property MainWindowScene scene
    readonly property MeshtasticSidebarPresenter presenter: scene.meshtasticSidebar

    spacing: 0

    // A focus scope: the list it shows takes the keys, also the list it
    // makes anew when the content changes.
    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        focus: true
        onLoaded: item.focus = true
        sourceComponent: sidebar.presenter.content === MeshtasticSidebarPresenter.Nodes ? nodeList
                       : sidebar.presenter.content === MeshtasticSidebarPresenter.Ports ? portList
                       : noPorts
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }
    RowLayout {
        objectName: "connectionFooter"
        Layout.fillWidth: true
        Layout.margins: 14
        spacing: 8

        Icon {
            name: "cable.connector"
            size: 16
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "connectionState"
                Layout.fillWidth: true
                text: sidebar.presenter.connectionState
                textFormat: Text.PlainText
                font.family: Theme.callout.family
                font.pointSize: Theme.callout.pointSize
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Label {
                objectName: "connectedPort"
                Layout.fillWidth: true
                visible: text !== ""
                text: sidebar.presenter.connectedPort
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
    }

    Component {
        id: noPorts
        ContentUnavailable {
            objectName: "noRadiosPlaceholder"
            symbol: "cable.connector.slash"
            title: "No USB radios found"
            description: "Connect a Meshtastic radio by USB, then scan again."

            ProminentButton {
                objectName: "scanAgainButton"
                text: "Scan Again"
                onClicked: sidebar.presenter.scan()
            }
        }
    }

    Component {
        id: portList
        ListView {
            objectName: "portList"
            clip: true
            model: sidebar.presenter.ports
            ScrollBar.vertical: ScrollBar {}

            header: RowLayout {
                width: ListView.view.width
                spacing: 8
                Label {
                    Layout.leftMargin: 14
                    Layout.topMargin: 8
                    text: "Available USB devices"
                    font: Theme.caption
                    color: Theme.secondary
                }
                Item {
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "scanButton"
                    Layout.rightMargin: 8
                    Layout.topMargin: 8
                    text: "Scan"
                    flat: true
                    onClicked: sidebar.presenter.scan()
                }
            }
            delegate: PortRow {
                required property var modelData
                objectName: "portRow"
                width: ListView.view.width
                title: modelData.title
                fileName: modelData.fileName
                buttonText: "Verify && Connect"
                buttonEnabled: sidebar.presenter.canVerify
                prominent: true
                // One column of buttons down the list, each under its
                // device's texts, which then read whole at any width.
                buttonBelow: true
                onActivated: sidebar.presenter.verifyAndConnect(modelData.path)
            }
            footer: Label {
                width: ListView.view.width
                leftPadding: 14
                rightPadding: 14
                topPadding: 6
                text: "Activate a device to verify that it answers as a Meshtastic radio."
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondary
                wrapMode: Text.Wrap
            }
        }
    }

    Component {
        id: nodeList
        ListView {
            id: list
            objectName: "nodeList"
            clip: true
            focus: true
            activeFocusOnTab: true
            model: sidebar.presenter.nodeList
            currentIndex: sidebar.presenter.selectedRow
            ScrollBar.vertical: ScrollBar {}
            Keys.onUpPressed: sidebar.presenter.selectNext(-1)
            Keys.onDownPressed: sidebar.presenter.selectNext(1)
            // The Menu key (as it is let go: its release would close the
            // menu again) and Shift+F10 open the selected row's menu.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu) {
                    event.accepted = true
                } else if (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier) {
                    event.accepted = openMenu()
                }
            }
            Keys.onReleased: event => {
                if (event.key === Qt.Key_Menu) event.accepted = openMenu()
            }
            function openMenu() {
                const row = currentItem ? currentItem.item : null
                if (!row || !row.openMenu) return false
                row.openMenu()
                return true
            }
            onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)

            section.property: "section"
            // The view hands a section header its title as the context property
            // `section`, and sets it anew when it reuses the header for another
            // section (a required property would keep the first title).
            // The untitled section (the empty-mesh notice) gets a 4-point gap
            // instead of a header. The label sits in an item of the header's
            // size: a label told to be its own implicit height, or not, loops
            // on its height when the list hands it another section.
            section.delegate: Item {
                readonly property string title: section
                width: ListView.view.width
                height: title === "" ? 4 : header.implicitHeight

                Label {
                    id: header
                    objectName: "sectionHeader"
                    width: parent.width
                    visible: parent.title !== ""
                    leftPadding: 14
                    topPadding: 12
                    bottomPadding: 4
                    text: parent.title
                    textFormat: Text.PlainText
                    font.family: Theme.caption.family
                    font.pointSize: Theme.caption.pointSize
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                }
            }

            delegate: Loader {
                id: entry
                required property int index
                required property int kind
                required property var nodeNumber
                required property string title
                required property string subtitle
                required property string battery
                required property string symbol
                required property string symbolColour
                required property var badges
                required property bool hasMenu

                width: ListView.view.width
                sourceComponent: {
                    switch (kind) {
                    case MeshSidebarListModel.BaseStation: return baseStationRow
                    case MeshSidebarListModel.Node: return nodeRow
                    case MeshSidebarListModel.Notice: return noticeRow
                    }
                    return null
                }

                Component {
                    id: baseStationRow
                    PortRow {
                        objectName: "baseStationRow"
                        title: entry.title
                        fileName: entry.subtitle
                        iconColour: entry.symbolColour
                        buttonText: "Disconnect"
                        // Tab leaves the list, whose rows take the arrow keys;
                        // the Base settings and the toolbar disconnect too.
                        buttonTakesTab: false
                        onActivated: sidebar.presenter.disconnectBase()
                    }
                }
                Component {
                    id: noticeRow
                    ColumnLayout {
                        objectName: "emptyMeshNotice"
                        spacing: 6
                        Label {
                            Layout.topMargin: 5
                            Layout.leftMargin: 14
                            Layout.rightMargin: 14
                            Layout.fillWidth: true
                            text: "No remote nodes heard"
                            font.weight: Font.Medium
                            leftPadding: noticeIcon.width + 6
                            Icon {
                                id: noticeIcon
                                anchors.verticalCenter: parent.verticalCenter
                                name: "antenna.radiowaves.left.and.right.slash"
                                color: Theme.primary
                            }
                        }
                        Label {
                            Layout.bottomMargin: 5
                            Layout.leftMargin: 14
                            Layout.rightMargin: 14
                            Layout.fillWidth: true
                            text: "Trackers must use the same EU868 channel and key as the connected base."
                            font: Theme.caption
                            color: Theme.secondary
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Component {
                    id: nodeRow
                    // Not a button: a button takes the right click as a click
                    // too, which selected the row and took the keys from its
                    // menu. The left click selects, the right click opens the
                    // menu and leaves the selection as it is.
                    Item {
                        id: rowControl
                        objectName: "nodeRow" + entry.nodeNumber
                        readonly property bool selected: sidebar.presenter.selectedNodeID === entry.nodeNumber
                        implicitHeight: content.implicitHeight + 8
                        Accessible.role: Accessible.ListItem
                        Accessible.name: entry.title

                        Rectangle {
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            radius: 6
                            color: rowControl.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
                                 : hover.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.05) : "transparent"
                        }
                        NodeRow {
                            id: content
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 10
                            anchors.topMargin: 4
                            anchors.bottomMargin: 4
                            title: entry.title
                            lastHeard: entry.subtitle
                            battery: entry.battery
                            symbol: entry.symbol
                            symbolColour: entry.symbolColour
                            badges: entry.badges
                        }
                        HoverHandler {
                            id: hover
                        }
                        TapHandler {
                            acceptedButtons: Qt.LeftButton
                            onTapped: {
                                list.forceActiveFocus()
                                sidebar.presenter.select(entry.nodeNumber)
                            }
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            enabled: entry.hasMenu
                            onTapped: menu.popup()
                        }
                        // From the keyboard: at the row, under its title.
                        function openMenu() {
                            if (entry.hasMenu) menu.popup(rowControl, content.x, rowControl.height - 4)
                        }
                        Menu {
                            id: menu
                            objectName: "nodeMenu"
                            // The open menu takes the keys (its entries, Escape)
                            // and gives them back to the list when it closes.
                            focus: true
                            onClosed: list.forceActiveFocus()
                            MenuItem {
                                objectName: "messageAction"
                                text: "Message"
                                onTriggered: sidebar.presenter.message(entry.nodeNumber)
                            }
                            MenuSeparator {}
                            MenuItem {
                                objectName: "guardAction"
                                text: "Guard This Device"
                                onTriggered: sidebar.presenter.guardDevice(entry.nodeNumber)
                            }
                        }
                    }
                }
            }
        }
    }
}

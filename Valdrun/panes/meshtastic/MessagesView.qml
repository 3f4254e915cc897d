import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Valdrun.Ui

// The messages of the mesh: the recipient and channel pickers, the messages
// as bubbles (scrolled to the newest), and the composer.
ColumnLayout {
    id: view

    required property MainWindowScene scene
    readonly property MessagesPresenter presenter: scene.messages
    readonly property ContentViewState viewState: scene.state

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 12

        Icon {
            name: "message.fill"
            size: 16
            color: Theme.primary
        }
        Label {
            Layout.leftMargin: -6
            text: "Messages"
            font: Theme.headline
        }
        Item {
            Layout.fillWidth: true
        }
        Label {
            text: "Recipient"
        }
        ComboBox {
            id: recipientPicker
            objectName: "recipientPicker"
            Accessible.name: "Recipient"
            // A layout does not shrink what does not fill: the pickers give
            // way down to a short name when the column is narrow.
            Layout.fillWidth: true
            Layout.minimumWidth: 90
            Layout.maximumWidth: 220
            Layout.preferredWidth: 200
            model: view.presenter.recipientEntries
            textRole: "title"
            currentIndex: view.presenter.recipientIndex
            onActivated: index => view.presenter.chooseRecipient(index)
            delegate: PickerEntry {
                picker: recipientPicker
            }
        }
        Label {
            text: "Channel"
            color: channelPicker.enabled ? Theme.primary : Theme.secondary
        }
        ComboBox {
            id: channelPicker
            objectName: "channelPicker"
            Accessible.name: "Channel"
            Layout.fillWidth: true
            Layout.minimumWidth: 90
            Layout.maximumWidth: 180
            Layout.preferredWidth: 160
            enabled: view.presenter.canChooseChannel
            model: view.presenter.channelEntries
            textRole: "title"
            currentIndex: view.presenter.channelIndex
            onActivated: index => view.presenter.chooseChannel(index)
            delegate: PickerEntry {
                picker: channelPicker
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }

    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: view.presenter.isEmpty ? noMessages : messageList
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 14
        spacing: 10

        ScrollView {
            id: composerScroll
            objectName: "composerFrame"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            // One line to four, then the field scrolls. A line is as high as
            // the field lays it out, which the font's own height, fractional
            // with some fonts, falls short of.
            Layout.preferredHeight: Math.min(composer.implicitHeight, composer.topPadding + composer.bottomPadding
                                             + 4 * composer.contentHeight / Math.max(composer.lineCount, 1))

            TextArea {
                id: composer
                objectName: "composer"
                placeholderText: "Message"
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: view.viewState.draft
                onTextChanged: if (text !== view.viewState.draft) view.viewState.draft = text
                background: Rectangle {
                    radius: 6
                    color: Theme.controlBackground
                    border.color: composer.activeFocus ? Theme.accent : Theme.separator
                }
                Accessible.name: "Message"
                // Tab and Shift+Tab move the focus on, as in every other
                // field, and type no tab characters.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                // Return sends; Shift or Alt with Return starts a new line.
                Keys.onReturnPressed: event => submit(event)
                Keys.onEnterPressed: event => submit(event)
                function submit(event) {
                    if (event.modifiers & (Qt.ShiftModifier | Qt.AltModifier)) {
                        event.accepted = false
                        return
                    }
                    view.presenter.sendDraft()
                }
            }
        }
        ToolButton {
            objectName: "sendButton"
            Layout.alignment: Qt.AlignBottom
            enabled: view.presenter.canSend
            contentItem: Icon {
                objectName: "sendSymbol"
                name: "arrow.up.circle.fill"
                size: 24
                // Disabled (nothing to send, or no radio) it is dimmed.
                color: view.presenter.canSend ? Theme.accent : Theme.secondary
            }
            Accessible.name: "Send message"
            ToolTip.visible: hovered
            ToolTip.text: "Send message"
            onClicked: view.presenter.sendDraft()
        }
    }

    Component {
        id: noMessages
        ContentUnavailable {
            objectName: "noMessagesPlaceholder"
            symbol: "message"
            title: "No messages yet"
            description: "Messages received by the connected Meshtastic radio will appear here."
        }
    }

    Component {
        id: messageList
        ListView {
            id: list
            objectName: "messageList"
            clip: true
            spacing: 12
            topMargin: 20
            bottomMargin: 20
            model: view.presenter.messageList
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
            }

            delegate: MessageBubble {
                required text
                required sender
                required channel
                required showsSender
                required showsChannel
                required isOutgoing
                required time
                x: 20
                width: ListView.view.width - 40
            }

            // The newest message is shown: at once when the list appears, with
            // an animation when the count changes later.
            property int shownCount: -1
            Component.onCompleted: Qt.callLater(showNewest)
            function showNewest() {
                positionViewAtEnd()
                shownCount = count
            }
            onCountChanged: {
                if (shownCount < 0 || count === shownCount) return
                shownCount = count
                Qt.callLater(scrollToEnd)
            }
            function scrollToEnd() {
                const from = contentY
                positionViewAtEnd()
                const to = contentY
                contentY = from
                scrolling.from = from
                scrolling.to = to
                scrolling.restart()
            }
            NumberAnimation {
                id: scrolling
                target: list
                property: "contentY"
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }
    }
}

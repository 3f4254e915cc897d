import QtQuick
import QtQuick.Controls
import QtTest
import Valdrun.Ui

// The Meshtastic panes: connecting from the sidebar, its rows and menu, the
// inspector's buttons, the guard panel's radius, the composer's Return.
TestCase {
    id: testCase
    name: "Meshtastic"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    Component {
        id: sidebarComponent
        MeshtasticSidebar {
            width: 280
            height: 700
        }
    }
    Component {
        id: inspectorComponent
        NodeInspector {
            width: 320
            height: 700
        }
    }
    Component {
        id: windowComponent
        ContentView {
            width: 1000
            height: 700
        }
    }
    Component {
        id: messagesComponent
        MessagesView {
            width: 760
            height: 700
        }
    }

    // The panes a test shows; they go first, then the model with its bridge.
    property var shown: []

    function show(component, properties) {
        const pane = createTemporaryObject(component, testCase, properties)
        shown.push(pane)
        return pane
    }

    function cleanup() {
        for (const pane of shown) pane.destroy()
        shown = []
        wait(0)  // lets them go
        harness.reset()
    }

    // The child called `name` once it is made and `ready` holds for it: what a
    // Loader or a list's delegate shows is made a moment after the model
    // changes, later still on a loaded machine.
    function childWhen(parent, name, ready) {
        let child = null
        tryVerify(() => (child = findChild(parent, name)) !== null && ready(child), 10000,
                  "no " + name + " ready")
        return child
    }

    // `item` once a click on it lands on it: shown, and placed by the layouts
    // it is in since they last changed. They place their items on the next
    // frame; until then an item just shown lies where it was left, over
    // what is to be clicked, say.
    function laidOut(item) {
        const placed = () => {
            for (let at = item; at; at = at.parent) {
                if (isPolishScheduled(at)) return false
            }
            return item.visible && item.width > 0 && item.height > 0
        }
        tryVerify(placed, 5000, item.objectName + " is not laid out")
        return item
    }

    function rowOf(sidebar, number) {
        const row = findChild(sidebar, "nodeRow" + number)
        verify(row, "no row for node " + number)
        return row
    }

    // The section headers, top to bottom.
    function headers(sidebar) {
        const list = findChild(sidebar, "nodeList")
        const found = []
        const children = list.contentItem.children
        for (let i = 0; i < children.length; ++i) {
            const header = findChild(children[i], "sectionHeader")
            if (header && children[i].visible && header.visible && header.text !== "")
                found.push({ y: children[i].y, text: header.text })
        }
        found.sort((a, b) => a.y - b.y)
        return found.map(header => header.text)
    }

    // The list lays itself out again on the next frame.
    function expectHeaders(sidebar, expected) {
        tryVerify(() => JSON.stringify(headers(sidebar)) === JSON.stringify(expected), 5000,
                  "headers " + JSON.stringify(headers(sidebar)) + ", expected " + JSON.stringify(expected))
    }

    // The USB device's button connects it; the mesh it reports fills the list.
    function test_connectingFromTheSidebar() {
        const scene = harness.portsScene()
        verify(scene)
        const sidebar = show(sidebarComponent, { scene: scene })
        const connect = findChild(findChild(sidebar, "portList"), "portButton")
        verify(connect && connect.enabled)
        compare(connect.text, "Verify && Connect")  // "&&" shows one "&"
        mouseClick(connect)
        tryCompare(scene.meshtasticSidebar, "connectionState", "Connected", 10000)
        harness.reportMesh()
        tryVerify(() => findChild(sidebar, "nodeList") !== null)
        expectHeaders(sidebar, ["Active base station", "Nearby · directly heard", "Base"])
        const disconnect = findChild(findChild(sidebar, "baseStationRow"), "portButton")
        compare(disconnect.text, "Disconnect")
        mouseClick(laidOut(rowOf(sidebar, harness.hikerNode)))
        compare(harness.selectedNode, harness.hikerNode)
    }

    // A USB device row keeps 4 points above and below, so two rows' buttons
    // never touch, and shows its title whole at the sidebar's default width
    // and at its narrowest.
    function test_usbDeviceRowsReadWhole_data() {
        return [{ tag: "default width", width: 280 }, { tag: "narrowest", width: 240 }]
    }

    function test_usbDeviceRowsReadWhole(data) {
        const scene = harness.portsScene()
        harness.plugPort("ttyACM0")
        scene.meshtasticSidebar.scan()
        const sidebar = show(sidebarComponent, { scene: scene, width: data.width })
        const list = findChild(sidebar, "portList")
        tryCompare(list, "count", 2)
        const rows = []
        tryVerify(() => {
            rows.length = 0
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === "portRow" && children[i].width > 0) rows.push(children[i])
            }
            return rows.length === 2
        })
        rows.sort((a, b) => a.y - b.y)
        for (const row of rows) {
            const title = findChild(row, "portTitle")
            verify(!title.truncated, title.text + " is cut")
            const right = title.mapToItem(row, title.contentWidth, 0).x
            verify(right <= row.width, title.text + " runs past the row")
        }
        const first = findChild(rows[0], "portButton")
        const second = findChild(rows[1], "portButton")
        const gap = second.mapToItem(list.contentItem, 0, 0).y - first.mapToItem(list.contentItem, 0, first.height).y
        verify(gap >= 8, "the buttons are " + gap + " apart")
    }

    function test_clickingARowSelectsItsNode() {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        mouseClick(rowOf(sidebar, harness.hikerNode))
        compare(harness.selectedNode, harness.hikerNode)
        keyClick(Qt.Key_Down)
        compare(harness.selectedNode, harness.bikeNode)
    }

    function test_theRowMenuMessagesTheNode() {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        const row = rowOf(sidebar, harness.hikerNode)
        mouseClick(row, 20, 10, Qt.RightButton)
        const menu = findChild(row, "nodeMenu")
        tryVerify(() => menu.opened)
        mouseClick(findChild(menu, "messageAction"))
        compare(harness.messageRecipient, harness.hikerNode)
        compare(scene.state.meshtasticSectionIndex, 1)
    }

    function test_theRowMenuGuardsTheNode() {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        const row = rowOf(sidebar, harness.bikeNode)
        mouseClick(row, 20, 10, Qt.RightButton)
        const menu = findChild(row, "nodeMenu")
        tryVerify(() => menu.opened)
        mouseClick(findChild(menu, "guardAction"))
        compare(harness.guardedNode, harness.bikeNode)
        compare(harness.selectedNode, harness.bikeNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Nearby · directly heard", "Base"])
    }

    // The row menu takes the keys while it is open: the arrows move through
    // its entries, not the sidebar's selection, and Return acts on the row
    // the menu was opened for; Escape closes it and gives the keys back.
    function test_theRowMenuTakesTheKeys() {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        mouseClick(rowOf(sidebar, harness.hikerNode))
        let row = rowOf(sidebar, harness.bikeNode)
        let menu = findChild(row, "nodeMenu")
        mouseClick(row, 20, 10, Qt.RightButton)
        tryVerify(() => menu.opened && menu.activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(harness.selectedNode, harness.hikerNode)
        compare(menu.currentIndex, 2)  // "Guard This Device", past the divider
        keyClick(Qt.Key_Return)
        compare(harness.guardedNode, harness.bikeNode)
        compare(harness.selectedNode, harness.bikeNode)
        tryVerify(() => !menu.visible)

        row = rowOf(sidebar, harness.hikerNode)
        menu = findChild(row, "nodeMenu")
        mouseClick(row, 20, 10, Qt.RightButton)
        tryVerify(() => menu.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !menu.visible)
        compare(harness.guardedNode, harness.bikeNode)
        keyClick(Qt.Key_Down)
        compare(harness.selectedNode, harness.hikerNode)
    }

    function test_theBaseRowHasNoMenu() {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        const row = rowOf(sidebar, harness.baseNode)
        mouseClick(row, 20, 10, Qt.RightButton)
        // The same click on another row opens its menu: by then the base
        // row's would have opened too.
        const other = rowOf(sidebar, harness.hikerNode)
        mouseClick(other, 20, 10, Qt.RightButton)
        tryVerify(() => findChild(other, "nodeMenu").opened)
        verify(!findChild(row, "nodeMenu").visible)
        findChild(other, "nodeMenu").close()
    }

    // A mesh of only the base radio shows the empty-mesh notice under its
    // sections; the first remote node takes its place.
    function test_theFirstNodeReplacesTheEmptyMeshNotice() {
        const scene = harness.baseOnlyScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        expectHeaders(sidebar, ["Active base station", "Base"])
        tryVerify(() => findChild(sidebar, "emptyMeshNotice") !== null)
        harness.reportNode(harness.hikerNode, "Hiker")
        expectHeaders(sidebar, ["Active base station", "Mesh nodes", "Base"])
        tryVerify(() => findChild(sidebar, "emptyMeshNotice") === null)
        harness.guard(harness.hikerNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Base"])
    }

    // Reordered sections keep their headers with their rows.
    function test_sectionHeadersFollowTheRows() {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        expectHeaders(sidebar, ["Active base station", "Nearby · directly heard", "Mesh nodes", "Base"])
        harness.guard(harness.bikeNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Nearby · directly heard", "Base"])
        harness.guard(harness.hikerNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Mesh nodes", "Base"])
    }

    function test_theInspectorsButtonsMessageAndGuard() {
        const scene = harness.meshScene()
        const inspector = show(inspectorComponent, { scene: scene })
        scene.meshtasticSidebar.select(harness.hikerNode)
        tryCompare(findChild(inspector, "inspectorTitle"), "text", "Hiker <b>Anna</b>")
        mouseClick(laidOut(findChild(inspector, "messageButton")))
        compare(harness.messageRecipient, harness.hikerNode)
        compare(scene.state.meshtasticSectionIndex, 1)

        mouseClick(findChild(inspector, "guardButton"))
        compare(harness.guardedNode, harness.hikerNode)
        tryVerify(() => findChild(inspector, "guardingSection").visible)
        verify(!findChild(inspector, "messageButton").visible)
        // The radius moves in steps of 25 m, into the model at once.
        const slider = findChild(inspector, "radiusSlider")
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(harness.parkingRadius, 100)
        tryCompare(findChild(inspector, "radiusText"), "text", "100 m")
        mouseClick(laidOut(findChild(inspector, "stopGuardingButton")))
        compare(harness.guardedNode, undefined)
        tryVerify(() => findChild(inspector, "messageButton").visible)
    }

    // The guarded node's inspector with its position marked, laid out from
    // its widest down to where every value wraps over several lines (a value
    // 60 to 110 points wide among them): no width depends on itself.
    function test_theGuardedInspectorLaysOutAtEveryWidth() {
        const scene = harness.meshScene()
        harness.hikerMoves()
        harness.guard(harness.hikerNode)
        const inspector = show(inspectorComponent, { scene: scene })
        scene.meshtasticSidebar.select(harness.hikerNode)
        scene.guardPanel.mark()
        childWhen(inspector, "positionCheck", check => check.visible)
        for (let width = 380; width >= 120; width -= 2) {
            inspector.width = width
            waitForItemPolished(inspector)
        }
    }

    // The node list takes the keys when the window opens (Down selects the
    // first node), and is in the Tab order: focus that leaves it comes back
    // with Shift+Tab, and with Tab round the window.
    function test_theNodeListIsInTheTabOrder() {
        const scene = harness.meshScene()
        const window = show(windowComponent, { scene: scene })
        const list = childWhen(window, "nodeList", list => list.count > 3)
        tryVerify(() => list.activeFocus, 5000, "the node list does not have the keys at start")
        keyClick(Qt.Key_Down)
        const first = harness.selectedNode
        verify(first !== undefined, "Down selected nothing")
        // Out of the list (past its rows' buttons) and back.
        for (let i = 0; i < 5 && list.activeFocus; ++i) keyClick(Qt.Key_Tab)
        verify(!list.activeFocus, "Tab stays in the list")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(list.activeFocus, "Shift+Tab goes to " + window.Window.activeFocusItem)
        for (let i = 0; i < 60 && list.activeFocus; ++i) keyClick(Qt.Key_Tab)
        for (let i = 0; i < 60 && !list.activeFocus; ++i) keyClick(Qt.Key_Tab)
        verify(list.activeFocus, "Tab never comes back to the list")
        keyClick(Qt.Key_Up)
        verify(harness.selectedNode !== first, "the arrows do not move on")
    }

    // The Menu key and Shift+F10 open the selected row's menu at the row;
    // its entries act on that row.
    function test_theRowMenuOpensFromTheKeyboard_data() {
        return [{ tag: "Menu", key: Qt.Key_Menu, modifiers: Qt.NoModifier },
                { tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier }]
    }

    function test_theRowMenuOpensFromTheKeyboard(data) {
        const scene = harness.meshScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        const row = rowOf(sidebar, harness.hikerNode)
        mouseClick(row)
        const menu = findChild(row, "nodeMenu")
        verify(findChild(sidebar, "nodeList").activeFocus, "the list has no focus")
        keyClick(data.key, data.modifiers)
        tryVerify(() => menu.opened && menu.activeFocus)
        const at = menu.contentItem.mapToItem(row, 0, 0)
        verify(at.y >= 0 && at.y <= row.height, "the menu opens " + at.y + " from the row's top")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(harness.messageRecipient, harness.hikerNode)
        tryVerify(() => !menu.visible)
    }

    // Tab moves on from the composer to the send button, Shift+Tab back;
    // neither types into the message.
    function test_tabMovesOnFromTheComposer() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        const composer = findChild(view, "composer")
        const send = findChild(view, "sendButton")
        composer.forceActiveFocus()
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_Tab)
        compare(scene.state.draft, "h")
        verify(send.activeFocus, "Tab does not reach the send button")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(composer.activeFocus)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(!composer.activeFocus)
        compare(scene.state.draft, "h")
    }

    // Return on the focused send button sends, as Space does.
    function test_returnOnTheSendButtonSends() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        scene.state.draft = "On my way"
        const send = findChild(view, "sendButton")
        send.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(harness, "sentTexts", ["On my way"])
    }

    // At the inspector's narrowest the guard panel's buttons stay in its box.
    function test_theGuardPanelFitsTheNarrowestInspector() {
        const scene = harness.meshScene()
        harness.hikerMoves()
        harness.guard(harness.hikerNode)
        const inspector = show(inspectorComponent, { scene: scene, width: 280 })
        scene.meshtasticSidebar.select(harness.hikerNode)
        scene.guardPanel.mark()
        const section = childWhen(inspector, "guardingSection", section => section.visible)
        const clear = childWhen(inspector, "clearButton", button => button.visible)
        waitForRendering(inspector)
        const box = section.children[1]
        for (const name of ["markButton", "clearButton", "stopGuardingButton", "radiusSlider", "profilePicker"]) {
            const item = findChild(section, name)
            const left = item.mapToItem(box, 0, 0).x
            const right = item.mapToItem(box, item.width, 0).x
            verify(left >= 0 && right <= box.width, name + " spans " + left + "…" + right + " of " + box.width)
        }
    }

    // A name set apart by isolates (only a fallback font draws them) gives
    // its row the height and the title baseline of a row with a plain name.
    function test_anIsolatedNameKeepsTheRowsHeight() {
        const scene = harness.meshScene()
        harness.reportNode(0xABCD0003, "\u202eRTL")
        const sidebar = show(sidebarComponent, { scene: scene })
        tryVerify(() => findChild(sidebar, "nodeRow" + 0xABCD0003) !== null)
        const plain = rowOf(sidebar, harness.bikeNode)
        const isolated = rowOf(sidebar, 0xABCD0003)
        verify(findChild(isolated, "nodeTitle").text.startsWith("\u2068"))
        compare(isolated.height, plain.height)
        const baseline = row => {
            const title = findChild(row, "nodeTitle")
            return title.mapToItem(row, 0, title.baselineOffset).y
        }
        compare(baseline(isolated), baseline(plain))
    }

    // What a screen reader reads of the Meshtastic panes: every control is
    // named as it shows ("Verify & Connect", not "&&"), the pickers' entries
    // too, the composer and the bubbles.
    function test_screenReadersReadWhatIsShown() {
        const scene = harness.portsScene()
        const sidebar = show(sidebarComponent, { scene: scene })
        const connect = findChild(findChild(sidebar, "portList"), "portButton")
        compare(harness.accessibleName(connect), "Verify & Connect")
        compare(harness.badlyNamedControls(sidebar), [])
    }

    function test_screenReadersReadTheInspectorAndMessages() {
        const scene = harness.meshScene()
        harness.hikerMoves()
        harness.guard(harness.hikerNode)
        harness.reportUnnamedChannels()
        harness.receive("Anyone out there?")
        const inspector = show(inspectorComponent, { scene: scene })
        scene.meshtasticSidebar.select(harness.hikerNode)
        scene.guardPanel.mark()
        childWhen(inspector, "positionCheck", check => check.visible)
        compare(harness.accessibleName(findChild(inspector, "radiusSlider")), "Alert radius")
        compare(harness.badlyNamedControls(inspector), [])
        const profile = laidOut(findChild(inspector, "profilePicker"))
        mouseClick(profile)
        tryVerify(() => profile.popup.opened && profile.popup.contentItem.itemAtIndex(profile.count - 1) !== null)
        compare(harness.badlyNamedControls(profile.popup.contentItem), [])
        compare(harness.accessibleName(profile.popup.contentItem.itemAtIndex(0)), profile.textAt(0))
        keyClick(Qt.Key_Escape)

        const view = show(messagesComponent, { scene: scene })
        const list = childWhen(view, "messageList", list => list.count === 1)
        compare(harness.accessibleName(findChild(view, "composer")), "Message")
        compare(harness.accessibleName(childWhen(list, "bubbleText", body => body.height > 0)), "Anyone out there?")
        compare(harness.badlyNamedControls(view), [])
        for (const name of ["recipientPicker", "channelPicker"]) {
            const picker = laidOut(findChild(view, name))
            mouseClick(picker)
            tryVerify(() => picker.popup.opened)
            const entries = picker.popup.contentItem
            tryVerify(() => entries.itemAtIndex(picker.count - 1) !== null)
            compare(harness.badlyNamedControls(entries), [], name)
            compare(harness.accessibleName(entries.itemAtIndex(0)), picker.textAt(0))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !picker.popup.visible)
        }
    }

    // After Disconnect the pickers still show where the next message goes:
    // a node no longer listed by its number, a channel not listed by its index.
    function test_thePickersShowTheStoredChoiceAfterDisconnect() {
        const scene = harness.meshScene()
        harness.reportUnnamedChannels()
        const view = show(messagesComponent, { scene: scene })
        const choose = (picker, title) => {
            tryVerify(() => picker.find(title) >= 0, 5000, "no entry " + title)
            mouseClick(laidOut(picker))
            tryVerify(() => picker.popup.opened)
            const entries = picker.popup.contentItem
            tryVerify(() => entries.itemAtIndex(picker.find(title)) !== null)
            mouseClick(laidOut(entries.itemAtIndex(picker.find(title))))
            tryVerify(() => !picker.popup.visible)
        }
        const channel = findChild(view, "channelPicker")
        const recipient = findChild(view, "recipientPicker")
        choose(channel, "Channel 1")
        choose(recipient, "Hiker <b>Anna</b>")
        compare(harness.messageRecipient, harness.hikerNode)
        harness.disconnectRadio()
        tryCompare(recipient, "displayText", "!abcd0002")
        compare(harness.messageRecipient, harness.hikerNode)
        choose(recipient, "Everyone")
        tryCompare(channel, "displayText", "Channel 1")
    }

    // The glyphs `item` draws, as one text: the pixels of the smallest box
    // that holds all its ink (what differs from its top left pixel), so that
    // a line box a fallback font makes taller, which moves the glyphs down,
    // draws the same. `pane` is at the window's corner: grabImage crops the
    // window by an item's place in its parent.
    function glyphs(pane, item) {
        waitForRendering(pane)
        const image = grabImage(pane)
        const at = item.mapToItem(pane, 0, 0)
        const background = image.pixel(at.x, at.y)
        let left = item.width, right = -1, top = item.height, bottom = -1
        for (let y = 0; y < item.height; ++y) {
            for (let x = 0; x < item.width; ++x) {
                if (image.pixel(at.x + x, at.y + y) === background) continue
                left = Math.min(left, x)
                right = Math.max(right, x)
                top = Math.min(top, y)
                bottom = Math.max(bottom, y)
            }
        }
        const pixels = []
        for (let y = top; y <= bottom; ++y) {
            for (let x = left; x <= right; ++x) pixels.push(image.pixel(at.x + x, at.y + y))
        }
        return (right - left + 1) + "x" + (bottom - top + 1) + ":" + pixels.join()
    }

    // A name that turns the text after it around (U+202E, "\u202eRTL" reads
    // "LTR") keeps its direction to itself: the inspector's subtitle, the
    // short name and then the node's number, draws its glyphs in the order
    // "LTR · !abcd0003" does.
    function test_aNameDoesNotReorderTheTextAfterIt() {
        const scene = harness.meshScene()
        harness.reportNode(0xABCD0003, "", "\u202eRTL")
        const inspector = show(inspectorComponent, { scene: scene })
        scene.meshtasticSidebar.select(0xABCD0003)
        const subtitle = childWhen(inspector, "inspectorSubtitle", subtitle => subtitle.text.endsWith("!abcd0003"))
        const shown = glyphs(inspector, subtitle)
        // The same isolates around the name: the same fonts draw the line.
        subtitle.text = "\u2068LTR\u2069 · !abcd0003"
        verify(glyphs(inspector, subtitle) === shown, "the subtitle does not read \"LTR · !abcd0003\"")
    }

    // The profile popup draws the highlighted entry's symbol and title in the
    // highlight's text colour, the others in the primary colour.
    function test_theProfilePopupsHighlightedEntryTakesTheHighlightsTextColour() {
        const scene = harness.meshScene()
        const inspector = show(inspectorComponent, { scene: scene })
        harness.guard(harness.bikeNode)
        scene.meshtasticSidebar.select(harness.bikeNode)
        tryVerify(() => findChild(inspector, "profilePicker") !== null)
        const picker = findChild(inspector, "profilePicker")
        tryVerify(() => picker.visible && picker.width > 0)
        waitForRendering(inspector)
        mouseClick(picker)
        tryVerify(() => picker.popup.opened)
        keyClick(Qt.Key_Down)
        compare(picker.highlightedIndex, 1)
        const list = picker.popup.contentItem
        tryVerify(() => list.itemAtIndex(picker.count - 1) !== null)
        for (let index = 0; index < picker.count; ++index) {
            const entry = list.itemAtIndex(index)
            const symbol = entry.contentItem.children[0]
            const title = entry.contentItem.children[1]
            const expected = index === 1 ? entry.palette.highlightedText : Theme.primary
            verify(Qt.colorEqual(symbol.color, expected), "symbol of entry " + index + ": " + symbol.color)
            verify(Qt.colorEqual(title.color, expected), "title of entry " + index + ": " + title.color)
        }
        keyClick(Qt.Key_Escape)
        tryVerify(() => !picker.popup.visible)
    }

    function test_theMovementButtonShowsAndHidesThePath() {
        const scene = harness.meshScene()
        harness.hikerMoves()
        const inspector = show(inspectorComponent, { scene: scene })
        scene.meshtasticSidebar.select(harness.hikerNode)
        tryVerify(() => findChild(inspector, "movementButton") !== null)
        const button = findChild(inspector, "movementButton")
        tryVerify(() => button.enabled)
        compare(button.text, "Show Movement")
        mouseClick(laidOut(button))
        compare(harness.movementNode, harness.hikerNode)
        tryCompare(button, "text", "Hide Movement")
        mouseClick(laidOut(button))
        compare(harness.movementNode, undefined)
    }

    function test_returnSendsAndShiftReturnStartsALine() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        const composer = findChild(view, "composer")
        composer.forceActiveFocus()
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_I)
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        keyClick(Qt.Key_Y)
        compare(scene.state.draft, "hi\ny")
        keyClick(Qt.Key_Return)
        compare(scene.state.draft, "")
        compare(composer.text, "")
        tryCompare(harness, "sentTexts", ["hi\ny"])
        tryCompare(harness, "messageCount", 1)  // the radio has taken it
    }

    // Without a radio the send button is drawn disabled; Return still asks
    // the model, whose alert says why nothing was sent, and the text stays.
    function test_returnWithoutARadioAlertsAndKeepsTheText() {
        const scene = harness.meshScene()
        const window = show(windowComponent, { scene: scene })
        scene.state.meshtasticSectionIndex = 1
        harness.disconnectRadio()
        const composer = childWhen(window, "composer", composer => composer.visible)
        composer.forceActiveFocus()
        keyClick(Qt.Key_O)
        keyClick(Qt.Key_K)
        const send = findChild(window, "sendButton")
        verify(!send.enabled)
        verify(Qt.colorEqual(findChild(send, "sendSymbol").color, Theme.secondary))
        keyClick(Qt.Key_Return)
        const alert = findChild(window, "modelAlert")
        tryVerify(() => alert.opened, 10000)
        verify(harness.modelError !== "")
        compare(alert.message, harness.modelError)
        tryCompare(scene.state, "draft", "ok")
        compare(harness.sentTexts, [])
    }

    function test_theSendButtonSends() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        const send = findChild(view, "sendButton")
        verify(!send.enabled)
        scene.state.draft = "  On my way  "
        verify(send.enabled)
        mouseClick(send)
        compare(scene.state.draft, "")
        tryCompare(harness, "sentTexts", ["On my way"])
        tryCompare(harness, "messageCount", 1)
    }

    // A bubble's text can be selected with the mouse, also across its lines,
    // without the list scrolling away.
    function test_aBubblesTextIsSelectable() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        harness.receive("The first line of a message\nand its second line, which is longer")
        const list = childWhen(view, "messageList", list => list.count === 1)
        const body = childWhen(list, "bubbleText", body => body.height > 0)
        const top = list.contentY
        mouseDrag(body, 2, 4, body.width - 4, body.height - 4)
        verify(body.selectedText.length > 20, "selected: " + body.selectedText)
        compare(list.contentY, top)
    }

    // Channels without a name are shown by their index: in the picker, as its
    // value, and on a broadcast's bubble.
    function test_unnamedChannelsAreShownByIndex() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        harness.reportUnnamedChannels()
        harness.receive("Anyone out there?")
        const picker = findChild(view, "channelPicker")
        tryCompare(picker, "displayText", "Primary")
        compare(picker.textAt(1), "Channel 1")
        const list = childWhen(view, "messageList", list => list.count === 1)
        const label = childWhen(list, "bubbleChannel", label => label.visible)
        compare(label.text, "Primary")
    }

    // The composer grows with its text up to four lines, then scrolls.
    function test_theComposerGrowsToFourLines() {
        const scene = harness.meshScene()
        const view = show(messagesComponent, { scene: scene })
        const frame = findChild(view, "composerFrame")
        const composer = findChild(view, "composer")
        const oneLine = frame.height
        scene.state.draft = "1\n2"
        tryVerify(() => frame.height > oneLine)
        const twoLines = frame.height
        const line = twoLines - oneLine
        scene.state.draft = "1\n2\n3\n4"
        tryVerify(() => Math.abs(frame.height - (oneLine + 3 * line)) < 1)
        scene.state.draft = "1\n2\n3\n4\n5\n6\n7"
        // Once the field has measured its seven lines and a frame has been
        // drawn with them, the frame stays at four.
        tryVerify(() => composer.implicitHeight > oneLine + 5 * line)
        waitForRendering(frame)
        verify(Math.abs(frame.height - (oneLine + 3 * line)) < 1, "height " + frame.height)
        verify(composer.implicitHeight > frame.height)
    }
}

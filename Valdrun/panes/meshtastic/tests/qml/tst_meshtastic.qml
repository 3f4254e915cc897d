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

    // The model with its bridge goes after the panes shown over it: each
    // test's scene makes a new one once the panes of the test before are
    // gone, and the last goes here.
    function cleanupTestCase() {
        harness.reset()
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
            const child = children[i]
            if (child.objectName === "sectionHeader" && child.visible && child.text !== "") found.push(child)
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
        const sidebar = createTemporaryObject(sidebarComponent, testCase, { scene: scene })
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
        mouseClick(rowOf(sidebar, harness.hikerNode))
        compare(harness.selectedNode, harness.hikerNode)
    }

    function test_clickingARowSelectsItsNode() {
        const scene = harness.meshScene()
        const sidebar = createTemporaryObject(sidebarComponent, testCase, { scene: scene })
        mouseClick(rowOf(sidebar, harness.hikerNode))
        compare(harness.selectedNode, harness.hikerNode)
        keyClick(Qt.Key_Down)
        compare(harness.selectedNode, harness.bikeNode)
    }

    function test_theRowMenuMessagesTheNode() {
        const scene = harness.meshScene()
        const sidebar = createTemporaryObject(sidebarComponent, testCase, { scene: scene })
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
        const sidebar = createTemporaryObject(sidebarComponent, testCase, { scene: scene })
        const row = rowOf(sidebar, harness.bikeNode)
        mouseClick(row, 20, 10, Qt.RightButton)
        const menu = findChild(row, "nodeMenu")
        tryVerify(() => menu.opened)
        mouseClick(findChild(menu, "guardAction"))
        compare(harness.guardedNode, harness.bikeNode)
        compare(harness.selectedNode, harness.bikeNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Nearby · directly heard", "Base"])
    }

    function test_theBaseRowHasNoMenu() {
        const scene = harness.meshScene()
        const sidebar = createTemporaryObject(sidebarComponent, testCase, { scene: scene })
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

    // Reordered sections keep their headers with their rows.
    function test_sectionHeadersFollowTheRows() {
        const scene = harness.meshScene()
        const sidebar = createTemporaryObject(sidebarComponent, testCase, { scene: scene })
        expectHeaders(sidebar, ["Active base station", "Nearby · directly heard", "Mesh nodes", "Base"])
        harness.guard(harness.bikeNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Nearby · directly heard", "Base"])
        harness.guard(harness.hikerNode)
        expectHeaders(sidebar, ["Active base station", "Guarded device", "Mesh nodes", "Base"])
    }

    function test_theInspectorsButtonsMessageAndGuard() {
        const scene = harness.meshScene()
        const inspector = createTemporaryObject(inspectorComponent, testCase, { scene: scene })
        scene.meshtasticSidebar.select(harness.hikerNode)
        tryCompare(findChild(inspector, "inspectorTitle"), "text", "Hiker <b>Anna</b>")
        mouseClick(findChild(inspector, "messageButton"))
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
        mouseClick(findChild(inspector, "stopGuardingButton"))
        compare(harness.guardedNode, undefined)
        tryVerify(() => findChild(inspector, "messageButton").visible)
    }

    // The profile popup draws the highlighted entry's symbol and title in the
    // highlight's text colour, the others in the primary colour.
    function test_theProfilePopupsHighlightedEntryTakesTheHighlightsTextColour() {
        const scene = harness.meshScene()
        const inspector = createTemporaryObject(inspectorComponent, testCase, { scene: scene })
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
        const inspector = createTemporaryObject(inspectorComponent, testCase, { scene: scene })
        scene.meshtasticSidebar.select(harness.hikerNode)
        tryVerify(() => findChild(inspector, "movementButton") !== null)
        const button = findChild(inspector, "movementButton")
        tryVerify(() => button.enabled)
        compare(button.text, "Show Movement")
        mouseClick(button)
        compare(harness.movementNode, harness.hikerNode)
        tryCompare(button, "text", "Hide Movement")
        mouseClick(button)
        compare(harness.movementNode, undefined)
    }

    function test_returnSendsAndShiftReturnStartsALine() {
        const scene = harness.meshScene()
        const view = createTemporaryObject(messagesComponent, testCase, { scene: scene })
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
        const window = createTemporaryObject(windowComponent, testCase, { scene: scene })
        scene.state.meshtasticSectionIndex = 1
        harness.disconnectRadio()
        const composer = findChild(window, "composer")
        tryVerify(() => composer !== null)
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
        const view = createTemporaryObject(messagesComponent, testCase, { scene: scene })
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
        const view = createTemporaryObject(messagesComponent, testCase, { scene: scene })
        harness.receive("The first line of a message\nand its second line, which is longer")
        const list = findChild(view, "messageList")
        tryVerify(() => list && list.count === 1)
        const body = findChild(list, "bubbleText")
        tryVerify(() => body && body.height > 0)
        const top = list.contentY
        mouseDrag(body, 2, 4, body.width - 4, body.height - 4)
        verify(body.selectedText.length > 20, "selected: " + body.selectedText)
        compare(list.contentY, top)
    }

    // The composer grows with its text up to four lines, then scrolls.
    function test_theComposerGrowsToFourLines() {
        const scene = harness.meshScene()
        const view = createTemporaryObject(messagesComponent, testCase, { scene: scene })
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

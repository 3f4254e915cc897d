import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Valdrun.Ui

// An inspector taller than its column: Tab onto a control out of sight
// scrolls it into view, and Shift+Tab back up scrolls back.
TestCase {
    id: testCase
    name: "Inspector"
    width: 300
    height: 300
    visible: true
    when: windowShown

    Component {
        id: tallInspector
        InspectorScrollView {
            anchors.fill: parent
            Button {
                objectName: "topButton"
                text: "Top"
            }
            Item {
                implicitHeight: 600
            }
            Button {
                objectName: "bottomButton"
                text: "Bottom"
            }
        }
    }

    function inView(scroll, item) {
        const top = item.mapToItem(scroll, 0, 0).y
        return top >= 0 && top + item.height <= scroll.height
    }

    function test_aControlTakingTheFocusIsScrolledIntoView() {
        const scroll = createTemporaryObject(tallInspector, testCase)
        const top = findChild(scroll, "topButton")
        const bottom = findChild(scroll, "bottomButton")
        top.forceActiveFocus(Qt.TabFocusReason)
        verify(inView(scroll, top))
        verify(!inView(scroll, bottom))
        keyClick(Qt.Key_Tab)
        verify(bottom.activeFocus)
        tryVerify(() => inView(scroll, bottom))
        keyClick(Qt.Key_Backtab)
        verify(top.activeFocus)
        tryVerify(() => inView(scroll, top))
    }
}

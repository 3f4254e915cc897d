import QtQuick
import QtTest

// The accessible-name sweep the views' tests rely on finds what it is there
// to find: of a form with one unnamed control beside named ones, it reports
// that control alone, whether asked of the form or of its whole window, and
// nothing of a named control on its own.
TestCase {
    id: testCase
    name: "AccessibleNames"
    width: 320
    height: 200
    visible: true
    when: windowShown

    Component {
        id: form
        OneUnnamedControl {}
    }

    // What the sweep says of OneUnnamedControl's nameless button: its role
    // (QAccessible::Button, in hex), its objectName, its empty name, the fault.
    readonly property var theUnnamedButton: ["2b unnamed '': no name"]

    function open() {
        const shown = createTemporaryObject(form, testCase)
        waitForRendering(shown)
        return shown
    }

    function test_theSweepReportsTheUnnamedControlAlone() {
        const shown = open()
        compare(harness.badlyNamedControls(shown), theUnnamedButton)
        compare(harness.badlyNamedControls(testCase.Window.window), theUnnamedButton)
    }

    function test_theSweepLooksOnlyUnderItsRoot() {
        const shown = open()
        compare(harness.badlyNamedControls(findChild(shown, "unnamed")), theUnnamedButton)
        compare(harness.badlyNamedControls(findChild(shown, "namedByText")), [])
        compare(harness.badlyNamedControls(findChild(shown, "namedField")), [])
    }

    function test_theNamesAreThoseAScreenReaderReads() {
        const shown = open()
        compare(harness.accessibleName(findChild(shown, "namedByText")), "Save")
        compare(harness.accessibleName(findChild(shown, "namedField")), "Host name")
        compare(harness.accessibleName(findChild(shown, "unnamed")), "")
    }
}

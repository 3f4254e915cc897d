import QtQuick
import QtQuick.Controls

// Controls of which a screen reader can name all but one: a button named by
// its text, a field by its Accessible.name, and a button with neither (an
// icon button whose name was forgotten). The accessibility sweeps are to
// report that button, and it alone.
Column {
    padding: 12
    spacing: 8

    Button {
        objectName: "namedByText"
        text: "Save"
    }
    TextField {
        objectName: "namedField"
        Accessible.name: "Host name"
        placeholderText: "printer.local"
    }
    Button {
        objectName: "unnamed"
        width: 40
        height: 32
    }
}

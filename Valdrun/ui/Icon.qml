import QtQuick
import QtQuick.Window
import Valdrun.Ui

// One of the shipped icons, named by its design name ("cable.connector"),
// drawn in `color` at `size` points. The name → file map is IconCatalog's.
Image {
    id: icon

    property string name
    property color color: Theme.primary
    property real size: 16

    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    // Drawing one is cheap; kept out of Qt's process-wide image cache, which
    // outlives the windows (and is never freed before exit).
    cache: false
    // The provider takes the colour as aarrggbb.
    source: name === "" ? "" : "image://icon/" + Qt.rgba(color.r, color.g, color.b, color.a).toString().slice(1).padStart(8, "f") + "/" + name
    Accessible.ignored: true
}

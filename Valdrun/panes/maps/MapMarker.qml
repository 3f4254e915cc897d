import QtQuick
import Valdrun.Ui

// A map marker: a filled disc with a soft shadow below it and a white symbol
// on it, as large as a symbol beside body text (its drawing fills about three
// quarters of its square). The item's centre is the disc's centre.
MarkerDisc {
    diameter: 38
    color: Theme.blue
    symbolSize: Math.round(body.height * 4 / 3)
    symbolColor: Theme.white

    FontMetrics {
        id: body
        font: Theme.body
    }
}

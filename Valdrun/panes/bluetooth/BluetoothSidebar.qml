import QtQuick
import Valdrun.Ui

// The Bluetooth sidebar: tracked devices, then the devices heard in this
// scan ("Nearby", shown even while it has no rows), and the monitor's state.
DeviceSidebar {
    required property BluetoothSidebarPresenter presenter

    objectName: "bluetoothSidebar"
    rows: presenter.rows
    showsList: presenter.showsList
    selectedRow: presenter.selectedRow
    symbol: "dot.radiowaves.left.and.right"
    placeholderTitle: presenter.placeholderTitle
    placeholderDescription: presenter.placeholderDescription
    statusText: presenter.state
    alwaysShownSection: presenter.nearbyTitle
    showsEmptySection: presenter.showsEmptyNearby
    onSelected: row => presenter.select(row)
}

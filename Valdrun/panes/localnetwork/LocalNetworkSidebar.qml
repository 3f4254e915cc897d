import QtQuick
import Valdrun.Ui

// The Local Network sidebar: tracked devices, those available now and those
// seen before, and the monitor's state.
DeviceSidebar {
    required property LocalNetworkSidebarPresenter presenter

    objectName: "localNetworkSidebar"
    rows: presenter.rows
    showsList: presenter.showsList
    selectedRow: presenter.selectedRow
    symbol: "network"
    placeholderTitle: presenter.placeholderTitle
    placeholderDescription: presenter.placeholderDescription
    statusText: presenter.state
    onSelected: row => presenter.select(row)
}

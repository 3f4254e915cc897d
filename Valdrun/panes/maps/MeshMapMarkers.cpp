/*
 * Exposes the mesh map's node markers to QML as a flat list model with one role per marker field.
 * `setMarkers` hands the current and new lists to `followRows`, keyed by node number, which brings
 * `markers_` to the new list and announces the changes to views.
 */
#include "Valdrun/panes/maps/MeshMapMarkers.h"

#include "Valdrun/platform/Utf8Text.h"

#include <utility>

namespace valdrun {

MeshMapMarkers::MeshMapMarkers(QObject* parent) : RowListModel(parent) {}

void MeshMapMarkers::setMarkers(std::vector<core::MeshMapMarker> markers) {
    followRows(markers_, std::move(markers), [](const core::MeshMapMarker& marker) { return marker.number; });
}

int MeshMapMarkers::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(markers_.size());
}

QVariant MeshMapMarkers::data(const QModelIndex& index, int role) const {
    // Invalid indices and indices with a parent give an empty variant, so the row used below is in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const core::MeshMapMarker& marker = markers_[static_cast<std::size_t>(index.row())];
    switch (role) {
    // Stored explicitly as uint so the node number keeps its unsigned type in the variant.
    case NumberRole: return QVariant::fromValue<uint>(marker.number);
    case TitleRole: return QString::fromStdString(marker.title);
    case LatitudeRole: return marker.latitude;
    case LongitudeRole: return marker.longitude;
    case ColourRole: return qText(marker.colour);
    case SymbolRole: return qText(marker.symbol);
    default: return {};
    }
}

// These names are how QML delegates read each role.
QHash<int, QByteArray> MeshMapMarkers::roleNames() const {
    return {{NumberRole, "number"},       {TitleRole, "title"},   {LatitudeRole, "latitude"},
            {LongitudeRole, "longitude"}, {ColourRole, "colour"}, {SymbolRole, "symbol"}};
}

}  // namespace valdrun

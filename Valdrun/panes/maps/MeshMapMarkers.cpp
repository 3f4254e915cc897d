#include "Valdrun/panes/maps/MeshMapMarkers.h"

#include "Valdrun/platform/Utf8Text.h"

#include "core/RowByRowUpdate.h"

namespace valdrun {

MeshMapMarkers::MeshMapMarkers(QObject* parent) : QAbstractListModel(parent) {}

void MeshMapMarkers::setMarkers(std::vector<core::MeshMapMarker> markers) {
    if (markers == markers_) return;
    // updateRowByRow reports each step after making it on `list`; the model's
    // own rows follow that step between the view's begin and end calls.
    std::vector<core::MeshMapMarker> list = markers_;
    const auto keyOf = [](const core::MeshMapMarker& marker) { return marker.number; };
    const bool rowByRow = core::updateRowByRow(list, markers, keyOf, [&](core::RowChange change, int row) {
        const auto at = static_cast<std::size_t>(row);
        switch (change) {
        case core::RowChange::removed:
            beginRemoveRows({}, row, row);
            markers_.erase(markers_.begin() + row);
            endRemoveRows();
            break;
        case core::RowChange::inserted:
            beginInsertRows({}, row, row);
            markers_.insert(markers_.begin() + row, list[at]);
            endInsertRows();
            break;
        case core::RowChange::changed:
            markers_[at] = list[at];
            emit dataChanged(index(row), index(row));
            break;
        }
    });
    if (!rowByRow) {
        beginResetModel();
        markers_ = std::move(markers);
        endResetModel();
    }
}

int MeshMapMarkers::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(markers_.size());
}

QVariant MeshMapMarkers::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const core::MeshMapMarker& marker = markers_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case NumberRole: return QVariant::fromValue<uint>(marker.number);
    case TitleRole: return QString::fromStdString(marker.title);
    case LatitudeRole: return marker.latitude;
    case LongitudeRole: return marker.longitude;
    case ColourRole: return qText(marker.colour);
    case SymbolRole: return qText(marker.symbol);
    default: return {};
    }
}

QHash<int, QByteArray> MeshMapMarkers::roleNames() const {
    return {{NumberRole, "number"},       {TitleRole, "title"},   {LatitudeRole, "latitude"},
            {LongitudeRole, "longitude"}, {ColourRole, "colour"}, {SymbolRole, "symbol"}};
}

}  // namespace valdrun

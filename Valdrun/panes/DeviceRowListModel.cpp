#include "Valdrun/panes/DeviceRowListModel.h"

#include "core/RowByRowUpdate.h"

namespace valdrun {

DeviceRowListModel::DeviceRowListModel(QObject* parent) : QAbstractListModel(parent) {}

void DeviceRowListModel::setRows(std::vector<DeviceRow> rows) {
    if (rows == rows_) return;
    const int countBefore = count();
    // updateRowByRow reports each step after making it on `list`; the model's
    // own rows follow one step later, between the view's begin and end calls.
    // A device that changes section is a row of its new section.
    auto keyOf = [](const DeviceRow& row) { return std::pair(row.section, row.id); };
    std::vector<DeviceRow> list = rows_;
    const bool rowByRow = core::updateRowByRow(list, rows, keyOf, [&](core::RowChange change, int row) {
        switch (change) {
        case core::RowChange::removed:
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
            break;
        case core::RowChange::inserted:
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, list[static_cast<std::size_t>(row)]);
            endInsertRows();
            break;
        case core::RowChange::changed:
            rows_[static_cast<std::size_t>(row)] = list[static_cast<std::size_t>(row)];
            emit dataChanged(index(row), index(row));
            break;
        }
    });
    if (!rowByRow) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    if (count() != countBefore) emit countChanged();
}

int DeviceRowListModel::rowOf(const QString& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

int DeviceRowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DeviceRowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const DeviceRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole: return row.id;
    case SectionRole: return row.section;
    case NameRole: return row.name;
    case SubtitleRole: return row.subtitle;
    case SymbolRole: return row.symbol;
    case SymbolColourRole: return row.symbolColour;
    case BadgesRole: return row.badges;
    default: return {};
    }
}

QHash<int, QByteArray> DeviceRowListModel::roleNames() const {
    return {
        {IdRole, "deviceID"},     {SectionRole, "section"}, {NameRole, "name"},
        {SubtitleRole, "subtitle"}, {SymbolRole, "symbol"},   {SymbolColourRole, "symbolColour"},
        {BadgesRole, "badges"},
    };
}

}  // namespace valdrun

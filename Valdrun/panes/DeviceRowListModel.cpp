/*
 * Holds a device sidebar's rows and serves them to QML as a flat list model. `setRows` hands the
 * old and new lists to the base class's `followRows`, keyed by section and id, and then reports a
 * change of size through `countChanged`. `data` and `roleNames` expose each field of a `DeviceRow`
 * under its own role.
 */
#include "Valdrun/panes/DeviceRowListModel.h"

#include <utility>

namespace valdrun {

DeviceRowListModel::DeviceRowListModel(QObject* parent) : RowListModel(parent) {}

void DeviceRowListModel::setRows(std::vector<DeviceRow> rows) {
    // The count is taken before the rows change, so that `countChanged` fires only when the size
    // differs. Rows that change only in content keep the same count and emit nothing here.
    const int countBefore = count();
    // A device that changes section is a row of its new section.
    followRows(rows_, std::move(rows), [](const DeviceRow& row) { return std::pair(row.section, row.id); });
    if (count() != countBefore) emit countChanged();
}

// This is a linear scan that compares the id only, so the section is ignored and the first row
// with that id wins. An id not in the list gives -1.
int DeviceRowListModel::rowOf(const QString& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

// The list is flat: any valid parent has no children.
int DeviceRowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DeviceRowListModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows and indexes with a parent give an empty QVariant instead of reading past
    // `rows_`. An unknown role also gives an empty value.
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

// These are the names QML delegates read; the id role is exposed as "deviceID".
QHash<int, QByteArray> DeviceRowListModel::roleNames() const {
    return {
        {IdRole, "deviceID"},     {SectionRole, "section"}, {NameRole, "name"},
        {SubtitleRole, "subtitle"}, {SymbolRole, "symbol"},   {SymbolColourRole, "symbolColour"},
        {BadgesRole, "badges"},
    };
}

}  // namespace valdrun

#include "Valdrun/panes/meshtastic/MeshSidebarListModel.h"

#include "Valdrun/platform/Utf8Text.h"

#include "core/RowByRowUpdate.h"

#include <tuple>

namespace valdrun {

namespace {

QString kindName(core::MeshSidebarRow::Kind kind) {
    switch (kind) {
    case core::MeshSidebarRow::Kind::baseStation: return QStringLiteral("baseStation");
    case core::MeshSidebarRow::Kind::node: return QStringLiteral("node");
    case core::MeshSidebarRow::Kind::notice: return QStringLiteral("notice");
    }
    return {};
}

}  // namespace

void MeshSidebarListModel::setRows(std::vector<Row> rows) {
    // A row is the same row while it shows the same thing in the same section;
    // a node that moves to another section leaves one row and enters another.
    const auto keyOf = [](const Row& row) {
        return std::tuple(static_cast<int>(row.place.section), static_cast<int>(row.place.kind), row.place.nodeNumber);
    };
    // The steps are taken on a copy; each is then made to the rows the view
    // reads, inside the announcements it needs.
    std::vector<Row> working = rows_;
    const bool rowByRow = core::updateRowByRow(working, std::move(rows), keyOf, [&](core::RowChange change, int row) {
        const auto at = rows_.begin() + row;
        switch (change) {
        case core::RowChange::removed:
            beginRemoveRows(QModelIndex(), row, row);
            rows_.erase(at);
            endRemoveRows();
            break;
        case core::RowChange::inserted:
            beginInsertRows(QModelIndex(), row, row);
            rows_.insert(at, working[static_cast<std::size_t>(row)]);
            endInsertRows();
            break;
        case core::RowChange::changed:
            *at = working[static_cast<std::size_t>(row)];
            emit dataChanged(index(row), index(row));
            break;
        }
    });
    if (rowByRow) return;
    beginResetModel();
    rows_ = std::move(working);
    endResetModel();
}

int MeshSidebarListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MeshSidebarListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case SectionRole: {
        const auto title = core::meshSidebarSectionTitle(row.place.section);
        return qText(title);
    }
    case KindRole: return kindName(row.place.kind);
    case NodeNumberRole: return row.place.nodeNumber;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case BatteryRole: return row.battery;
    case IconSymbolRole: return row.iconSymbol;
    case IconColourRole: return row.iconColour;
    case BadgeSymbolRole: return row.badgeSymbol;
    case BadgeColourRole: return row.badgeColour;
    case BadgeToolTipRole: return row.badgeToolTip;
    case HasMenuRole: return row.place.kind == core::MeshSidebarRow::Kind::node && !row.place.isBase;
    default: return {};
    }
}

QHash<int, QByteArray> MeshSidebarListModel::roleNames() const {
    return {{SectionRole, "section"},         {KindRole, "kind"},
            {NodeNumberRole, "nodeNumber"},   {TitleRole, "title"},
            {SubtitleRole, "subtitle"},       {BatteryRole, "battery"},
            {IconSymbolRole, "iconSymbol"},   {IconColourRole, "iconColour"},
            {BadgeSymbolRole, "badgeSymbol"}, {BadgeColourRole, "badgeColour"},
            {BadgeToolTipRole, "badgeToolTip"}, {HasMenuRole, "hasMenu"}};
}

}  // namespace valdrun

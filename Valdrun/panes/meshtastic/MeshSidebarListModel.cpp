/*
 * Feeds the sidebar presenter's computed rows to a Qt list model. setRows hands the new rows to
 * followRows, which matches them against the current ones by a key. data answers each role from
 * one field of a row, and roleNames gives QML those roles' names. Core's row kind is converted to
 * this model's Q_ENUM, so QML can read it.
 */
#include "Valdrun/panes/meshtastic/MeshSidebarListModel.h"

#include "Valdrun/platform/Utf8Text.h"

#include <tuple>

namespace valdrun {

namespace {

// One-to-one mapping; the return after the switch covers a value outside the three cases.
MeshSidebarListModel::Kind kindOf(core::MeshSidebarRow::Kind kind) {
    switch (kind) {
    case core::MeshSidebarRow::Kind::baseStation: return MeshSidebarListModel::Kind::BaseStation;
    case core::MeshSidebarRow::Kind::node: return MeshSidebarListModel::Kind::Node;
    case core::MeshSidebarRow::Kind::notice: return MeshSidebarListModel::Kind::Notice;
    }
    return MeshSidebarListModel::Kind::Notice;
}

}  // namespace

void MeshSidebarListModel::setRows(std::vector<Row> rows) {
    // A row is the same row while it shows the same thing in the same section;
    // a node that moves to another section leaves one row and enters another.
    followRows(rows_, std::move(rows), [](const Row& row) {
        // A node in one section and then another gives two different keys, so it is removed and
        // inserted rather than changed in place.
        return std::tuple(static_cast<int>(row.place.section), static_cast<int>(row.place.kind), row.place.nodeNumber);
    });
}

int MeshSidebarListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MeshSidebarListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indices and ones with a parent before rows_ is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case SectionRole: {
        const auto title = core::meshSidebarSectionTitle(row.place.section);
        return qText(title);
    }
    case KindRole: return QVariant::fromValue(kindOf(row.place.kind));
    case NodeNumberRole: return row.place.nodeNumber;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case BatteryRole: return row.battery;
    case SymbolRole: return row.symbol;
    case SymbolColourRole: return row.symbolColour;
    case BadgesRole: return row.badges;
    // Only node rows that are not the base radio's own offer a menu.
    case HasMenuRole: return row.place.kind == core::MeshSidebarRow::Kind::node && !row.place.isBase;
    default: return {};
    }
}

QHash<int, QByteArray> MeshSidebarListModel::roleNames() const {
    return {{SectionRole, "section"},     {KindRole, "kind"},         {NodeNumberRole, "nodeNumber"},
            {TitleRole, "title"},         {SubtitleRole, "subtitle"}, {BatteryRole, "battery"},
            {SymbolRole, "symbol"},       {SymbolColourRole, "symbolColour"}, {BadgesRole, "badges"},
            {HasMenuRole, "hasMenu"}};
}

}  // namespace valdrun

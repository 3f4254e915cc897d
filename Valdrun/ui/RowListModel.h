#pragma once

#include <QAbstractListModel>

#ifndef Q_MOC_RUN
#include "core/RowByRowUpdate.h"

#include <cstddef>
#include <utility>
#include <vector>
#endif

namespace valdrun {

// A list model over a vector of row values. `followRows` brings the rows to a
// new list one row at a time (removed, inserted, changed) wherever the rows
// both lists hold keep their order, so that a view keeps its scroll position
// and its current row while rows come, go and change; anything else resets
// the model.
class RowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // `rows` are the rows the model shows; a row of `target` is the same row
    // as one of `rows` when `keyOf` gives both the same key.
    template <class Row, class KeyOf>
    void followRows(std::vector<Row>& rows, std::vector<Row> target, KeyOf keyOf) {
        if (target == rows) return;
        // updateRowByRow takes each step on a copy, then reports it; the rows
        // shown take the same step between the view's begin and end calls.
        std::vector<Row> list = rows;
        const bool rowByRow =
            core::updateRowByRow(list, std::move(target), keyOf, [&](core::RowChange change, int row) {
                const auto at = static_cast<std::size_t>(row);
                switch (change) {
                case core::RowChange::removed:
                    beginRemoveRows({}, row, row);
                    rows.erase(rows.begin() + row);
                    endRemoveRows();
                    break;
                case core::RowChange::inserted:
                    beginInsertRows({}, row, row);
                    rows.insert(rows.begin() + row, list[at]);
                    endInsertRows();
                    break;
                case core::RowChange::changed:
                    rows[at] = list[at];
                    emit dataChanged(index(row), index(row));
                    break;
                }
            });
        if (rowByRow) return;
        // updateRowByRow has made `list` the target in one go.
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
};

}  // namespace valdrun

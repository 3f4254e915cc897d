#pragma once

#include <cstddef>
#include <iterator>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace valdrun::core {

enum class RowChange { inserted, changed, removed };

// Turns `list` into `target` one row at a time, so that a list model can
// follow: rows that `target` lacks are removed (the last first), rows new in
// `target` are inserted where they belong, and rows whose value differs are
// replaced. `onRow(change, row)` runs right after each step, with `list` in
// the state that step left it in. Rows are matched by `keyOf`.
//
// When the rows both lists hold do not keep their order, a key occurs twice,
// or `target` is empty, `list` becomes `target` in one go and the result is
// false: the caller announces a reset.
template <class List, class KeyOf, class OnRow>
bool updateRowByRow(List& list, List target, KeyOf keyOf, OnRow onRow) {
    using Key = std::decay_t<decltype(keyOf(*std::begin(list)))>;
    const auto keysOf = [&](const List& rows, std::set<Key>& keys) {
        for (const auto& row : rows)
            if (!keys.insert(keyOf(row)).second) return false;
        return true;
    };
    std::set<Key> before;
    std::set<Key> after;
    std::vector<Key> keptBefore;
    std::vector<Key> keptAfter;
    bool rowByRow = !target.empty() && keysOf(list, before) && keysOf(target, after);
    if (rowByRow) {
        for (const auto& row : list)
            if (after.contains(keyOf(row))) keptBefore.push_back(keyOf(row));
        for (const auto& row : target)
            if (before.contains(keyOf(row))) keptAfter.push_back(keyOf(row));
        rowByRow = keptBefore == keptAfter;
    }
    if (!rowByRow) {
        list = std::move(target);
        return false;
    }

    for (auto row = std::ssize(list); row-- > 0;) {
        if (after.contains(keyOf(list[row]))) continue;
        list.erase(std::begin(list) + row);
        onRow(RowChange::removed, static_cast<int>(row));
    }
    // What is left of `list` is the kept rows in target's order: every row of
    // `target` either matches the row at its place or is new.
    for (std::ptrdiff_t row = 0; row < std::ssize(target); ++row) {
        if (row < std::ssize(list) && keyOf(list[row]) == keyOf(target[row])) {
            if (list[row] == target[row]) continue;
            list[row] = target[row];
            onRow(RowChange::changed, static_cast<int>(row));
        } else {
            list.insert(std::begin(list) + row, target[row]);
            onRow(RowChange::inserted, static_cast<int>(row));
        }
    }
    return true;
}

// The announcements of a list's rows, as member functions of `Owner` (in the
// application: its Qt signals).
template <class Owner>
struct RowAnnouncements {
    void (Owner::*inserted)(int);
    void (Owner::*changed)(int);
    void (Owner::*removed)(int);
    void (Owner::*reset)();
};

// updateRowByRow, with each step, or else the reset, announced through `owner`.
template <class Owner, class List, class KeyOf>
void updateAndAnnounceRows(Owner& owner, const RowAnnouncements<Owner>& announce, List& list, List target,
                           KeyOf keyOf) {
    const bool rowByRow = updateRowByRow(list, std::move(target), keyOf, [&](RowChange change, int row) {
        switch (change) {
        case RowChange::inserted: (owner.*announce.inserted)(row); break;
        case RowChange::changed: (owner.*announce.changed)(row); break;
        case RowChange::removed: (owner.*announce.removed)(row); break;
        }
    });
    if (!rowByRow) (owner.*announce.reset)();
}

}  // namespace valdrun::core

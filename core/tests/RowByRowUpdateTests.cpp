/*
 * Tests updateRowByRow, which edits a list toward a target and reports each removal, insertion and
 * change with its index, or returns false when it must reset (emptied list, swapped or moved keys,
 * a repeated key). Either way the list ends equal to the target. Rows are keyed by their first
 * character.
 */
#include "core/RowByRowUpdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace valdrun::core;

namespace {

// A row: its key letter and a value; "b2" is row b with value 2.
using Rows = std::vector<std::string>;

// Renders one reported step as a sign and an index, so a change at index 1 reads "~1".
std::string step(RowChange change, int row) {
    switch (change) {
    case RowChange::inserted: return '+' + std::to_string(row);
    case RowChange::changed: return '~' + std::to_string(row);
    case RowChange::removed: return '-' + std::to_string(row);
    }
    return "?";
}

}  // namespace

TEST(RowByRowUpdateTest, StepsLeadFromTheListToTheTargetOrAResetIsNeeded) {
    const struct {
        const char* name;
        Rows before;
        Rows after;
        std::vector<std::string> steps;  // empty with `reset`
        bool reset = false;
    } cases[] = {
        {"nothing changes", {"a1", "b1"}, {"a1", "b1"}, {}},
        {"one row changes", {"a1", "b1", "c1"}, {"a1", "b2", "c1"}, {"~1"}},
        {"appended", {"a1"}, {"a1", "b1"}, {"+1"}},
        {"inserted in the middle and changed after it", {"a1", "c1"}, {"a1", "b1", "c2"}, {"+1", "~2"}},
        {"first list", {}, {"a1", "b1"}, {"+0", "+1"}},
        {"removed, the last first", {"a1", "b1", "c1", "d1"}, {"b1", "d1"}, {"-2", "-0"}},
        {"removed and inserted", {"a1", "b1", "c1"}, {"a1", "x1", "c2"}, {"-1", "+1", "~2"}},
        {"emptied", {"a1", "b1"}, {}, {}, true},
        {"two rows swap places", {"a1", "b1"}, {"b1", "a1"}, {}, true},
        {"a row moves behind a new one", {"a1", "b1", "c1"}, {"b1", "x1", "a1", "c1"}, {}, true},
        {"a key twice", {"a1", "a2"}, {"a1"}, {}, true},
    };
    // Each case edits its own copy, so even a reset case must leave the list equal to its target.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows list = c.before;
        std::vector<std::string> steps;
        const bool rowByRow = updateRowByRow(list, c.after, [](const std::string& row) { return row[0]; },
                                             [&](RowChange change, int row) { steps.push_back(step(change, row)); });
        EXPECT_EQ(list, c.after);
        EXPECT_EQ(rowByRow, !c.reset);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(RowByRowUpdateTest, EachStepSeesTheListAsThatStepLeftIt) {
    Rows list{"a1", "b1", "c1"};
    std::vector<Rows> seen;
    updateRowByRow(list, Rows{"a2", "c1", "d1"}, [](const std::string& row) { return row[0]; },
                   [&](RowChange, int) { seen.push_back(list); });
    const std::vector<Rows> expected{{"a1", "c1"}, {"a2", "c1"}, {"a2", "c1", "d1"}};
    EXPECT_EQ(seen, expected);
}

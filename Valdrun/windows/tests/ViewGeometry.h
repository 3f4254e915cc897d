#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

class QObject;
class QQuickItem;

namespace valdrun::testing {

// Where a view draws its items, as the user sees them: checks on the items of
// a rendered window (lay it out first, with screenshot() for instance).

// The item's rectangle in its window's coordinates.
QRectF sceneRect(const QQuickItem& item);

// The form rows (LabeledRow) shown under `root`: each row's label text, then
// " ✗" and where its controls are when one of them is not drawn beside the
// label (its vertical centre outside the label's lines).
QStringList formRows(const QObject& root);

// The items shown under `column` (visible, with an area, not clipped away
// by an item between) that reach past its left or right edge by more than
// half a point: "<objectName or type> x…x of column x…x".
QStringList itemsPastTheSides(const QQuickItem& column);

}  // namespace valdrun::testing

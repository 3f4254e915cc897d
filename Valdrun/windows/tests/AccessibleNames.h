#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace valdrun::testing {

// What a screen reader learns of the views: the names and roles Qt's
// accessibility interfaces give for their items once one is active.

// The name Qt exposes for `item`; empty when it has none.
QString accessibleName(QObject* item);

// The controls shown under `root` (an item, or a whole window) that a screen
// reader reaches through its window's accessibility tree (buttons, pickers
// and their entries, sliders, spin boxes, text fields, list rows, tabs)
// whose exposed name is empty, shows a mnemonic's "&&", is a picker's
// current choice, or differs from the label a form row shows beside the
// control: "<role> <objectName> '<name>': <fault>" each.
QStringList badlyNamedControls(QObject* root);

}  // namespace valdrun::testing

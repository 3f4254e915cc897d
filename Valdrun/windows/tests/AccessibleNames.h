#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace valdrun::testing {

// What a screen reader learns of the views: the names and roles Qt's
// accessibility interfaces give for their items.

// The name Qt exposes for `item`; empty when it has none.
QString accessibleName(QObject* item);

// The controls a screen reader reaches under `root` (buttons, pickers and
// their entries, sliders, spin boxes, text fields, list rows, tabs) whose
// exposed name is empty or shows a mnemonic's "&&": "<role> <objectName>
// '<name>'" each.
QStringList badlyNamedControls(QObject* root);

}  // namespace valdrun::testing

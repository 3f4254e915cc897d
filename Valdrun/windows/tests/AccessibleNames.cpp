#include "Valdrun/windows/tests/AccessibleNames.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <optional>

namespace valdrun::testing {

namespace {

// Qt tells its controls that a screen reader has come, as the platform's
// bridge does when one starts: each then takes its role and its place in
// the window's accessibility tree. Controls made since the last call have
// missed it, so every look calls it again.
void screenReaderComes() { QAccessible::setActive(true); }

// The name a control gives itself once a screen reader is active, unless
// one is set: a button its text, a picker the text it shows. Qt gives it
// only while the platform's bridge is active, which these tests run
// without. A text field takes none: its placeholder becomes its
// description, which is read as a hint, not as its name.
QString implicitName(const QObject& object) {
    if (object.inherits("QQuickAbstractButton")) return object.property("text").toString();
    if (object.inherits("QQuickComboBox")) return object.property("displayText").toString();
    return {};
}

QString exposedName(QAccessibleInterface& iface) {
    const QString name = iface.text(QAccessible::Name);
    const QObject* object = iface.object();
    return name.isEmpty() && object ? implicitName(*object) : name;
}

bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

QQuickWindow* windowOf(QObject* root) {
    if (auto* window = qobject_cast<QQuickWindow*>(root)) return window;
    auto* item = qobject_cast<QQuickItem*>(root);
    return item ? item->window() : nullptr;
}

// Whether `object` is `root` or lies under it (a popup's items lie under
// the popup's own item, wherever the window's overlay puts it).
bool isUnder(const QObject* object, QObject* root) {
    const auto* rootItem = qobject_cast<const QQuickItem*>(root);
    const auto* item = qobject_cast<const QQuickItem*>(object);
    if (!rootItem) return true;
    return item && (item == rootItem || rootItem->isAncestorOf(item));
}

// The control's objectName, or for one without its type and the nearest
// named item it lies in (a style's part, say).
QString describe(const QObject* object) {
    if (!object) return {};
    if (!object->objectName().isEmpty()) return object->objectName();
    QString text = QString::fromLatin1(object->metaObject()->className());
    for (auto* item = qobject_cast<const QQuickItem*>(object); item; item = item->parentItem()) {
        if (!item->objectName().isEmpty()) return text + QStringLiteral(" in ") + item->objectName();
    }
    return text;
}

// The text of the label a form row (LabeledRow) shows beside `object`, when
// it is one of the row's controls.
std::optional<QString> rowLabelBeside(const QObject& object) {
    const auto* item = qobject_cast<const QQuickItem*>(&object);
    const QQuickItem* controls = item ? item->parentItem() : nullptr;
    if (!controls || controls->objectName() != QStringLiteral("rowControls") || !controls->parentItem()) return {};
    for (const QQuickItem* sibling : controls->parentItem()->childItems()) {
        if (sibling->objectName() == QStringLiteral("rowLabel")) return sibling->property("text").toString();
    }
    return {};
}

// What is wrong with the name a control exposes, if anything: none, a
// mnemonic's "&&", a picker's current choice (which says nothing of what it
// picks), or another text than the label beside it.
QString nameFault(const QObject* object, const QString& name, QAccessible::Role role) {
    if (name.trimmed().isEmpty()) return QStringLiteral("no name");
    if (name.contains(QStringLiteral("&&"))) return QStringLiteral("a mnemonic's &&");
    if (!object) return {};
    if (role == QAccessible::ComboBox && name == object->property("displayText").toString())
        return QStringLiteral("its choice");
    const std::optional<QString> label = rowLabelBeside(*object);
    if (label && name != *label) return QStringLiteral("beside '%1'").arg(*label);
    return {};
}

}  // namespace

QString accessibleName(QObject* item) {
    if (!item) return {};
    screenReaderComes();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    return iface ? exposedName(*iface) : QString();
}

QStringList badlyNamedControls(QObject* root) {
    QQuickWindow* window = windowOf(root);
    if (!window) return {QStringLiteral("no window shows %1").arg(root ? root->objectName() : QStringLiteral("null"))};
    screenReaderComes();
    // The tree a screen reader walks: from the window down through the
    // items Qt exposes (an item without an accessibility object passes its
    // children up to its nearest exposed ancestor).
    QStringList bad;
    const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
        if (!iface || iface->state().invisible) return;
        const QObject* object = iface->object();
        const QAccessible::Role role = iface->role();
        if (isControl(role) && isUnder(object, root)) {
            const QString name = exposedName(*iface);
            const QString fault = nameFault(object, name, role);
            if (!fault.isEmpty()) {
                bad.append(QStringLiteral("%1 %2 '%3': %4")
                               .arg(QString::number(role, 16), describe(object), name, fault));
            }
        }
        // A picker that cannot be typed in shows its choice in a text field
        // of its own, which takes no focus: a screen reader reads it as the
        // picker's value.
        if (role == QAccessible::ComboBox && object && !object->property("editable").toBool()) return;
        for (int i = 0; i < iface->childCount(); ++i) visit(iface->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(window));
    return bad;
}

}  // namespace valdrun::testing

#include "Valdrun/windows/tests/AccessibleNames.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <functional>

namespace valdrun::testing {

namespace {

QAccessibleInterface* interfaceOf(QObject* item) { return item ? QAccessible::queryAccessibleInterface(item) : nullptr; }

// The name the interface gives, and for a control without one the name the
// control gives itself once a screen reader is active (Qt's controls then
// take their title, a text field its placeholder). That takes an AT-SPI
// bus with a screen reader on it, which these tests run without.
QString exposedName(QAccessibleInterface& iface) {
    const QString name = iface.text(QAccessible::Name);
    QObject* object = iface.object();
    if (!name.isEmpty() || !object || !object->inherits("QQuickControl")) return name;
    const char* implicit = iface.role() == QAccessible::EditableText ? "placeholderText" : "text";
    return object->property(implicit).toString();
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

}  // namespace

QString accessibleName(QObject* item) {
    if (item) QQmlProperty(item, QStringLiteral("Accessible.role"), qmlContext(item)).read();
    QAccessibleInterface* iface = interfaceOf(item);
    return iface ? exposedName(*iface) : QString();
}

QStringList badlyNamedControls(QObject* root) {
    // A screen reader's arrival gives each control its accessibility object
    // (and so its place in the tree); asking for its role does the same.
    const auto quickRoot = qobject_cast<QQuickItem*>(root);
    QList<QQuickItem*> items = root->findChildren<QQuickItem*>();
    if (quickRoot) {
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                items.append(child);
                collect(child);
            }
        };
        collect(quickRoot);
    }
    for (QQuickItem* item : items) {
        if (item->inherits("QQuickControl")) QQmlProperty(item, QStringLiteral("Accessible.role"), qmlContext(item)).read();
    }
    QStringList bad;
    QAccessibleInterface* top = interfaceOf(root);
    const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
        if (!iface || iface->state().invisible) return;
        const QString name = exposedName(*iface);
        if (isControl(iface->role()) && (name.trimmed().isEmpty() || name.contains(QStringLiteral("&&")))) {
            const QObject* object = iface->object();
            bad.append(QStringLiteral("%1 %2 '%3'")
                           .arg(QString::number(iface->role(), 16), object ? object->objectName() : QString(), name));
        }
        for (int i = 0; i < iface->childCount(); ++i) visit(iface->child(i));
    };
    visit(top);
    return bad;
}

}  // namespace valdrun::testing

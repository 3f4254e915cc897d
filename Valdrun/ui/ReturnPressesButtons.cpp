/*
 * Filters key events for the whole application. A plain Return or Enter aimed at a Quick button is
 * rewritten into a Space event of the same type, so both the press and the release reach the
 * button.
 */
#include "Valdrun/ui/ReturnPressesButtons.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace valdrun {

ReturnPressesButtons::ReturnPressesButtons(QObject* parent) : QObject(parent) {
    // Without an application instance, nothing is filtered.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool ReturnPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keypad Enter carries the keypad modifier, which is masked here so it still counts as plain;
    // Shift+Return passes through untouched.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!isReturn || !plain || !watched->inherits("QQuickButton")) return false;
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &space);
    // The original key is consumed only when the button accepted the Space.
    return space.isAccepted();
}

}  // namespace valdrun

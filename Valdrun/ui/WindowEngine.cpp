#include "Valdrun/ui/WindowEngine.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/ui/ReturnPressesButtons.h"

// The views draw maps with the map module, linked statically: every program
// that shows them readies its engines here.
Q_IMPORT_QML_PLUGIN(Valdrun_MapPlugin)

namespace valdrun {

namespace {

// Qt 6.4's Fusion controls draw with a light palette of their own unless the
// application's palette names every colour: the desktop's palette (a dark
// Plasma scheme, say), which the theme reads too, is made the application's
// with all its roles, so that controls and theme draw with the same one.
void useTheDesktopsPaletteEverywhere() {
    QPalette desktop = QGuiApplication::palette();
    const auto everyRole = ~QPalette::ResolveMask(0);
    if (desktop.resolveMask() == everyRole) return;
    desktop.setResolveMask(everyRole);
    QGuiApplication::setPalette(desktop);
}

}  // namespace

void prepareWindowEngine(QQmlEngine& engine) {
    // The style can be chosen only before the first view is loaded.
    if (QQuickStyle::name() != QStringLiteral("Fusion")) QQuickStyle::setStyle(QStringLiteral("Fusion"));
    useTheDesktopsPaletteEverywhere();
    // Where the module's resources lie; Qt 6.4 does not look there by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // For as long as the engine's views are there.
    new ReturnPressesButtons(&engine);
}

void useTheApplicationsPalette(QQuickWindow& window) {
    // What the application sends its windows when its palette changes: the
    // window takes it, and hands it on to its items and popups.
    QEvent changed(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(&window, &changed);
}

}  // namespace valdrun

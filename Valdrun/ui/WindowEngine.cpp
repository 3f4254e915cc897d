#include "Valdrun/ui/WindowEngine.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/ui/ReturnPressesButtons.h"

// The views draw maps with the map module, linked statically: every program
// that shows them readies its engines here.
Q_IMPORT_QML_PLUGIN(Valdrun_MapPlugin)

namespace valdrun {

void prepareWindowEngine(QQmlEngine& engine) {
    // The style can be chosen only before the first view is loaded.
    if (QQuickStyle::name() != QStringLiteral("Fusion")) QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Where the module's resources lie; Qt 6.4 does not look there by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // For as long as the engine's views are there.
    new ReturnPressesButtons(&engine);
}

}  // namespace valdrun

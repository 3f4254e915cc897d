#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The map's QML module (Valdrun.Map) is linked statically.
Q_IMPORT_QML_PLUGIN(Valdrun_MapPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("Valdrun");
    QQuickWindow window;
    window.setTitle("Valdrun");
    window.resize(960, 640);
    window.show();
    return app.exec();
}

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("Valdrun");
    QQuickWindow window;
    window.setTitle("Valdrun");
    window.resize(960, 640);
    window.show();
    return app.exec();
}

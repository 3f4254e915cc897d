// ShowQmlWindow <file.qml> <title>: shows the item of a QML file in a window
// of that title until it is ended, for the tools that read a running
// program's windows (its accessibility tree, say) to be tried on a fixture.

#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("Usage: ShowQmlWindow <file.qml> <title>\n", stderr);
        return 64;
    }
    QQuickView view;
    view.setTitle(QString::fromLocal8Bit(argv[2]));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    // The engine says on the standard error what it could not load.
    view.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (view.status() != QQuickView::Ready) return 1;
    view.show();
    return app.exec();
}

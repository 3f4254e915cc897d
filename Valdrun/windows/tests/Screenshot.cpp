#include "Valdrun/windows/tests/Screenshot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

#include <stdexcept>

namespace valdrun::testing {

QString screenshotFolder() { return QStringLiteral(VALDRUN_SCREENSHOT_FOLDER); }

int distinctColours(const QImage& image, int limit) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
            if (colours.size() >= limit) return limit;
        }
    }
    return static_cast<int>(colours.size());
}

QImage screenshot(QQuickWindow& window, const QString& name) {
    if (!window.isVisible()) throw std::runtime_error(name.toStdString() + ": the window is not shown");
    if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error(name.toStdString() + ": never exposed");
    // Draw until two frames in a row are the same: bindings, loaders and
    // images have settled and animations (a switch sliding) have ended.
    QImage image = window.grabWindow();
    QDeadlineTimer deadline(5000);
    while (true) {
        QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
        window.update();
        if (!drawn.wait(5000)) throw std::runtime_error(name.toStdString() + ": no frame was drawn");
        QImage next = window.grabWindow();
        if (next == image) break;
        if (deadline.hasExpired()) throw std::runtime_error(name.toStdString() + ": the window never settles");
        image = std::move(next);
    }
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        throw std::runtime_error(name.toStdString() + ": nothing was rendered");
    }
    // A few colours can be antialiasing of one edge; a view shows far more.
    if (distinctColours(image) < 8) throw std::runtime_error(name.toStdString() + ": the render is one flat colour");
    QDir().mkpath(screenshotFolder());
    const QString path = screenshotFolder() + u'/' + name + QStringLiteral(".png");
    if (!image.save(path)) throw std::runtime_error("Could not write " + path.toStdString());
    return image;
}

}  // namespace valdrun::testing

#include "Valdrun/windows/tests/Screenshot.h"

#include <QAnimationDriver>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

#include <stdexcept>

namespace valdrun::testing {

namespace {

// How long a frame, and a window's settling (images and tiles loaded, the
// layouts that wait for a movement's end), may take. Only a fault comes near
// these: they are far above what an idle machine needs, because a machine
// busy with other builds and tests, or one with two cores, needs many times
// as long, more still on OpenGL through a software rasteriser.
constexpr int frameDeadline = 20000;   // ms
constexpr int settleDeadline = 60000;  // ms

// Animations of the process advance only when a screenshot lets time jump,
// so what is drawn does not depend on how fast the machine is.
class SteppedAnimationDriver final : public QAnimationDriver {
public:
    // Frames drawn in between let no time pass.
    void advance() override { advanceAnimation(); }
    qint64 elapsed() const override { return elapsed_; }
    void jump(qint64 milliseconds) {
        elapsed_ += milliseconds;
        advanceAnimation();
    }

private:
    qint64 elapsed_ = 0;
};

SteppedAnimationDriver& animationDriver() {
    static SteppedAnimationDriver* driver = [] {
        auto* installed = new SteppedAnimationDriver;
        installed->install();
        return installed;
    }();
    return *driver;
}

}  // namespace

void takeAnimationsInSteps() { animationDriver(); }

QString screenshotFolder() {
    // A second pass of the same tests (on another graphics API, say) keeps
    // its pictures apart.
    const QString pass = qEnvironmentVariable("VALDRUN_SCREENSHOT_SUBFOLDER");
    return pass.isEmpty() ? QStringLiteral(VALDRUN_SCREENSHOT_FOLDER)
                          : QStringLiteral(VALDRUN_SCREENSHOT_FOLDER "/") + pass;
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

bool desktopIsDark() { return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5; }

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

namespace {

// Lets time jump and waits for the frame drawn then; false when none comes.
bool drawAfterAJump(QQuickWindow& window) {
    // Told through this thread's event loop: on an OpenGL display the render
    // thread says a frame is drawn, and a signal spy here would be written
    // there, as this call returns and takes it away.
    QObject listener;
    bool drawn = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &listener, [&drawn] { drawn = true; }, Qt::QueuedConnection);
    // Animations that a change has just asked for start from the event
    // loop: let them start before time jumps, or they are caught unstarted.
    QCoreApplication::processEvents();
    animationDriver().jump(1000);
    window.update();
    return QTest::qWaitFor([&] { return drawn; }, frameDeadline);
}

}  // namespace

void layOut(QQuickWindow& window) {
    // The first frame may have been under way before the change (on the
    // render thread of an OpenGL display); the second is polished after it.
    for (int frame = 0; frame < 2; ++frame) {
        if (!drawAfterAJump(window)) throw std::runtime_error("window: no frame was drawn");
    }
}

QImage settle(QQuickWindow& window, const QString& name) {
    if (!window.isVisible()) throw std::runtime_error(name.toStdString() + ": the window is not shown");
    if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error(name.toStdString() + ": never exposed");
    // Let a second pass between frames until two in a row are the same:
    // bindings, loaders and images have settled, animations have ended.
    animationDriver();
    // Animations started just now join the timer at the next turn of the
    // event loop; a jump before that would pass them by.
    QCoreApplication::processEvents();
    QImage image;
    QDeadlineTimer deadline(settleDeadline);
    while (true) {
        if (!drawAfterAJump(window)) throw std::runtime_error(name.toStdString() + ": no frame was drawn");
        QImage next = window.grabWindow();
        if (next == image) return image;
        if (deadline.hasExpired()) throw std::runtime_error(name.toStdString() + ": the window never settles");
        image = std::move(next);
    }
}

QImage screenshot(QQuickWindow& window, const QString& name) {
    const QImage image = settle(window, name);
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        throw std::runtime_error(name.toStdString() + ": nothing was rendered");
    }
    // A few colours can be antialiasing of one edge; a view shows far more.
    if (distinctColours(image) < 8) throw std::runtime_error(name.toStdString() + ": the render is one flat colour");
    QDir().mkpath(screenshotFolder());
    // Pictures taken on a dark desktop are named so, beside the light ones.
    const QString path = screenshotFolder() + u'/' + name + (desktopIsDark() ? QStringLiteral("-dark") : QString()) +
                         QStringLiteral(".png");
    if (!image.save(path)) throw std::runtime_error("Could not write " + path.toStdString());
    return image;
}

}  // namespace valdrun::testing

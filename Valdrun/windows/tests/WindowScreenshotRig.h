#pragma once

// The real windows, over the model connected to a radio on a pseudo-terminal
// through the real bridge, with a few Bluetooth and local network devices,
// for the programs that render them into PNG files in the build tree's
// "screenshots" folder (one program a section, so that each stays quick).
// A render that is empty or one flat colour fails, and so does a text or an
// icon that does not stand out from what is behind it, or a text field lost
// in its form box. These pictures are how a reviewer looks at the windows.
// Run on a dark Plasma desktop (tests/run-on-dark-plasma.sh), their pictures
// end in "-dark".
//
// A program's test class derives from `WindowScreenshotTestCase`; a test
// function brings the window to the state to show (section,
// selection, fixture data through `app()` and `radio()`), then calls
// `shootMain("main-<section>-<what>")`.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/SettingsScene.h"
#include "Valdrun/windows/tests/AccessibleNames.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/Screenshot.h"
#include "Valdrun/windows/tests/ViewGeometry.h"

#include "core/TrackedBluetoothDevice.h"

#include <memory>

namespace valdrun::testing {

class WindowScreenshotRig {
public:
    static constexpr std::uint32_t baseNode = 0x1234ABCD;
    static constexpr std::uint32_t bicycleNode = 0xABCD0001;
    static constexpr std::uint32_t hikerNode = 0xABCD0002;

    static std::uint32_t secondsSince1970() { return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()); }

    // The radio, the model connected to it through `tarnwick` and a main
    // window; call from initTestCase(), which fails when this does.
    void start(const char* tarnwick);
    // From cleanupTestCase(): the windows first, then the model and the radio.
    void stop();

    ScriptedRadio& radio() const { return *radio_; }
    AppRig& app() const { return *app_; }
    AppScenes& scenes() const { return *scenes_; }
    MainWindowScene& main() const { return *main_; }
    QQuickWindow& mainWindow() const { return *main_->window(); }
    ContentViewState& state() const { return main_->state(); }
    ValdrunModel& model() const { return app_->model(); }

    // The colour most of the named item shown in `column` is drawn in on
    // `picture`, a rendering of the main window as it is.
    QColor fillOf(const QImage& picture, const QString& column, const QString& name) const;
    static QRgb accent() { return QGuiApplication::palette().color(QPalette::Highlight).rgb(); }

    // The picture at the default size, which it returns, readable, and each
    // pane within its column at every size; `minimum`: a picture at the
    // minimum size too.
    QImage shootMain(const QString& name, bool minimum = false);
    void shootSettings(ValdrunModel::SettingsTab tab, const QString& name);

private:
    SystemClock clock_;
    std::unique_ptr<ScriptedRadio> radio_;
    std::unique_ptr<AppRig> app_;
    std::unique_ptr<AppScenes> scenes_;
    MainWindowScene* main_ = nullptr;
};

// A screenshot program's test class: the rig, started before the first test
// function (through the bridge of this build tree) and stopped after the last.
class WindowScreenshotTestCase : public QObject {
    Q_OBJECT

protected:
    using Rig = WindowScreenshotRig;
    Rig rig_;

    ContentViewState& state() const { return rig_.state(); }
    ValdrunModel& model() const { return rig_.model(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
};

}  // namespace valdrun::testing

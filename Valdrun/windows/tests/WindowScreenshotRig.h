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
    void start(const char* tarnwick) {
        // Before the first window: Qt's threaded render loop would take the
        // animations otherwise.
        takeAnimationsInSteps();
        qputenv("CORVANE_TARNWICK_PATH", tarnwick);
        radio_ = std::make_unique<ScriptedRadio>(meshOfThree());
        app_ = std::make_unique<AppRig>(clock_);
        app_->addPort(QStringLiteral("ttyUSB0"), QString::fromStdString(radio_->path()));
        app_->addPort(QStringLiteral("ttyACM0"));
        // The last run connected to the radio: this one connects at start.
        app_->defaults().setValue(QStringLiteral("serialPort"), app_->portFolder() + QStringLiteral("/ttyUSB0"));
        app_->storeTrackedBluetoothDevices({tracked("B1CE0000-0000-4000-8000-000000000002", "Bike lock", -71),
                                            tracked("0A1B2C3D-0000-4000-8000-000000000001", "Keys", -58)});
        app_->start();
        QVERIFY(QTest::qWaitFor([&] { return model().loraConfig().has_value(); }, 20000));

        scenes_ = std::make_unique<AppScenes>(model(), app_->defaults(), clock_);
        main_ = scenes_->openMainWindow();
        QVERIFY(main_->window());
    }

    // From cleanupTestCase(): the windows first, then the model and the radio.
    void stop() {
        scenes_.reset();
        app_.reset();
        radio_.reset();
    }

    ScriptedRadio& radio() const { return *radio_; }
    AppRig& app() const { return *app_; }
    AppScenes& scenes() const { return *scenes_; }
    MainWindowScene& main() const { return *main_; }
    QQuickWindow& mainWindow() const { return *main_->window(); }
    ContentViewState& state() const { return main_->state(); }
    ValdrunModel& model() const { return app_->model(); }

    // The colour most of the named item shown in `column` is drawn in on
    // `picture`, a rendering of the main window as it is.
    QColor fillOf(const QImage& picture, const QString& column, const QString& name) const {
        const auto* in = mainWindow().findChild<QQuickItem*>(column);
        const QQuickItem* item = in ? shownItem(*in, name) : nullptr;
        return item ? fillColour(picture, *item) : QColor();
    }
    static QRgb accent() { return QGuiApplication::palette().color(QPalette::Highlight).rgb(); }

    // The picture at the default size, which it returns, readable, and each
    // pane within its column at every size; `minimum`: a picture at the
    // minimum size too.
    QImage shootMain(const QString& name, bool minimum = false) {
        QImage picture;
        const QStringList past = shootAtEverySize(mainWindow(), name, minimum, [&](const QImage& taken) {
            picture = taken;
            checkReadable(mainWindow(), taken);
        });
        [&] { QVERIFY2(past.isEmpty(), qPrintable(u'\n' + past.join(u'\n'))); }();
        return picture;
    }

    void shootSettings(ValdrunModel::SettingsTab tab, const QString& name) {
        model().setSelectedSettingsTab(tab);
        scenes_->openSettings();
        QQuickWindow& window = *scenes_->settings()->window();
        checkReadable(window, screenshot(window, name));
    }

private:
    // The first item named `name` shown under `root`, through the items' own
    // tree: a list's rows are not the list's QObject children.
    static const QQuickItem* shownItem(const QQuickItem& root, const QString& name) {
        for (const QQuickItem* child : root.childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName() == name) return child;
            if (const QQuickItem* found = shownItem(*child, name)) return found;
        }
        return nullptr;
    }

    static void checkReadable(QQuickWindow& window, const QImage& picture) {
        const QStringList unreadable = unreadableTextsAndIcons(window, picture);
        QVERIFY2(unreadable.isEmpty(), qPrintable(u'\n' + unreadable.join(u'\n')));
        const QStringList lost = fieldsLostInTheirBoxes(window, picture);
        QVERIFY2(lost.isEmpty(), qPrintable(u'\n' + lost.join(u'\n')));
        // This application runs on Linux: no text it shows speaks of a Mac.
        static const QRegularExpression namesTheMac(QStringLiteral(R"(\bMac\b)"));
        QCOMPARE(shownTexts(window).filter(namesTheMac), QStringList());
        // A screen reader reads every control it reaches by a name.
        const QStringList unnamed = badlyNamedControls(&window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(u'\n' + unnamed.join(u'\n')));
    }

    // A node of the radio's database as the mesh left it: last heard
    // `minutesAgo`, with its battery level (101: external power), hop count
    // and signal.
    static meshtastic::NodeInfo heard(meshtastic::NodeInfo info, std::uint32_t minutesAgo, std::uint32_t battery,
                                      std::uint32_t hops, float snr) {
        info.set_last_heard(secondsSince1970() - minutesAgo * 60);
        info.mutable_device_metrics()->set_battery_level(battery);
        info.set_hops_away(hops);
        info.set_snr(snr);
        return info;
    }

    static ScriptedRadio::Configuration meshOfThree() {
        ScriptedRadio::Configuration configuration;
        configuration.localNode = baseNode;
        configuration.nodes = {
            heard(radiomessages::node(baseNode, "Base", "BS"), 0, 101, 0, 0),
            heard(radiomessages::node(bicycleNode, "Bicycle", "BK", meshtastic::TRACKER_T1000_E), 3, 87, 1, 6.25f),
            heard(radiomessages::node(hikerNode, "Hiker <b>Anna</b>", "HA"), 2, 54, 0, -3.5f)};
        return configuration;
    }

    static core::TrackedBluetoothDevice tracked(const char* id, const char* name, std::int64_t rssi) {
        const jsonwire::Instant seen{std::chrono::seconds(1'765'700'000)};
        return {*jsonwire::Uuid::parse(id), name, name, seen, seen, rssi, 52.52, 13.405, true, 30.0};
    }

    SystemClock clock_;
    std::unique_ptr<ScriptedRadio> radio_;
    std::unique_ptr<AppRig> app_;
    std::unique_ptr<AppScenes> scenes_;
    MainWindowScene* main_ = nullptr;
};

// A screenshot program's test class: the rig, started before the first test
// function (through the program's bridge, TARNWICK_EXECUTABLE) and stopped
// after the last.
class WindowScreenshotTestCase : public QObject {
    Q_OBJECT

protected:
    using Rig = WindowScreenshotRig;
    Rig rig_;

    ContentViewState& state() const { return rig_.state(); }
    ValdrunModel& model() const { return rig_.model(); }

private slots:
    void initTestCase() { rig_.start(TARNWICK_EXECUTABLE); }
    void cleanupTestCase() { rig_.stop(); }
};

}  // namespace valdrun::testing

#include "Valdrun/windows/tests/WindowScreenshotRig.h"

namespace valdrun::testing {

namespace {

// The first item named `name` shown under `root`, through the items' own
// tree: a list's rows are not the list's QObject children.
const QQuickItem* shownItem(const QQuickItem& root, const QString& name) {
    for (const QQuickItem* child : root.childItems()) {
        if (!child->isVisible()) continue;
        if (child->objectName() == name) return child;
        if (const QQuickItem* found = shownItem(*child, name)) return found;
    }
    return nullptr;
}

void checkReadable(QQuickWindow& window, const QImage& picture) {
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
meshtastic::NodeInfo heard(meshtastic::NodeInfo info, std::uint32_t minutesAgo, std::uint32_t battery,
                           std::uint32_t hops, float snr) {
    info.set_last_heard(WindowScreenshotRig::secondsSince1970() - minutesAgo * 60);
    info.mutable_device_metrics()->set_battery_level(battery);
    info.set_hops_away(hops);
    info.set_snr(snr);
    return info;
}

ScriptedRadio::Configuration meshOfThree() {
    using Rig = WindowScreenshotRig;
    ScriptedRadio::Configuration configuration;
    configuration.localNode = Rig::baseNode;
    configuration.nodes = {
        heard(radiomessages::node(Rig::baseNode, "Base", "BS"), 0, 101, 0, 0),
        heard(radiomessages::node(Rig::bicycleNode, "Bicycle", "BK", meshtastic::TRACKER_T1000_E), 3, 87, 1, 6.25f),
        heard(radiomessages::node(Rig::hikerNode, "Hiker <b>Anna</b>", "HA"), 2, 54, 0, -3.5f)};
    return configuration;
}

core::TrackedBluetoothDevice tracked(const char* id, const char* name, std::int64_t rssi) {
    const jsonwire::Instant seen{std::chrono::seconds(1'765'700'000)};
    return {*jsonwire::Uuid::parse(id), name, name, seen, seen, rssi, 52.52, 13.405, true, 30.0};
}

}  // namespace

void WindowScreenshotRig::start(const char* tarnwick) {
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

void WindowScreenshotRig::stop() {
    scenes_.reset();
    app_.reset();
    radio_.reset();
}

QColor WindowScreenshotRig::fillOf(const QImage& picture, const QString& column, const QString& name) const {
    const auto* in = mainWindow().findChild<QQuickItem*>(column);
    const QQuickItem* item = in ? shownItem(*in, name) : nullptr;
    return item ? fillColour(picture, *item) : QColor();
}

QImage WindowScreenshotRig::shootMain(const QString& name, bool minimum) {
    QImage picture;
    const QStringList past = shootAtEverySize(mainWindow(), name, minimum, [&](const QImage& taken) {
        picture = taken;
        checkReadable(mainWindow(), taken);
    });
    [&] { QVERIFY2(past.isEmpty(), qPrintable(u'\n' + past.join(u'\n'))); }();
    return picture;
}

void WindowScreenshotRig::shootSettings(ValdrunModel::SettingsTab tab, const QString& name) {
    model().setSelectedSettingsTab(tab);
    scenes_->openSettings();
    QQuickWindow& window = *scenes_->settings()->window();
    checkReadable(window, screenshot(window, name));
}

void WindowScreenshotTestCase::initTestCase() { rig_.start(TARNWICK_EXECUTABLE); }
void WindowScreenshotTestCase::cleanupTestCase() { rig_.stop(); }

}  // namespace valdrun::testing

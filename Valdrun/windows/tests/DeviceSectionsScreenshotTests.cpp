// Screenshots of the main window's Bluetooth and Local Network sections
// (see WindowScreenshotRig.h).

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/WindowScreenshotRig.h"

// Registers the statically linked UI plugin's QML types, so the main window's QML can load in this
// test program.
Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

class DeviceSectionsScreenshotTests : public WindowScreenshotTestCase {
    Q_OBJECT

private slots:
    void mainWindowBluetooth() {
        state().setNetwork(NetworkSection::bluetooth);
        // Selecting the section must already have started the scan before any tracker is heard.
        QVERIFY(model().bluetoothTrackers().isScanning());
        // Three trackers with falling signal strengths, from -58 to -80; the last name is
        // HTML-like markup, so the picture shows how the list draws such a name.
        rig_.app().hearBluetooth("0A1B2C3D-0000-4000-8000-000000000001", QStringLiteral("Keys"), -58);
        rig_.app().hearBluetooth("07E40000-0000-4000-8000-000000000003", QStringLiteral("Headphones"), -67);
        rig_.app().hearBluetooth("07E40000-0000-4000-8000-000000000004", QStringLiteral("<img src=x>"), -80);
        rig_.shootMain(QStringLiteral("main-bluetooth"), true);
    }

    void mainWindowLocalNetwork() {
        state().setNetwork(NetworkSection::localNetwork);
        QVERIFY(model().localNetwork().isScanning());
        // Without a second argument the announcement takes its default service type; the other two
        // give theirs.
        rig_.app().announce(QStringLiteral("Office Printer"));
        rig_.app().announce(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        rig_.app().announce(QStringLiteral("NAS"), QStringLiteral("_smb._tcp"));
        rig_.shootMain(QStringLiteral("main-localnetwork"), true);
    }
};

VALDRUN_VIEW_TEST_MAIN(DeviceSectionsScreenshotTests)
#include "DeviceSectionsScreenshotTests.moc"

// Screenshots of the main window's Meshtastic sidebar without a mesh: the
// USB devices to verify, then no radio at all (see WindowScreenshotRig.h).

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/WindowScreenshotRig.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

class MeshtasticPortsScreenshotTests : public WindowScreenshotTestCase {
    Q_OBJECT

    QRgb sidebarFill(const QImage& picture, const QString& name) const {
        return rig_.fillOf(picture, QStringLiteral("sidebarColumn"), name).rgb();
    }

private slots:
    // Disconnected: the USB devices to verify, then no radio at all.
    void mainWindowMeshtasticWithoutAMesh() {
        state().setNetwork(NetworkSection::meshtastic);
        rig_.main().meshtasticSidebar()->disconnectBase();
        QCOMPARE(rig_.main().meshtasticSidebar()->content(), MeshtasticSidebarPresenter::Content::Ports);
        QCOMPARE(rig_.main().meshtasticSidebar()->connectionState(), QStringLiteral("Disconnected"));
        const QImage devices = rig_.shootMain(QStringLiteral("main-meshtastic-usb-devices"), true);
        // "Verify & Connect" is the list's primary action: filled with the
        // accent colour, as the other primary actions are.
        QCOMPARE(sidebarFill(devices, QStringLiteral("portButton")), Rig::accent());

        QDir(rig_.app().portFolder()).removeRecursively();
        rig_.main().meshtasticSidebar()->scan();
        QCOMPARE(rig_.main().meshtasticSidebar()->content(), MeshtasticSidebarPresenter::Content::NoPorts);
        const QImage noRadio = rig_.shootMain(QStringLiteral("main-meshtastic-no-radio"));
        QCOMPARE(sidebarFill(noRadio, QStringLiteral("scanAgainButton")), Rig::accent());
    }
};

VALDRUN_VIEW_TEST_MAIN(MeshtasticPortsScreenshotTests)
#include "MeshtasticPortsScreenshotTests.moc"

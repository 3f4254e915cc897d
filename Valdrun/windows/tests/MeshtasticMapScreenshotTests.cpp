// Screenshots of the main window's Meshtastic map: the mesh and a node's
// inspector (see WindowScreenshotRig.h).

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/WindowScreenshotRig.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

class MeshtasticMapScreenshotTests : public WindowScreenshotTestCase {
    Q_OBJECT

private slots:
    void mainWindowMeshtasticMap() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::map);
        rig_.shootMain(QStringLiteral("main-meshtastic-map"), true);
    }

    void mainWindowMeshtasticNode() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::map);
        rig_.radio().sendPosition(Rig::hikerNode, 525163000, 133777000, Rig::secondsSince1970() - 90);
        QVERIFY(QTest::qWaitFor([&] { return model().history().size() == 1; }, 10000));
        rig_.main().meshtasticSidebar()->select(Rig::hikerNode);
        const QImage picture = rig_.shootMain(QStringLiteral("main-meshtastic-node"), true);
        // The primary action stands out: filled with the accent colour.
        const QString inspector = QStringLiteral("inspectorColumn");
        QCOMPARE(rig_.fillOf(picture, inspector, QStringLiteral("messageButton")).rgb(), Rig::accent());
        QVERIFY(rig_.fillOf(picture, inspector, QStringLiteral("guardButton")).rgb() != Rig::accent());
    }
};

VALDRUN_VIEW_TEST_MAIN(MeshtasticMapScreenshotTests)
#include "MeshtasticMapScreenshotTests.moc"

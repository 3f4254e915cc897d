// Screenshots of the main window's Meshtastic map with the guarded bicycle
// that left its marked area, its inspector scrolled to its end too (see
// WindowScreenshotRig.h).

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/panes/meshtastic/GuardPanelPresenter.h"
#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/panes/meshtastic/NodeInspectorPresenter.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/WindowScreenshotRig.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

class MeshtasticGuardScreenshotTests : public WindowScreenshotTestCase {
    Q_OBJECT

private slots:
    // The bicycle is guarded and its position marked; two reports from
    // farther away raise the alert.
    void mainWindowMeshtasticGuardedBicycle() {
        state().setNetwork(NetworkSection::meshtastic);
        const std::uint32_t now = Rig::secondsSince1970();
        rig_.radio().sendPosition(Rig::bicycleNode, 525200000, 134050000, now - 600);
        QVERIFY(QTest::qWaitFor([&] { return model().history().size() == 1; }, 10000));
        rig_.main().meshtasticSidebar()->guardDevice(Rig::bicycleNode);
        model().setGuardProfile(core::GuardProfile::bicycle);
        rig_.main().guardPanel()->mark();
        rig_.radio().sendPosition(Rig::bicycleNode, 525212000, 134066000, now - 60);
        rig_.radio().sendPosition(Rig::bicycleNode, 525224000, 134081000, now);
        QVERIFY(QTest::qWaitFor([&] { return model().parkingStatus().startsWith(QStringLiteral("Movement detected")); },
                                10000));
        QCOMPARE(rig_.app().notifier().posted.last().title, QStringLiteral("Bicycle moved"));
        // The inspector's movement button draws the bicycle's path and frames it.
        rig_.main().nodeInspector()->toggleMovement();
        QCOMPARE(state().map().movementNodeID(), std::optional(Rig::bicycleNode));
        const QImage picture = rig_.shootMain(QStringLiteral("main-meshtastic-guarded-bicycle"), true);
        QCOMPARE(rig_.fillOf(picture, QStringLiteral("inspectorColumn"), QStringLiteral("markButton")).rgb(),
                 Rig::accent());

        // Taller than the window: the inspector shows its scroll bar and
        // scrolls to its last control.
        QQuickWindow& window = rig_.mainWindow();
        auto* column = window.findChild<QQuickItem*>(QStringLiteral("inspectorColumn"));
        QVERIFY(column);
        QQuickItem* bar = nullptr;
        for (auto* item : column->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickScrollBar") && item->property("orientation").toInt() == Qt::Vertical) bar = item;
        }
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->property("size").toDouble() < 1);
        QVERIFY(bar->property("contentItem").value<QQuickItem*>()->opacity() > 0);
        bar->setProperty("position", 1 - bar->property("size").toDouble());
        settle(window);
        const QQuickItem* movement = column->findChild<QQuickItem*>(QStringLiteral("movementButton"));
        QVERIFY(movement);
        QVERIFY2(sceneRect(*movement).bottom() <= sceneRect(*column).bottom(),
                 qPrintable(QStringLiteral("Show Movement ends at %1 of %2")
                                .arg(sceneRect(*movement).bottom())
                                .arg(sceneRect(*column).bottom())));
        screenshot(window, QStringLiteral("main-meshtastic-guarded-bicycle-scrolled"));
        bar->setProperty("position", 0);
        rig_.main().nodeInspector()->toggleMovement();
    }
};

VALDRUN_VIEW_TEST_MAIN(MeshtasticGuardScreenshotTests)
#include "MeshtasticGuardScreenshotTests.moc"

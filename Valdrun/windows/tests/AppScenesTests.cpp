// The application's windows: main windows over one model, the settings window
// made once, the keys every window answers, quitting with the last main
// window, and the main window's columns and toolbar under the mouse.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainToolbarPresenter.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/SettingsScene.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/Screenshot.h"
#include "Valdrun/windows/tests/ViewGeometry.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

namespace {

struct App {
    ManualClock clock;
    AppRig rig{clock};
    AppScenes scenes{rig.start(), rig.defaults(), clock};
};

void press(QQuickWindow* window, Qt::Key key) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, key, Qt::ControlModifier);
}

// Resizes `window` as a drag of its frame does; false when the window does
// not take the size (on an X display, the server says when it has).
bool resize(QQuickWindow& window, QSize to) {
    window.resize(to);
    if (!QTest::qWaitFor([&] { return window.size() == to; }, 5000)) return false;
    layOut(window);
    return true;
}

double widthOf(const QQuickWindow& window, const char* column) {
    const auto* item = window.findChild<QQuickItem*>(QLatin1StringView(column));
    return item ? item->width() : -1;
}

// A picker's segment, by index, as drawn.
QQuickItem* segment(const QQuickItem& picker, int index) {
    const QString name = QStringLiteral("segment%1").arg(index);
    for (QQuickItem* item : picker.childItems()) {
        if (item->objectName() == name) return item;
    }
    return nullptr;
}

}  // namespace

class AppScenesTests : public QObject {
    Q_OBJECT

private slots:
    void mainWindowsShowTheOneModel() {
        App app;
        MainWindowScene* first = app.scenes.openMainWindow();
        MainWindowScene* second = app.scenes.openMainWindow();
        QCOMPARE(app.scenes.mainWindows().size(), 2u);
        QVERIFY(first->window() != second->window());
        QCOMPARE(&first->model(), &second->model());
        QCOMPARE(&first->state().bluetoothTrackers(), &second->state().bluetoothTrackers());
        QCOMPARE(&first->clock(), &second->clock());
        QVERIFY(&first->state() != &second->state());  // each window its own state

        QQuickWindow* window = first->window();
        QCOMPARE(window->size(), QSize(1320, 820));
        QCOMPARE(window->minimumSize(), QSize(1080, 680));
        QVERIFY(window->isVisible());
    }

    void theSettingsWindowIsMadeOnFirstUseAndKept() {
        App app;
        app.scenes.openMainWindow();
        QVERIFY(!app.scenes.settings());
        app.scenes.openSettings();
        SettingsScene* settings = app.scenes.settings();
        QVERIFY(settings);
        QQuickWindow* window = settings->window();
        QVERIFY(window->isVisible());

        window->close();
        QVERIFY(!window->isVisible());
        app.scenes.openSettings();
        QCOMPARE(app.scenes.settings(), settings);
        QCOMPARE(settings->window(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(app.scenes.mainWindows().size(), 1u);  // the settings window is no main window
    }

    void closingTheLastMainWindowQuits() {
        App app;
        QSignalSpy quit(&app.scenes, &AppScenes::quitRequested);
        MainWindowScene* first = app.scenes.openMainWindow();
        MainWindowScene* second = app.scenes.openMainWindow();
        app.scenes.openSettings();

        first->window()->close();
        QCOMPARE(app.scenes.mainWindows().size(), 1u);
        QCOMPARE(quit.count(), 0);
        second->window()->close();
        QCOMPARE(app.scenes.mainWindows().size(), 0u);
        QCOMPARE(quit.count(), 1);  // also with the settings window open
    }

    // What launching the application again asks of the running copy.
    void showingAMainWindowBringsTheNewestToTheFront() {
        // Which window comes to the front is the window manager's to say, and
        // the X display of the OpenGL pass has none: it then depends on the
        // order the X server takes focus requests in. The offscreen pass
        // checks what the application asks for.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QSKIP("the test display has no window manager to bring windows to the front");
        App app;
        app.scenes.openMainWindow();
        MainWindowScene* newest = app.scenes.openMainWindow();
        app.scenes.openSettings();
        QQuickWindow* settings = app.scenes.settings()->window();
        settings->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(settings));

        newest->window()->showMinimized();
        app.scenes.showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(newest->window()));
        QVERIFY(!(newest->window()->windowStates() & Qt::WindowMinimized));
        QCOMPARE(app.scenes.mainWindows().size(), 2u);  // no window more

        // While the last one closes and the application quits, one more.
        for (auto* scene : std::vector(app.scenes.mainWindows())) scene->window()->close();
        app.scenes.showMainWindow();
        QCOMPARE(app.scenes.mainWindows().size(), 1u);
        QVERIFY(QTest::qWaitForWindowActive(app.scenes.mainWindows().front()->window()));
    }

    void everyWindowAnswersTheApplicationsKeys() {
        App app;
        QSignalSpy quit(&app.scenes, &AppScenes::quitRequested);
        MainWindowScene* first = app.scenes.openMainWindow();

        press(first->window(), Qt::Key_N);
        QCOMPARE(app.scenes.mainWindows().size(), 2u);

        press(first->window(), Qt::Key_Comma);
        QVERIFY(app.scenes.settings());
        QQuickWindow* settings = app.scenes.settings()->window();
        QVERIFY(settings->isVisible());

        // From the settings window: another main window, then closing it.
        press(settings, Qt::Key_N);
        QCOMPARE(app.scenes.mainWindows().size(), 3u);
        press(settings, Qt::Key_W);
        QVERIFY(!settings->isVisible());
        QCOMPARE(app.scenes.mainWindows().size(), 3u);

        press(first->window(), Qt::Key_W);
        QCOMPARE(app.scenes.mainWindows().size(), 2u);
        QCOMPARE(quit.count(), 0);

        press(app.scenes.mainWindows().front()->window(), Qt::Key_Q);
        QCOMPARE(quit.count(), 1);
    }

    // An open alert takes the window's keys, but not quitting.
    void ctrlQQuitsWhileAnAlertIsOpen() {
        App app;
        QSignalSpy quit(&app.scenes, &AppScenes::quitRequested);
        MainWindowScene* scene = app.scenes.openMainWindow();
        app.rig.model().setErrorMessage(QStringLiteral("The radio did not answer."));
        auto* alert = scene->window()->findChild<QObject*>(QStringLiteral("modelAlert"));
        QVERIFY(alert);
        QTRY_VERIFY(alert->property("opened").toBool());
        press(scene->window(), Qt::Key_Q);
        QCOMPARE(quit.count(), 1);
    }

    // Whichever tab the settings window is first made on, the General tab's
    // rows draw their controls beside their labels.
    void theSettingsRowsDrawTheirControlsBesideTheirLabels_data() {
        QTest::addColumn<ValdrunModel::SettingsTab>("madeOn");
        QTest::newRow("general") << ValdrunModel::SettingsTab::general;
        QTest::newRow("base") << ValdrunModel::SettingsTab::base;
        QTest::newRow("about") << ValdrunModel::SettingsTab::about;
    }
    void theSettingsRowsDrawTheirControlsBesideTheirLabels() {
        QFETCH(ValdrunModel::SettingsTab, madeOn);
        App app;
        app.rig.model().setSelectedSettingsTab(madeOn);
        app.scenes.openSettings();
        QQuickWindow* window = app.scenes.settings()->window();
        screenshot(*window, QStringLiteral("settings-made-on-") + QTest::currentDataTag());
        app.rig.model().setSelectedSettingsTab(ValdrunModel::SettingsTab::general);
        screenshot(*window, QStringLiteral("settings-general-made-on-") + QTest::currentDataTag());
        QCOMPARE(formRows(*window),
                 (QStringList{QStringLiteral("Movement radius"), QStringLiteral("Send signal-loss alerts with Messages")}));
    }

    // A column the user has dragged comes back to the width the user gave it
    // when the window has room again, and one the user left alone to its
    // default, also after the other column's edge was dragged while they
    // were squeezed in a small window.
    void draggedColumnsComeBackAfterASqueeze_data() {
        QTest::addColumn<double>("sidebarDraggedTo");  // at the default size; 0: left alone
        QTest::addColumn<double>("sidebarAtMinimum");  // after the inspector's edge is dragged there
        QTest::addColumn<double>("sidebarAtDefault");  // back at the default size
        // At the minimum size the sidebar gets what the content and the inspector leave.
        QTest::newRow("sidebar dragged") << 340.0 << 298.0 << 340.0;
        QTest::newRow("sidebar left alone") << 0.0 << 280.0 << 280.0;
    }
    void draggedColumnsComeBackAfterASqueeze() {
        QFETCH(double, sidebarDraggedTo);
        QFETCH(double, sidebarAtMinimum);
        QFETCH(double, sidebarAtDefault);
        App app;
        QQuickWindow& window = *app.scenes.openMainWindow()->window();
        const QSize defaultSize = window.size();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        layOut(window);
        if (sidebarDraggedTo > 0) {
            dragColumnEdge(window, QStringLiteral("sidebarColumn"), sidebarDraggedTo - widthOf(window, "sidebarColumn"));
            layOut(window);
            QCOMPARE(widthOf(window, "sidebarColumn"), sidebarDraggedTo);
        }

        QVERIFY(resize(window, window.minimumSize()));
        QVERIFY(widthOf(window, "sidebarColumn") < sidebarAtDefault);  // squeezed
        dragColumnEdge(window, QStringLiteral("contentColumn"), widthOf(window, "inspectorColumn") - 300);
        layOut(window);
        QCOMPARE(widthOf(window, "inspectorColumn"), 300.0);
        QCOMPARE(widthOf(window, "sidebarColumn"), sidebarAtMinimum);

        QVERIFY(resize(window, defaultSize));
        QCOMPARE(widthOf(window, "sidebarColumn"), sidebarAtDefault);
        QCOMPARE(widthOf(window, "inspectorColumn"), 300.0);
    }

    // The controls beside the Network picker change with the section and the
    // Meshtastic view; the picker stays where it is, and the segment just
    // clicked under the pointer, at every switch.
    void theNetworkPickerStaysUnderThePointer_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default size") << QSize(1320, 820);
        QTest::newRow("minimum size") << QSize(1080, 680);
    }
    void theNetworkPickerStaysUnderThePointer() {
        QFETCH(QSize, size);
        App app;
        MainWindowScene* scene = app.scenes.openMainWindow();
        QQuickWindow& window = *scene->window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(resize(window, size));
        const auto* network = window.findChild<QQuickItem*>(QStringLiteral("networkPicker"));
        const auto* view = window.findChild<QQuickItem*>(QStringLiteral("viewPicker"));
        QVERIFY(network && view);
        const QRectF place = sceneRect(*network);
        enum { bluetooth, localNetwork, meshtastic };
        enum { map, messages };
        QCOMPARE(scene->state().sectionIndex(), meshtastic);
        QCOMPARE(scene->state().meshtasticSectionIndex(), map);

        struct Click {
            const QQuickItem* picker;
            int segment;
        };
        // From each of Bluetooth, Local Network, the map and the messages to each other.
        const Click clicks[] = {{network, bluetooth}, {network, localNetwork}, {network, bluetooth},
                                {network, meshtastic}, {network, localNetwork}, {network, meshtastic},
                                {view, messages},      {network, bluetooth},    {network, meshtastic},
                                {network, localNetwork}, {network, meshtastic}, {view, map}};
        for (const Click& click : clicks) {
            const QString step = QStringLiteral("%1 %2").arg(click.picker->objectName()).arg(click.segment);
            const QQuickItem* clicked = segment(*click.picker, click.segment);
            QVERIFY2(clicked, qPrintable(step));
            const QPoint pointer = sceneRect(*clicked).center().toPoint();
            QTest::mouseMove(&window, pointer);
            QTest::mouseClick(&window, Qt::LeftButton, {}, pointer);
            const int shown = click.picker == network ? scene->state().sectionIndex()
                                                      : scene->state().meshtasticSectionIndex();
            QVERIFY2(shown == click.segment, qPrintable(step + QStringLiteral(": not chosen")));
            layOut(window);
            QVERIFY2(sceneRect(*network) == place, qPrintable(step + QStringLiteral(": the Network picker moved")));
            QVERIFY2(sceneRect(*clicked).contains(pointer),
                     qPrintable(step + QStringLiteral(": the segment left the pointer")));
        }
    }

    void theReconnectButtonWithoutARadioOpensTheSettingsOnTheBaseTab() {
        App app;
        MainWindowScene* scene = app.scenes.openMainWindow();
        scene->toolbar()->reconnect();
        QVERIFY(app.scenes.settings());
        QVERIFY(app.scenes.settings()->window()->isVisible());
        QCOMPARE(app.rig.model().selectedSettingsTab(), ValdrunModel::SettingsTab::base);
    }
};

VALDRUN_VIEW_TEST_MAIN(AppScenesTests)
#include "AppScenesTests.moc"

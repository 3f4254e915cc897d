// Screenshots of the main window's Meshtastic messages and of an error alert
// over it (see WindowScreenshotRig.h).

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/panes/meshtastic/MessagesPresenter.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/WindowScreenshotRig.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

class MeshtasticMessagesScreenshotTests : public WindowScreenshotTestCase {
    Q_OBJECT

private slots:
    void mainWindowMeshtasticMessages() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::messages);
        rig_.main().meshtasticSidebar()->select(Rig::bicycleNode);
        rig_.radio().sendText(Rig::hikerNode,
                              "Made it to the hut. The path along the ridge was icy in places, so we took the "
                              "long way round through the forest; it added an hour, but nobody slipped. "
                              "Leaving at 7 tomorrow if the weather holds.");
        rig_.radio().sendText(Rig::bicycleNode, "Battery low <i>soon</i>", Rig::baseNode, 0, 0x5151);
        QVERIFY(QTest::qWaitFor([&] { return model().messages().size() == 2; }, 10000));
        state().setDraft(QStringLiteral("Great, see you at the bottom!"));
        rig_.main().messages()->sendDraft();
        QVERIFY(QTest::qWaitFor([&] { return model().messages().size() == 3; }, 10000));
        state().setDraft(QStringLiteral("Bring the spare"));
        rig_.shootMain(QStringLiteral("main-meshtastic-messages"), true);
        state().setDraft(QString());
    }

    void mainWindowErrorAlert() {
        state().setNetwork(NetworkSection::meshtastic);
        model().setErrorMessage(QStringLiteral("The message could not be sent: the radio did not answer."));
        rig_.shootMain(QStringLiteral("main-error-alert"));
        // A long one, with paths that have no place to break.
        model().setErrorMessage(QStringLiteral(
            "The file /home/alex/.local/share/Corvane Valdrun/positions.json holds more than 10,000 records, more "
            "than Valdrun keeps there. It was kept as /home/alex/.local/share/Corvane "
            "Valdrun/positions.json.unreadable-2026-12-15T201500Z."));
        rig_.shootMain(QStringLiteral("main-error-alert-long"), true);
        // What the start told of a file, kept on show, and a later alert
        // beneath it, as the model shows the two; over the map, where no
        // text lies under the taller alert.
        state().setMeshtasticSection(MeshtasticSection::map);
        model().setErrorMessage(QStringLiteral(
            "The file /home/alex/.local/share/Corvane Valdrun/positions.json holds more than 10,000 records, more "
            "than Valdrun keeps there. It was kept as /home/alex/.local/share/Corvane "
            "Valdrun/positions.json.unreadable-2026-12-15T201500Z.\n\n"
            "The message could not be sent: the radio did not answer."));
        rig_.shootMain(QStringLiteral("main-error-alert-notice-and-alert"), true);
        model().dismissErrorMessage();
    }

    // What the start tells of two files kept aside in a data folder some
    // 4,000 bytes deep: a text far taller than the window, which scrolls
    // between the title and OK, both in view. Shown at its start, at the
    // default and the minimum size, and at its end.
    void mainWindowVeryLongErrorAlert() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::map);
        const QString folder =
            QStringLiteral("/home/alex/") + QStringLiteral("a-folder-of-the-data-folders-path/").repeated(117);
        QString notice;
        for (const QString& file : {QStringLiteral("positions"), QStringLiteral("messages")}) {
            notice += QStringLiteral("The file ") + folder + file +
                      QStringLiteral(".json holds more than 10,000 records, more than Valdrun keeps there. It was "
                                     "kept as ") +
                      folder + file + QStringLiteral(".json.unreadable-2026-12-15T201500Z.\n\n");
        }
        model().setErrorMessage(notice + QStringLiteral("The message could not be sent: the radio did not answer."));
        rig_.shootMain(QStringLiteral("main-error-alert-very-long"), true);

        auto* alert = rig_.mainWindow().findChild<QObject*>(QStringLiteral("modelAlert"));
        QVERIFY(alert);
        const QRectF window(QPointF(0, 0), rig_.mainWindow().size());
        for (const char* bar : {"header", "footer"}) {
            const auto* item = alert->property(bar).value<QQuickItem*>();
            QVERIFY(item && item->isVisible());
            QVERIFY2(window.contains(sceneRect(*item)), bar);
        }
        // Scrolled to its end: the text's Flickable, its content item's parent.
        const auto* shown = rig_.mainWindow().findChild<QQuickItem*>(QStringLiteral("alertMessage"));
        QVERIFY(shown);
        QQuickItem* scroller = shown->parentItem()->parentItem();
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        screenshot(rig_.mainWindow(), QStringLiteral("main-error-alert-very-long-end"));
        model().dismissErrorMessage();
    }
};

VALDRUN_VIEW_TEST_MAIN(MeshtasticMessagesScreenshotTests)
#include "MeshtasticMessagesScreenshotTests.moc"

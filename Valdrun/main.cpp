// Valdrun: one model for the process, its windows over it.

#include <QGuiApplication>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/ValdrunServices.h"
#include "Valdrun/platform/AppActivation.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/DBusNotifier.h"
#include "Valdrun/platform/DataFolder.h"
#include "Valdrun/platform/InstanceLock.h"
#include "Valdrun/platform/TerminationSignals.h"
#include "Valdrun/windows/AppScenes.h"

// The QML module of the windows (Valdrun.Ui) is linked statically; the map's
// (Valdrun.Map) comes with the windows' engine set-up.
Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Corvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Valdrun"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvane Valdrun"));
    // The windows decide: closing the last main window quits, also while the
    // settings window is open.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Before everything else, so that it goes last: a signal while the stores
    // finish their writes at the end finds it still there.
    valdrun::TerminationSignals termination;

    // One copy on one data folder: a later copy has the running one show a
    // main window and leaves its files alone.
    const valdrun::InstanceLock instance(valdrun::meshDataFolder());
    if (instance.outcome() == valdrun::InstanceLock::Outcome::heldByAnother) {
        if (!valdrun::askRunningCopyToShowAWindow(QDBusConnection::sessionBus(), instance.holder().value_or(0))) {
            return 0;
        }
        std::fputs("Corvane Valdrun is already running.\n", stderr);
        return 1;
    }
    // Better to run unguarded than not at all (a read-only home, say).
    if (instance.outcome() == valdrun::InstanceLock::Outcome::failed) qWarning("%s", qPrintable(instance.problem()));
    valdrun::ActivationService activation;

    valdrun::SystemClock clock;
    valdrun::DBusNotifier notifier;
    QSettings defaults;
    valdrun::ValdrunModel model(valdrun::ValdrunServices::system(clock, notifier, defaults));

    valdrun::AppScenes scenes(model, defaults, clock);
    QObject::connect(&scenes, &valdrun::AppScenes::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The session ending, the terminal going away or Ctrl+C quit as Ctrl+Q
    // does, which lets the stores write what they have queued.
    QObject::connect(&termination, &valdrun::TerminationSignals::received, &scenes, [&scenes] { scenes.quit(); });
    QObject::connect(&activation, &valdrun::ActivationService::activationRequested, &scenes,
                     [&scenes] { scenes.showMainWindow(); });
    scenes.openMainWindow();
    return app.exec();
}

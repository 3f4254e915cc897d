// Valdrun: one model for the process, its windows over it.

#include <QGuiApplication>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/ValdrunServices.h"
#include "Valdrun/platform/AppActivation.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/DBusNotifier.h"
#include "Valdrun/platform/DataFolder.h"
#include "Valdrun/platform/InstanceLock.h"
#include "Valdrun/platform/ProcessEnd.h"
#include "Valdrun/platform/TerminationSignals.h"
#include "Valdrun/windows/AppScenes.h"

#include "core/VisibleText.h"

// The QML module of the windows (Valdrun.Ui) is linked statically; the map's
// (Valdrun.Map) comes with the windows' engine set-up.
Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

namespace {

// How long a later start waits for the running copy to answer or to end: a
// copy that is quitting takes up to its grace period and the last writes of
// its stores.
constexpr std::chrono::seconds patienceWithRunningCopy{10};

void sayAlreadyRunning(const valdrun::InstanceLock& instance) {
    std::fputs("Corvane Valdrun is already running.\n", stderr);
    const auto holder = instance.holder();
    if (!holder) return;
    const std::string file = valdrun::core::visiblePath(holder->file);
    if (holder->pid) {
        std::fprintf(stderr, "It runs as process %lld, which holds %s.\n", static_cast<long long>(*holder->pid),
                     file.c_str());
    } else {
        std::fprintf(stderr, "The running copy holds %s.\n", file.c_str());
    }
}

// Without a runtime folder only the data folder's lock file guards, where
// that folder could hold it: the log says which folder was not used, why,
// and whether anything still keeps a second copy off the data.
void sayWhatGuardsWithoutRuntimeFolder(const valdrun::FolderFound& runtime, const valdrun::InstanceLock& instance) {
    const QString guard =
        instance.outcome() == valdrun::InstanceLock::Outcome::held
            ? QStringLiteral("Only the lock file %1 keeps a second copy off the data folder.")
                  .arg(QString::fromStdString(valdrun::core::visiblePath(instance.file())))
            : QStringLiteral("Nothing keeps a second copy off the data folder.");
    qWarning("The lock in the runtime folder is not held: %s. %s", qPrintable(runtime.whyNot), qPrintable(guard));
}

int run(QGuiApplication& app) {
    // The windows decide: closing the last main window quits, also while the
    // settings window is open.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Before everything else, so that it goes last: a signal while the stores
    // finish their writes at the end finds it still there.
    valdrun::TerminationSignals termination;

    // One copy on one data folder: a later copy has the running one show a
    // main window and leaves its files alone.
    const valdrun::FolderFound runtime = valdrun::runtimeFolder();
    valdrun::InstanceLock instance(valdrun::meshDataFolder(), runtime.folder);
    if (instance.outcome() == valdrun::InstanceLock::Outcome::heldByAnother) {
        switch (valdrun::waitForRunningCopy(instance, QDBusConnection::sessionBus(), termination,
                                            patienceWithRunningCopy)) {
        case valdrun::LaterStart::shownByRunningCopy: return 0;
        case valdrun::LaterStart::runs: break;
        case valdrun::LaterStart::refused: sayAlreadyRunning(instance); return 1;
        }
    }
    // Better to run unguarded than not at all (a read-only home, say).
    if (!runtime.folder) sayWhatGuardsWithoutRuntimeFolder(runtime, instance);
    if (instance.outcome() == valdrun::InstanceLock::Outcome::failed) qWarning("%s", qPrintable(instance.problem()));
    valdrun::ActivationService activation;

    valdrun::SystemClock clock;
    valdrun::DBusNotifier notifier;
    QSettings defaults;
    valdrun::ValdrunModel model(valdrun::ValdrunServices::system(clock, notifier, defaults));

    valdrun::AppScenes scenes(model, defaults, clock);
    // Quitting begins here, though the event loop ends only once it gets to
    // the queued call.
    QObject::connect(&scenes, &valdrun::AppScenes::quitRequested, &app, [] { valdrun::beginQuitting(); });
    QObject::connect(&scenes, &valdrun::AppScenes::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The session ending, the terminal going away or Ctrl+C quit as Ctrl+Q
    // does, which lets the stores write what they have queued.
    QObject::connect(&termination, &valdrun::TerminationSignals::received, &scenes, [&scenes] { scenes.quit(); });
    QObject::connect(&activation, &valdrun::ActivationService::activationRequested, &scenes,
                     [&scenes] { scenes.showMainWindow(); });
    scenes.openMainWindow();
    const int status = app.exec();
    // However the event loop ended, what follows is the quit, within its
    // grace period.
    valdrun::beginQuitting();
    // Nothing answers a later start from here on: it waits for the lock,
    // which goes once the windows, the bridge and the stores are done.
    activation.withdraw();
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    int status = 0;
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Corvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Valdrun"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvane Valdrun"));
    // Everything of this program is done once the application object has
    // gone; a host lookup that Qt waits for then (a map tile server's name
    // that DNS never answers) does not hold the process up.
    valdrun::boundTheEndOfTheProcess(app, status);
    status = run(app);
    return status;
}

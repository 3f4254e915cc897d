/*
 * Builds a disposable environment for one model: a temporary folder holding the INI settings, the
 * store files, a port folder and a named pipe, plus environment variables that point the bridge
 * programs at that pipe and at a request log. start() assembles the services from the rig's clock,
 * notifier and settings and from test doubles, then creates the model; stop() destroys it and
 * waits until no child process is left. startConnected() chooses the event bridge, plugs a port
 * and connects, after which feed() writes JSON lines into the pipe for that bridge to pass on. The
 * environment variables are process-wide, so the last use*() call decides which bridge the next
 * start runs.
 */
#include "Valdrun/model/tests/ModelRig.h"

#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/model/ValdrunServices.h"

#include "Valdrun/tests/doubles/FakeBluetoothCentral.h"
#include "Valdrun/tests/doubles/FakeBonjourBrowsing.h"
#include "Valdrun/tests/doubles/FakeLocationProvider.h"
#include "Valdrun/tests/doubles/ManualWakeMonitor.h"
#include "Valdrun/tests/doubles/RecordingScriptRunner.h"
#include "Valdrun/tests/doubles/RecordingSoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>

namespace valdrun::testing {

namespace {

// Upper bound, in milliseconds, for every wait on the model or its bridge in this file.
constexpr int feedDeadline = 5000;  // ms

QString feedPipe(const QTemporaryDir& folder) { return folder.filePath(QStringLiteral("bridge-feed")); }
QString requestLogFile(const QTemporaryDir& folder) { return folder.filePath(QStringLiteral("bridge-requests.log")); }

}  // namespace

ModelRig::ModelRig() : settings(folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {
    // The "dev" folder is portFolder(), where plugPort() places ports.
    QDir(folder_.path()).mkpath(QStringLiteral("dev"));
    // Nothing of the user's own data: the bridge lookup reads the data folder too.
    qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8());
    ::mkfifo(feedPipe(folder_).toLocal8Bit().constData(), 0600);
    qputenv("EVENT_BRIDGE_FEED", feedPipe(folder_).toUtf8());
    qputenv("EVENT_BRIDGE_LOG", requestLogFile(folder_).toUtf8());
    // The real bridge is the default; startConnected() and the tests switch it with the use*()
    // calls.
    useTarnwick();
}

// The destructor body runs before any member is destroyed, so the model and its child processes
// end while the temporary folder still exists.
ModelRig::~ModelRig() { stop(); }

void ModelRig::storeSettings(const QVariantMap& values) {
    {
        // A second QSettings on the same file writes the values when it goes out of scope, as an
        // earlier run would have.
        QSettings earlierRun(settings.fileName(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it) earlierRun.setValue(it.key(), it.value());
    }
    // Reloads the rig's settings from the file, so the values read back as text, as a fresh
    // process sees them.
    settings.sync();
}

ValdrunModel& ModelRig::start() {
    // Only one model at a time: a running one is destroyed first, and its bridge is awaited.
    stop();
    settings.sync();
    const auto base = std::filesystem::path(folder_.path().toStdString());
    // Every service is a double or a file in the temporary folder; the tracked-device and
    // local-network files sit under its "Valdrun" folder.
    ValdrunServices services{
        clock,
        notifier,
        settings,
        BluetoothTrackerServices{clock, notifier, settings, std::make_unique<FakeBluetoothCentral>(),
                                 std::make_unique<FakeLocationProvider>(), std::make_unique<ManualWakeMonitor>(),
                                 std::make_unique<RecordingSoundPlayer>(clock), std::make_unique<RecordingScriptRunner>(),
                                 std::make_unique<TrackedDevicesFile>(base / "Valdrun" / "tracked-bluetooth-devices.json")},
        std::make_unique<FakeBonjourBrowsing>(),
        base / "Valdrun" / "local-network-devices.json",
        meshFolder(),
        portFolder()};
    model_ = std::make_unique<ValdrunModel>(std::move(services));
    return *model_;
}

ValdrunModel& ModelRig::startConnected() {
    useEventBridge();
    plugPort(QStringLiteral("ttyUSB0"));
    auto& model = start();
    // Verifying macros return on failure, so they live in lambdas here.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(model.connectionState() != QStringLiteral("Connecting…"), feedDeadline); }();
    // Start-up's own connection state is waited out first; then the plugged port is requested
    // explicitly.
    model.connect(connectedPort());
    [&] { QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), feedDeadline); }();
    return model;
}

QString ModelRig::connectedPort() const { return QDir(portFolder()).filePath(QStringLiteral("ttyUSB0")); }

void ModelRig::stop() {
    // The model's radio client asks its bridge to end and waits for that.
    model_.reset();
    // Polls for up to five seconds until no child process is running, and prints the ones left if
    // any remain.
    QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), feedDeadline);
}

QString ModelRig::plugPort(const QString& name, const QString& target) {
    const QString path = QDir(portFolder()).filePath(name);
    // Without a target the port is an empty plain file, which holds no radio; with a target it is
    // a symbolic link to it.
    if (target.isEmpty()) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    } else {
        QFile::link(target, path);
    }
    return path;
}

void ModelRig::unplugPort(const QString& name) { QFile::remove(QDir(portFolder()).filePath(name)); }

std::filesystem::path ModelRig::meshFolder() const {
    return std::filesystem::path(folder_.path().toStdString()) / "Corvane Valdrun";
}

void ModelRig::useTarnwick() { qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE); }

void ModelRig::useEventBridge() { qputenv("CORVANE_TARNWICK_PATH", EVENT_BRIDGE); }

// A path in the temporary folder where nothing is created, so starting the bridge fails.
void ModelRig::useNoBridge() { qputenv("CORVANE_TARNWICK_PATH", folder_.filePath(QStringLiteral("no-bridge")).toUtf8()); }

void ModelRig::useScriptedBridge(const QJsonArray& answers, QJsonObject options) {
    const QString plan = folder_.filePath(QStringLiteral("bridge-plan.json"));
    QFile file(plan);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The answers go into the options object under "answers", replacing any "answers" key among
    // the options.
    options.insert(QStringLiteral("answers"), answers);
    file.write(QJsonDocument(options).toJson());
    file.close();
    qputenv("FAKE_BRIDGE_PLAN", plan.toUtf8());
    qputenv("CORVANE_TARNWICK_PATH", FAKE_BRIDGE);
}

void ModelRig::feed(const QStringList& jsonLines) {
    // A channel named after this feed comes last: once the model shows it,
    // every line before it has been applied.
    const QString marker = QStringLiteral("fed %1").arg(++fed_);
    QByteArray bytes;
    for (const auto& line : jsonLines) bytes += line.toUtf8() + '\n';
    bytes += QStringLiteral(R"({"channel":4242,"channelName":"%1","event":"channel","protocolVersion":1})")
                 .arg(marker)
                 .toUtf8() +
             '\n';
    // Fails the current test when no bridge has the pipe open for reading.
    QVERIFY2(writeBridgeFeed(bytes), "no stand-in bridge is reading its feed");
    // Waits until channel 4242 carries this feed's marker.
    QTRY_VERIFY_WITH_TIMEOUT(model_->channels().count(4242) && model_->channels().at(4242) == marker, feedDeadline);
}


bool writeBridgeFeed(const QByteArray& bytes) {
    // Opened without waiting, to find out whether a bridge reads the feed at
    // all; then written in full, as the pipes drain. The model reads the
    // bridge's output through the application's event loop: written from that
    // thread, the feed lets its events run while it waits.
    const int pipe = ::open(qgetenv("EVENT_BRIDGE_FEED").constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // A non-blocking open for writing of a pipe that nobody reads fails at once instead of
    // waiting, so a missing bridge becomes false.
    if (pipe < 0) return false;
    // Decides how to wait below, since events can be processed only on the application's thread.
    const bool onTheModelsThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto written = ::write(pipe, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // Pipe writes may be partial; `done` advances by what was taken.
        if (written > 0) {
            done += written;
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (onTheModelsThread) {
                // Lets the model read the bridge's output for up to 10 ms, so the bridge can go on
                // reading the pipe.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            } else {
                pollfd writable{pipe, POLLOUT, 0};
                ::poll(&writable, 1, 100);
            }
        } else {
            // Any other error, or a write of zero bytes, ends the loop; the size check below then
            // reports the failure.
            break;
        }
    }
    ::close(pipe);
    return done == bytes.size();
}

QStringList ModelRig::requestLog() const {
    QFile file(requestLogFile(folder_));
    // No log file yet means that no request has been sent.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace valdrun::testing

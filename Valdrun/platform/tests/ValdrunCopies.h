#pragma once

// What the tests that start the real Valdrun program share: the folders of
// one user, copies started offscreen over them (directly, or in private
// namespaces that give them a USB port, a small disk, a read-only folder or a
// name server that never answers), and ways to watch and end those copies.
// The copies run on the private session bus of run-with-dbusmock.sh, or on
// none where a test says so.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <optional>

namespace valdrun::testing {

// ms: a sanitized build on a loaded machine.
inline constexpr int generously = 120000;

// The folders of one user: data, settings, cache and runtime, made afresh.
// The map's tiles come from an empty local folder unless a test says
// otherwise, so nothing goes to the network.
class Home {
public:
    Home();

    QString path(const QString& name) const { return folder_.filePath(name); }
    // The XDG data home and the two folders of the application in it.
    std::filesystem::path dataHome() const;
    std::filesystem::path meshDataFolder() const { return dataHome() / "Corvane Valdrun"; }
    std::filesystem::path monitorsFolder() const { return dataHome() / "Valdrun"; }
    std::filesystem::path lockFile() const { return meshDataFolder() / "Valdrun.lock"; }
    void setSetting(const QString& key, const QString& value) { settings_.insert(key, value); }

    // Starts the real program over this home, with `environment` added
    // ("NAME=value"; a bare "NAME" removes that variable), through
    // `wrappers` (each a command that ends by running the rest: see
    // usbPort() and privateNamespaces()). Fails the test when it cannot.
    void start(QProcess& copy, const QStringList& environment = {}, const QStringList& wrappers = {}) const;

    // A wrapper under which the USB port /dev/<name> exists.
    QStringList usbPort(const QString& name) const;

private:
    QTemporaryDir folder_;
    QMap<QString, QString> settings_;
};

// A wrapper that runs what follows in private namespaces, with the options of
// run-in-private-namespaces.sh ("--small-disk", "--read-only",
// "--unanswered-dns").
QStringList privateNamespaces(const QStringList& options);

// The exit status with which a wrapper says that it cannot be had here.
inline constexpr int wrapperUnavailable = 77;

// Serves the event loop until `done` holds; false when it does not within
// `milliseconds`.
bool eventually(const std::function<bool()>& done, int milliseconds = generously);

// Whether `copy` owns the application's name on the session bus.
bool ownsTheBusName(const QProcess& copy);

// Skips the test when it does not run on private buses.
void needPrivateBuses();

// Sends `signal` to `copy`, which must run: a copy that has not started or
// has ended has no process id, and signalling 0 would reach the test's own
// process group. Fails the test otherwise.
void sendSignal(const QProcess& copy, int signal);

// Ends a copy as the session ending would, and expects it to quit cleanly.
void quitCleanly(QProcess& copy);

// The most memory the process has held at once so far (VmHWM), in kilobytes.
std::optional<long> peakMemoryKilobytes(qint64 pid);

}  // namespace valdrun::testing

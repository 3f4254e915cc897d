#pragma once

// One application model with everything it works with, for the model's tests:
// settings in an INI file, the stores and the monitors' files in a temporary
// folder, a folder of its own for the serial ports, test doubles for every
// platform service, and the bridge a test chooses.

#include "Valdrun/model/ValdrunModel.h"

#include "Valdrun/tests/doubles/ChildProcesses.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/tests/doubles/RecordingNotifier.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include "jsonwire/JsonWire.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace valdrun::testing {

class ModelRig {
    QTemporaryDir folder_;  // first: everything else lives in it

public:
    ModelRig();
    ~ModelRig();

    // Stores settings as an earlier run left them: read back from the file,
    // every number is text. Call before start().
    void storeSettings(const QVariantMap& values);

    // Creates the model (again, as after a restart: settings and files stay).
    ValdrunModel& start();
    ValdrunModel& model() { return *model_; }
    // Starts the model and connects it to the stand-in bridge on a port
    // "ttyUSB0"; returns once it shows "Connected".
    ValdrunModel& startConnected();
    QString connectedPort() const;
    // Destroys the model once the bridge it started has gone.
    void stop();

    // A port named `name` ("ttyUSB0") in the rig's port folder, leading to
    // `target` (a pseudo-terminal's path, or a plain file); returns its path.
    QString plugPort(const QString& name, const QString& target = {});
    void unplugPort(const QString& name);
    QString portFolder() const { return folder_.filePath(QStringLiteral("dev")); }

    std::filesystem::path meshFolder() const;
    std::filesystem::path positionsFile() const { return meshFolder() / "positions.json"; }
    std::filesystem::path messagesFile() const { return meshFolder() / "messages.json"; }

    // The bridges the model starts: the real Tarnwick of this build, or the
    // stand-in event-bridge.py whose output the test adds to with feed().
    void useTarnwick();
    void useEventBridge();
    // Writes lines to the running stand-in bridge and waits until the model
    // has taken them (and any line before them).
    void feed(const QStringList& jsonLines);
    // The request lines the stand-in bridges have been sent.
    QStringList requestLog() const;
    // A bridge program that is not there.
    void useNoBridge();
    // The scripted stand-in fake-bridge.py, answering the model's requests
    // one entry of `answers` each (a list of chunks, see the script), with the
    // script's other `options`.
    void useScriptedBridge(const QJsonArray& answers, QJsonObject options = {});

    QSettings settings;
    ManualClock clock;
    RecordingNotifier notifier;

private:
    std::unique_ptr<ValdrunModel> model_;
    int fed_ = 0;
};

// Writes all of `bytes` to the feed of the running stand-in bridge; false when
// no stand-in bridge reads its feed or not all could be written.
bool writeBridgeFeed(const QByteArray& bytes);

// Writes a store's file as the store writes it: a pretty-printed array.
template <class Record>
void writeStoreFile(const std::filesystem::path& file, const std::vector<Record>& records) {
    auto array = jsonwire::Json::array();
    for (const auto& record : records) array.push_back(record.toJson());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << *jsonwire::encodePretty(array);
}

}  // namespace valdrun::testing

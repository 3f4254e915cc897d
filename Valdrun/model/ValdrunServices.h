#pragma once

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/platform/BonjourBrowsing.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/Notifier.h"

#include <QSettings>
#include <QString>

#include <filesystem>
#include <memory>

namespace valdrun {

// What the application model works with. The model owns the services made
// for it (the monitors' own services included); clock, notifier and settings
// are shared with the rest of the application.
struct ValdrunServices {
    Clock& clock;
    Notifier& notifier;
    QSettings& settings;  // the application's settings
    BluetoothTrackerServices bluetooth;
    std::unique_ptr<BonjourBrowsing> bonjour;
    std::filesystem::path localNetworkDevicesFile;
    // Where positions.json and messages.json are kept; made when first written.
    std::filesystem::path meshDataFolder;
    // Where the USB serial ports are listed.
    QString portFolder = QStringLiteral("/dev");

    // The real services of this computer: the stores in
    // "<XDG data home>/Corvane Valdrun", the monitors' files in their own folder.
    static ValdrunServices system(Clock& clock, Notifier& notifier, QSettings& settings);
};

}  // namespace valdrun

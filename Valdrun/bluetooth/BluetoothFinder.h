#pragma once

#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/SoundPlayer.h"

#include "core/BluetoothProximityBand.h"
#include "core/FinderSoundPacer.h"

#include "jsonwire/Uuid.h"

#include <QObject>

#include <memory>
#include <optional>

namespace valdrun {

// The Bluetooth monitor's finder: which device it looks for, its tick four
// times a second while it runs, and the guidance sound that repeats faster
// the closer the device is. The monitor owns it, starts and stops it with
// the radio, and tells it on each tick how the device was last heard.
//
// Every assignment of a property emits its change signal, even when the value
// stays the same.
class BluetoothFinder final : public QObject {
    Q_OBJECT

public:
    BluetoothFinder(Clock& clock, std::unique_ptr<SoundPlayer> sound, QObject* parent = nullptr);
    ~BluetoothFinder() override;

    const std::optional<jsonwire::Uuid>& trackedID() const { return trackedID_; }
    bool isFinding() const { return isFinding_; }
    // Written only by the user; stopping leaves it as it is.
    bool soundEnabled() const { return soundEnabled_; }
    void setSoundEnabled(bool enabled);

    // Looks for `id`; while finding another device, switches to it at once
    // (the tick starts anew).
    void start(const jsonwire::Uuid& id);
    void stop();

    // Plays the sound when it is on and due for the found device, given its
    // band and when it was last heard (on the uptime).
    void playSoundIfDue(core::BluetoothProximityBand band, Uptime lastHeard);

signals:
    void trackedIDChanged();
    void isFindingChanged();
    void soundEnabledChanged();
    // Four times a second while finding.
    void ticked();

private:
    Clock& clock_;
    std::unique_ptr<SoundPlayer> sound_;
    std::optional<jsonwire::Uuid> trackedID_;
    bool isFinding_ = false;
    bool soundEnabled_ = false;
    std::unique_ptr<Timer> tick_;
    core::FinderSoundPacer pacer_;
};

}  // namespace valdrun

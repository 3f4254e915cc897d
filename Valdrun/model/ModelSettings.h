#pragma once

#include "core/GuardProfile.h"
#include "core/MeshPosition.h"

#include <QMap>
#include <QSettings>
#include <QString>

#include <cstdint>
#include <optional>

namespace valdrun {

// The application model's values in the user settings, each read by its type
// with its range checks (a settings file gives numbers back as text).
class ModelSettings {
public:
    explicit ModelSettings(QSettings& settings) : settings_(settings) {}

    // `meshtasticBaseNames`: device path → base radio name. Empty when absent,
    // not a dictionary, or when any value is not a string.
    QMap<QString, QString> baseNames() const;
    void setBaseNames(const QMap<QString, QString>& names);

    // `serialPort`: the port of the last successful connection; "" when absent.
    QString serialPort() const;
    void setSerialPort(const QString& port);
    void removeSerialPort();

    // `parkingRadius` in metres; 75 unless a finite positive number is stored.
    double parkingRadius() const;
    void setParkingRadius(double metres);

    // `guardProfile`; absent unless "general" or "bicycle" is stored.
    std::optional<core::GuardProfile> guardProfile() const;
    void setGuardProfile(core::GuardProfile profile);

    // `guardedNode`: absent unless it holds a node number.
    std::optional<std::uint32_t> guardedNode() const;
    bool hasGuardedNode() const;
    void setGuardedNode(std::uint32_t number);
    void removeGuardedNode();
    // `bikeNode`, where an earlier version kept the guarded node; never written.
    std::optional<std::uint32_t> legacyBikeNode() const;

    // `parkedPosition`; absent when missing or when it does not decode.
    std::optional<core::MeshPosition> parkedPosition() const;
    // Stores nothing when the position has no JSON form.
    void setParkedPosition(const core::MeshPosition& position);
    void removeParkedPosition();

private:
    QSettings& settings_;
};

}  // namespace valdrun

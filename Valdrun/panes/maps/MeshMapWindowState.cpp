/*
 * Holds one window's mesh-map state: the one-time fit flag, the node whose movement is shown, and
 * the last map region. The region is also persisted in the QSettings store passed in. The
 * constructor reads the saved region once, and `saveMapRegion` updates the cached values and the
 * store together, so the two agree.
 */
#include "Valdrun/panes/maps/MeshMapWindowState.h"

#include <QSettings>

#include <cmath>

namespace valdrun {

namespace {

// Fixed keys, so every state built on the same store reads the same saved region.
const QString hasSavedRegionKey = QStringLiteral("map.hasSavedRegion");
const QString centerLatitudeKey = QStringLiteral("map.centerLatitude");
const QString centerLongitudeKey = QStringLiteral("map.centerLongitude");
const QString latitudeDeltaKey = QStringLiteral("map.latitudeDelta");
const QString longitudeDeltaKey = QStringLiteral("map.longitudeDelta");

// The INI store gives numbers back as texts after a restart: parse them, and
// let anything that is not a finite number read as the default.
double storedDouble(const QSettings& defaults, const QString& key, double fallback) {
    bool ok = false;
    // A missing key gives an empty QVariant, whose conversion reports failure, so it falls back
    // too.
    const double value = defaults.value(key).toDouble(&ok);
    // Infinities and NaN also fall back, so a damaged entry such as "inf" restores the default.
    return ok && std::isfinite(value) ? value : fallback;
}

}  // namespace

MeshMapWindowState::MeshMapWindowState(QSettings& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // A missing flag reads as false, so on a first launch `appeared` skips the restore.
    hasSavedMapRegion_ = defaults_.value(hasSavedRegionKey, false).toBool();
    savedMapLatitude_ = storedDouble(defaults_, centerLatitudeKey, 0);
    savedMapLongitude_ = storedDouble(defaults_, centerLongitudeKey, 0);
    // Spans fall back to 0.1° and the centre to 0, 0 when missing or unreadable.
    savedMapLatitudeDelta_ = storedDouble(defaults_, latitudeDeltaKey, 0.1);
    savedMapLongitudeDelta_ = storedDouble(defaults_, longitudeDeltaKey, 0.1);
}

void MeshMapWindowState::setHasFittedMeshtasticDevices(bool fitted) {
    // Unchanged values emit nothing.
    if (fitted == hasFittedMeshtasticDevices_) return;
    hasFittedMeshtasticDevices_ = fitted;
    emit hasFittedMeshtasticDevicesChanged();
}

void MeshMapWindowState::setMovementNodeID(std::optional<std::uint32_t> node) {
    if (node == movementNodeID_) return;
    movementNodeID_ = node;
    emit movementNodeIDChanged();
}

void MeshMapWindowState::saveMapRegion(double latitude, double longitude, double latitudeDelta,
                                       double longitudeDelta) {
    savedMapLatitude_ = latitude;
    savedMapLongitude_ = longitude;
    savedMapLatitudeDelta_ = latitudeDelta;
    savedMapLongitudeDelta_ = longitudeDelta;
    hasSavedMapRegion_ = true;
    // Written as doubles; the INI store may hand them back as text, which `storedDouble` parses.
    defaults_.setValue(centerLatitudeKey, latitude);
    defaults_.setValue(centerLongitudeKey, longitude);
    defaults_.setValue(latitudeDeltaKey, latitudeDelta);
    defaults_.setValue(longitudeDeltaKey, longitudeDelta);
    // The flag is written last, after the four values it vouches for.
    defaults_.setValue(hasSavedRegionKey, true);
    emit savedMapRegionChanged();
}

}  // namespace valdrun

#pragma once

#include <QObject>

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "core/MeshPosition.h"

#include <cstdint>
#include <optional>
#include <vector>
#endif

class QSettings;

namespace valdrun {

// What one main window keeps for its mesh map: whether the map's automatic
// first fit has happened, the node whose movement path it draws, the region
// it last settled on (kept in the settings, "map.*"), and the requests to
// fit its camera that the toolbar and the node inspector make and the map
// answers. Each main window has its own; a new window starts from the
// initial values (and the region kept in the settings).
class MeshMapWindowState final : public QObject {
    Q_OBJECT

public:
    explicit MeshMapWindowState(QSettings& defaults, QObject* parent = nullptr);

    // The map's automatic first fit has happened in this window.
    bool hasFittedMeshtasticDevices() const { return hasFittedMeshtasticDevices_; }
    void setHasFittedMeshtasticDevices(bool fitted);

    // The node whose movement path the map draws.
    std::optional<std::uint32_t> movementNodeID() const { return movementNodeID_; }
    void setMovementNodeID(std::optional<std::uint32_t> node);

    // The map region kept in the settings.
    bool hasSavedMapRegion() const { return hasSavedMapRegion_; }
    double savedMapLatitude() const { return savedMapLatitude_; }
    double savedMapLongitude() const { return savedMapLongitude_; }
    double savedMapLatitudeDelta() const { return savedMapLatitudeDelta_; }
    double savedMapLongitudeDelta() const { return savedMapLongitudeDelta_; }
    // Keeps a region the map has settled on: centre, spans, then the flag.
    void saveMapRegion(double latitude, double longitude, double latitudeDelta, double longitudeDelta);

    // The toolbar's fit button: the map answers by fitting its camera to the
    // positioned nodes (minimum span 0.02°).
    void fitMeshtasticDevices() { emit fitMeshtasticDevicesRequested(); }
    // Moves the map's camera, animated, to frame `positions` with spans of at
    // least `minimumSpan` degrees; the map answers.
    void fitPositions(const std::vector<core::MeshPosition>& positions, double minimumSpan) {
        emit fitPositionsRequested(positions, minimumSpan);
    }

signals:
    void hasFittedMeshtasticDevicesChanged();
    void movementNodeIDChanged();
    void savedMapRegionChanged();
    void fitMeshtasticDevicesRequested();
    void fitPositionsRequested(const std::vector<core::MeshPosition>& positions, double minimumSpan);

private:
    QSettings& defaults_;
    bool hasFittedMeshtasticDevices_ = false;
    std::optional<std::uint32_t> movementNodeID_;
    bool hasSavedMapRegion_ = false;
    double savedMapLatitude_ = 0;
    double savedMapLongitude_ = 0;
    double savedMapLatitudeDelta_ = 0.1;
    double savedMapLongitudeDelta_ = 0.1;
};

}  // namespace valdrun

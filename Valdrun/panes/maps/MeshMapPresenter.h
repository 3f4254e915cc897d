#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/map/MapRegion.h"

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "core/MeshPosition.h"

#include <cstdint>
#include <vector>
#endif

namespace valdrun {

class ContentViewState;
class DisplayClock;
class MeshMapMarkers;

// The mesh map of one main window: what it draws (the marked area and
// position, the chosen node's movement path of the last 24 hours, a marker
// per node with a position, the notice while no node has one) and where its
// camera goes.
//
// The camera belongs to the view; this presenter moves it with
// `regionRequested`, which the view passes on to its map:
// - when the view comes on screen (`appeared`): to the region saved in the
//   settings, then, once per window, fitted to the positioned nodes;
// - when positions first arrive while the view is shown (the same one fit);
// - when the toolbar's fit button or the inspector's movement control asks
//   the window state to fit (ContentViewState::fitPositions).
// Every region the map settles on (`cameraChangeEnded`) is saved.
//
// A fit asked for while no map is shown moves nothing: the view restores the
// saved region when it comes back, as it would have replaced that camera.
class MeshMapPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The mesh map is made with its window.")
    Q_MOC_INCLUDE("Valdrun/panes/maps/MeshMapMarkers.h")
    Q_PROPERTY(valdrun::MeshMapMarkers* markers READ markers CONSTANT)
    // The marked area around the guarded device's marked position.
    Q_PROPERTY(bool hasMarkedArea READ hasMarkedArea NOTIFY markedAreaChanged)
    Q_PROPERTY(double markedLatitude READ markedLatitude NOTIFY markedAreaChanged)
    Q_PROPERTY(double markedLongitude READ markedLongitude NOTIFY markedAreaChanged)
    // In metres.
    Q_PROPERTY(double markedRadius READ markedRadius NOTIFY markedAreaChanged)
    Q_PROPERTY(QString markedTitle READ markedTitle CONSTANT)
    Q_PROPERTY(bool hasMovementPath READ hasMovementPath NOTIFY movementPathChanged)
    Q_PROPERTY(valdrun::map::MapPath movementPath READ movementPath NOTIFY movementPathChanged)
    // No node has a position: the notice shows over the map.
    Q_PROPERTY(bool isWaitingForPosition READ isWaitingForPosition NOTIFY waitingChanged)
    Q_PROPERTY(QString waitingTitle READ waitingTitle CONSTANT)
    Q_PROPERTY(QString waitingDescription READ waitingDescription CONSTANT)
    Q_PROPERTY(QString waitingSymbol READ waitingSymbol CONSTANT)

public:
    MeshMapPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent = nullptr);
    ~MeshMapPresenter() override;

    // The positions of the nodes that have one, in the nodes' display order.
    std::vector<core::MeshPosition> positionedMeshtasticDevices() const;
    // The node's positions of the last 24 hours, earliest first.
    std::vector<core::MeshPosition> recentMovementPositions(std::uint32_t nodeNumber) const;
    // Moves the camera, animated, to frame `positions` (those that can be
    // drawn) with spans of at least `minimumSpan` degrees; nothing for none.
    void fitPositions(const std::vector<core::MeshPosition>& positions, double minimumSpan);

    MeshMapMarkers* markers() const { return markers_; }
    bool hasMarkedArea() const;
    double markedLatitude() const;
    double markedLongitude() const;
    double markedRadius() const;
    static QString markedTitle() { return QStringLiteral("Marked position"); }
    bool hasMovementPath() const { return !movementPath_.coordinates().empty(); }
    map::MapPath movementPath() const { return movementPath_; }
    bool isWaitingForPosition() const;
    static QString waitingTitle() { return QStringLiteral("Waiting for a position"); }
    static QString waitingDescription() {
        return QStringLiteral("The map will update when a tracker sends GPS coordinates.");
    }
    static QString waitingSymbol() { return QStringLiteral("map"); }

    // The view is on screen with its size: restore the saved region, then
    // make the window's first fit if positions are known.
    Q_INVOKABLE void appeared();
    // The view has gone: positions arriving no longer fit the camera.
    Q_INVOKABLE void disappeared();
    // The map has settled on `region` (after a gesture or a fit): keep it.
    Q_INVOKABLE void cameraChangeEnded(const valdrun::map::MapRegion& region);
    // A marker was pressed: its node becomes the selected node.
    Q_INVOKABLE void selectNode(quint32 nodeNumber);

signals:
    // The view moves its map's camera to `region`.
    void regionRequested(valdrun::map::MapRegion region, bool animated);
    void markedAreaChanged();
    void movementPathChanged();
    void waitingChanged();

private:
    void nodesChanged();
    void refreshMarkers();
    void refreshMovementPath();
    void fitOnceIfNeeded(const std::vector<core::MeshPosition>& positions);

    ContentViewState& state_;
    DisplayClock& clock_;
    MeshMapMarkers* markers_;
    map::MapPath movementPath_;
    bool waiting_ = true;
    bool shown_ = false;
    // What the positioned nodes were when last looked at while shown.
    std::vector<core::MeshPosition> shownPositions_;
};

}  // namespace valdrun

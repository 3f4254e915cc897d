/*
 * Feeds the mesh map view from the model: it rebuilds node markers, keeps the chosen node's
 * 24-hour movement path, reports whether any node has a position, and decides when the camera
 * moves. Model signals drive the marker, path and node refreshes; the display clock also refreshes
 * the path so old points drop out. The camera moves only through `regionRequested`: the saved
 * region on `appeared`, one automatic fit per window guarded by the window state's flag, and fits
 * the window state asks for. `shown_` and `shownPositions_` let new positions trigger that fit
 * only while the view is on screen.
 */
#include "Valdrun/panes/maps/MeshMapPresenter.h"

#include "Valdrun/map/RegionFit.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/maps/MeshMapMarkers.h"
#include "Valdrun/panes/maps/MeshMapWindowState.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/MeshMapContent.h"
#include "core/MeshPositionHistory.h"

#include <algorithm>

namespace valdrun {

namespace {

// The first automatic fit and the toolbar's fit button frame the whole mesh
// with at least this span (degrees).
constexpr double meshMinimumSpan = 0.02;

// Keeps only latitude and longitude so positions can be handed to the map helpers.
std::vector<map::GeoCoordinate> coordinates(const std::vector<core::MeshPosition>& positions) {
    std::vector<map::GeoCoordinate> coordinates;
    coordinates.reserve(positions.size());
    for (const auto& position : positions) coordinates.push_back({position.latitude(), position.longitude()});
    return coordinates;
}

}  // namespace

MeshMapPresenter::MeshMapPresenter(ValdrunModel& model, MeshMapWindowState& window, DisplayClock& clock,
                                   QObject* parent)
    : QObject(parent), model_(model), window_(window), clock_(clock), markers_(new MeshMapMarkers(this)) {
    connect(&model, &ValdrunModel::nodesChanged, this, &MeshMapPresenter::nodesChanged);
    // Only the markers depend on the guarded node and guard profile, so only they are rebuilt.
    connect(&model, &ValdrunModel::guardedNodeChanged, this, &MeshMapPresenter::refreshMarkers);
    connect(&model, &ValdrunModel::guardProfileChanged, this, &MeshMapPresenter::refreshMarkers);
    connect(&model, &ValdrunModel::parkedPositionChanged, this, &MeshMapPresenter::markedAreaChanged);
    connect(&model, &ValdrunModel::parkingRadiusChanged, this, &MeshMapPresenter::markedAreaChanged);
    connect(&model, &ValdrunModel::historyChanged, this, &MeshMapPresenter::refreshMovementPath);
    connect(&window_, &MeshMapWindowState::movementNodeIDChanged, this, &MeshMapPresenter::refreshMovementPath);
    // The 24-hour window moves on with the display clock.
    connect(&clock_, &DisplayClock::advanced, this, &MeshMapPresenter::refreshMovementPath);
    connect(&window_, &MeshMapWindowState::fitMeshtasticDevicesRequested, this,
            [this] { fitPositions(positionedMeshtasticDevices(), meshMinimumSpan); });
    connect(&window_, &MeshMapWindowState::fitPositionsRequested, this, &MeshMapPresenter::fitPositions);
    refreshMarkers();
    refreshMovementPath();
    // Set without emitting, as nothing is bound yet; later changes are announced in
    // `nodesChanged`.
    waiting_ = isWaitingForPosition();
}

MeshMapPresenter::~MeshMapPresenter() = default;

std::vector<core::MeshPosition> MeshMapPresenter::positionedMeshtasticDevices() const {
    return core::positionedMeshtasticDevices(model_.nodes());
}

std::vector<core::MeshPosition> MeshMapPresenter::recentMovementPositions(std::uint32_t nodeNumber) const {
    return core::MeshPositionHistory::recentMovementPositions(nodeNumber, model_.history(), clock_.now());
}

void MeshMapPresenter::fitPositions(const std::vector<core::MeshPosition>& positions, double minimumSpan) {
    const auto points = coordinates(positions);
    // `fitRegion` gives nothing when no point can be framed, and then the camera stays; every fit
    // made here is animated.
    if (const auto region = map::fitRegion(points, minimumSpan)) emit regionRequested(map::MapRegion(*region), true);
}

bool MeshMapPresenter::hasMarkedArea() const { return model_.parkedPosition().has_value(); }

double MeshMapPresenter::markedLatitude() const {
    const auto& parked = model_.parkedPosition();
    // Reads 0 without a parked position, as does the longitude; `hasMarkedArea` tells that apart
    // from a real position at 0.
    return parked ? parked->latitude() : 0;
}

double MeshMapPresenter::markedLongitude() const {
    const auto& parked = model_.parkedPosition();
    return parked ? parked->longitude() : 0;
}

double MeshMapPresenter::markedRadius() const { return model_.parkingRadius(); }

bool MeshMapPresenter::isWaitingForPosition() const {
    const auto& nodes = model_.nodes();
    // Also true when there are no nodes at all.
    return std::none_of(nodes.begin(), nodes.end(), [](const auto& node) { return node.position().has_value(); });
}

void MeshMapPresenter::appeared() {
    shown_ = true;
    // Only later changes of the positions count as new ones.
    shownPositions_ = positionedMeshtasticDevices();
    if (window_.hasSavedMapRegion()) {
        const map::GeoRegion saved{{window_.savedMapLatitude(), window_.savedMapLongitude()},
                                   window_.savedMapLatitudeDelta(),
                                   window_.savedMapLongitudeDelta()};
        // Unanimated and sent before the fit, so a first fit right after replaces the restored
        // region with an animated move.
        emit regionRequested(map::MapRegion(saved), false);
    }
    // Fits only if this window has not fitted before and some node already has a position.
    fitOnceIfNeeded(shownPositions_);
}

void MeshMapPresenter::disappeared() { shown_ = false; }

void MeshMapPresenter::cameraChangeEnded(const map::MapRegion& region) {
    // Saved on every settle, including after a fit, so the next `appeared` restores where the map
    // last was.
    window_.saveMapRegion(region.latitude(), region.longitude(), region.latitudeDelta(), region.longitudeDelta());
}

void MeshMapPresenter::selectNode(quint32 nodeNumber) { model_.setSelectedNodeID(nodeNumber); }

void MeshMapPresenter::nodesChanged() {
    refreshMarkers();
    // `waiting_` remembers the last announced value, so the signal fires only when the flag really
    // changes.
    if (const bool waiting = isWaitingForPosition(); waiting != waiting_) {
        waiting_ = waiting;
        emit waitingChanged();
    }
    // While hidden, positions are not recorded; `appeared` takes a fresh snapshot instead.
    if (!shown_) return;
    auto positions = positionedMeshtasticDevices();
    // Node updates that leave every position as it was, such as a new name, do not count as new
    // positions.
    if (positions == shownPositions_) return;
    shownPositions_ = std::move(positions);
    fitOnceIfNeeded(shownPositions_);
}

void MeshMapPresenter::refreshMarkers() {
    const ValdrunModel& model = model_;
    markers_->setMarkers(core::meshMapMarkers(model.nodes(), model.guardedNodeID(), model.guardProfile()));
}

void MeshMapPresenter::refreshMovementPath() {
    const auto path = core::meshMapMovementPath(window_.movementNodeID(), model_.history(), clock_.now());
    map::MapPath next(coordinates(path));
    // Equal paths are not re-announced, so clock advances that drop no point leave the view alone.
    if (next == movementPath_) return;
    movementPath_ = std::move(next);
    emit movementPathChanged();
}

void MeshMapPresenter::fitOnceIfNeeded(const std::vector<core::MeshPosition>& positions) {
    // At most once per window: afterwards only the user, the fit button and
    // the movement control move the camera.
    if (window_.hasFittedMeshtasticDevices() || positions.empty()) return;
    // Set before fitting, so later position changes in this window never refit, even if this fit
    // finds nothing to frame.
    window_.setHasFittedMeshtasticDevices(true);
    fitPositions(positions, meshMinimumSpan);
}

}  // namespace valdrun

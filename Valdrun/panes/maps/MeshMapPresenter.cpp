#include "Valdrun/panes/maps/MeshMapPresenter.h"

#include "Valdrun/map/RegionFit.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/maps/MeshMapMarkers.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/MeshMapContent.h"
#include "core/MeshPositionHistory.h"

#include <algorithm>

namespace valdrun {

namespace {

// The first automatic fit and the toolbar's fit button frame the whole mesh
// with at least this span (degrees).
constexpr double meshMinimumSpan = 0.02;

std::vector<map::GeoCoordinate> coordinates(const std::vector<core::MeshPosition>& positions) {
    std::vector<map::GeoCoordinate> coordinates;
    coordinates.reserve(positions.size());
    for (const auto& position : positions) coordinates.push_back({position.latitude(), position.longitude()});
    return coordinates;
}

}  // namespace

MeshMapPresenter::MeshMapPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent)
    : QObject(parent), state_(state), clock_(clock), markers_(new MeshMapMarkers(this)) {
    ValdrunModel& model = state_.model();
    connect(&model, &ValdrunModel::nodesChanged, this, &MeshMapPresenter::nodesChanged);
    connect(&model, &ValdrunModel::guardedNodeChanged, this, &MeshMapPresenter::refreshMarkers);
    connect(&model, &ValdrunModel::guardProfileChanged, this, &MeshMapPresenter::refreshMarkers);
    connect(&model, &ValdrunModel::parkedPositionChanged, this, &MeshMapPresenter::markedAreaChanged);
    connect(&model, &ValdrunModel::parkingRadiusChanged, this, &MeshMapPresenter::markedAreaChanged);
    connect(&model, &ValdrunModel::historyChanged, this, &MeshMapPresenter::refreshMovementPath);
    connect(&state_, &ContentViewState::movementNodeIDChanged, this, &MeshMapPresenter::refreshMovementPath);
    // The 24-hour window moves on with the display clock.
    connect(&clock_, &DisplayClock::advanced, this, &MeshMapPresenter::refreshMovementPath);
    connect(&state_, &ContentViewState::fitMeshtasticDevicesRequested, this,
            [this] { fitPositions(positionedMeshtasticDevices(), meshMinimumSpan); });
    connect(&state_, &ContentViewState::fitPositionsRequested, this, &MeshMapPresenter::fitPositions);
    refreshMarkers();
    refreshMovementPath();
    waiting_ = isWaitingForPosition();
}

MeshMapPresenter::~MeshMapPresenter() = default;

std::vector<core::MeshPosition> MeshMapPresenter::positionedMeshtasticDevices() const {
    return core::positionedMeshtasticDevices(state_.model().nodes());
}

std::vector<core::MeshPosition> MeshMapPresenter::recentMovementPositions(std::uint32_t nodeNumber) const {
    return core::MeshPositionHistory::recentMovementPositions(nodeNumber, state_.model().history(), clock_.now());
}

void MeshMapPresenter::fitPositions(const std::vector<core::MeshPosition>& positions, double minimumSpan) {
    const auto points = coordinates(positions);
    if (const auto region = map::fitRegion(points, minimumSpan)) emit regionRequested(map::MapRegion(*region), true);
}

bool MeshMapPresenter::hasMarkedArea() const { return state_.model().parkedPosition().has_value(); }

double MeshMapPresenter::markedLatitude() const {
    const auto& parked = state_.model().parkedPosition();
    return parked ? parked->latitude() : 0;
}

double MeshMapPresenter::markedLongitude() const {
    const auto& parked = state_.model().parkedPosition();
    return parked ? parked->longitude() : 0;
}

double MeshMapPresenter::markedRadius() const { return state_.model().parkingRadius(); }

bool MeshMapPresenter::isWaitingForPosition() const {
    const auto& nodes = state_.model().nodes();
    return std::none_of(nodes.begin(), nodes.end(), [](const auto& node) { return node.position().has_value(); });
}

void MeshMapPresenter::appeared() {
    shown_ = true;
    // Only later changes of the positions count as new ones.
    shownPositions_ = positionedMeshtasticDevices();
    if (state_.hasSavedMapRegion()) {
        const map::GeoRegion saved{{state_.savedMapLatitude(), state_.savedMapLongitude()},
                                   state_.savedMapLatitudeDelta(),
                                   state_.savedMapLongitudeDelta()};
        emit regionRequested(map::MapRegion(saved), false);
    }
    fitOnceIfNeeded(shownPositions_);
}

void MeshMapPresenter::disappeared() { shown_ = false; }

void MeshMapPresenter::cameraChangeEnded(const map::MapRegion& region) {
    state_.saveMapRegion(region.latitude(), region.longitude(), region.latitudeDelta(), region.longitudeDelta());
}

void MeshMapPresenter::selectNode(quint32 nodeNumber) { state_.model().setSelectedNodeID(nodeNumber); }

void MeshMapPresenter::nodesChanged() {
    refreshMarkers();
    if (const bool waiting = isWaitingForPosition(); waiting != waiting_) {
        waiting_ = waiting;
        emit waitingChanged();
    }
    if (!shown_) return;
    auto positions = positionedMeshtasticDevices();
    if (positions == shownPositions_) return;
    shownPositions_ = std::move(positions);
    fitOnceIfNeeded(shownPositions_);
}

void MeshMapPresenter::refreshMarkers() {
    const ValdrunModel& model = state_.model();
    markers_->setMarkers(core::meshMapMarkers(model.nodes(), model.guardedNodeID(), model.guardProfile()));
}

void MeshMapPresenter::refreshMovementPath() {
    const auto path = core::meshMapMovementPath(state_.movementNodeID(), state_.model().history(), clock_.now());
    map::MapPath next(coordinates(path));
    if (next == movementPath_) return;
    movementPath_ = std::move(next);
    emit movementPathChanged();
}

void MeshMapPresenter::fitOnceIfNeeded(const std::vector<core::MeshPosition>& positions) {
    // At most once per window: afterwards only the user, the fit button and
    // the movement control move the camera.
    if (state_.hasFittedMeshtasticDevices() || positions.empty()) return;
    state_.setHasFittedMeshtasticDevices(true);
    fitPositions(positions, meshMinimumSpan);
}

}  // namespace valdrun

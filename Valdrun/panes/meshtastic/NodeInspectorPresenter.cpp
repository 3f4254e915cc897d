/*
 * Presents the selected node to the inspector. Each getter looks up state_.selectedNode() anew and
 * returns empty text, false or zero when nothing is selected. Texts are formatted through
 * core::NodeInspectorTexts and the display clock. Clock advances and changes of the map's movement
 * node both request a coalesced announcement. The movement controls count the node's recent
 * positions in the model's history, measured against the clock. toggleMovement either clears the
 * map's movement node or sets it and frames those positions.
 */
#include "Valdrun/panes/meshtastic/NodeInspectorPresenter.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/maps/MeshMapWindowState.h"
#include "Valdrun/panes/meshtastic/NodeActions.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/MeshNodeTexts.h"
#include "core/MeshPositionHistory.h"

namespace valdrun {

namespace {

// The map frames a movement path with at least this span, in degrees.
constexpr double movementMinimumSpan = 0.002;

}  // namespace

NodeInspectorPresenter::NodeInspectorPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent)
    : QObject(parent), state_(state), clock_(clock) {
    // The clock advances on every change the model announces; a burst of
    // them is announced once.
    connect(&clock_, &DisplayClock::advanced, this, [this] { announce_.request(); });
    // The movement button's title depends on the map's movement node, so its changes are announced
    // too.
    connect(&state_.map(), &MeshMapWindowState::movementNodeIDChanged, this, [this] { announce_.request(); });
}

bool NodeInspectorPresenter::hasNode() const { return state_.selectedNode().has_value(); }

QString NodeInspectorPresenter::iconSymbol() const {
    const auto node = state_.selectedNode();
    // The icon depends only on isGuarded and the guard profile. The node is checked only to give
    // empty text when none is selected.
    return node ? qText(core::NodeInspectorTexts::icon(isGuarded(), state_.model().guardProfile()).symbol) : QString();
}

QString NodeInspectorPresenter::iconColour() const {
    const auto node = state_.selectedNode();
    return node ? qText(core::NodeInspectorTexts::icon(isGuarded(), state_.model().guardProfile()).colour) : QString();
}

QString NodeInspectorPresenter::title() const {
    const auto node = state_.selectedNode();
    return node ? QString::fromStdString(core::NodeInspectorTexts::title(*node)) : QString();
}

QString NodeInspectorPresenter::subtitle() const {
    const auto node = state_.selectedNode();
    return node ? QString::fromStdString(core::NodeInspectorTexts::subtitle(*node)) : QString();
}

QString NodeInspectorPresenter::lastSeen() const {
    const auto node = state_.selectedNode();
    if (!node) return {};
    return node->lastSeen() ? clock_.relativeText(*node->lastSeen()) : qText(core::NodeInspectorTexts::notReported);
}

QString NodeInspectorPresenter::power() const {
    const auto node = state_.selectedNode();
    return node ? QString::fromStdString(core::NodeInspectorTexts::power(node->batteryLevel())) : QString();
}

QString NodeInspectorPresenter::signal() const {
    const auto node = state_.selectedNode();
    return node ? QString::fromStdString(core::NodeInspectorTexts::signal(node->signalToNoise())) : QString();
}

QString NodeInspectorPresenter::hops() const {
    const auto node = state_.selectedNode();
    return node ? QString::fromStdString(core::NodeInspectorTexts::hops(node->hopsAway())) : QString();
}

QString NodeInspectorPresenter::connection() const {
    const auto node = state_.selectedNode();
    if (!node) return {};
    // The connection text needs the local node's number and the clock's current time, besides the
    // node.
    return QString::fromStdString(
        core::NodeInspectorTexts::connection(*node, state_.model().localNodeID(), clock_.now()));
}

QString NodeInspectorPresenter::hardware() const {
    const auto node = state_.selectedNode();
    return node ? QString::fromStdString(core::NodeInspectorTexts::hardware(*node)) : QString();
}

bool NodeInspectorPresenter::isGuarded() const {
    const auto node = state_.selectedNode();
    return node && state_.model().guardedNodeID() == node->number();
}

bool NodeInspectorPresenter::showsGuardButton() const {
    const auto node = state_.selectedNode();
    // The guard button is hidden for the local node.
    return node && state_.model().localNodeID() != node->number();
}

bool NodeInspectorPresenter::hasPosition() const {
    const auto node = state_.selectedNode();
    return node && node->position();
}

QString NodeInspectorPresenter::latitude() const {
    const auto node = state_.selectedNode();
    if (!node || !node->position()) return {};
    return QString::fromStdString(core::NodeInspectorTexts::coordinate(node->position()->latitude()));
}

QString NodeInspectorPresenter::longitude() const {
    const auto node = state_.selectedNode();
    if (!node || !node->position()) return {};
    return QString::fromStdString(core::NodeInspectorTexts::coordinate(node->position()->longitude()));
}

QString NodeInspectorPresenter::received() const {
    const auto node = state_.selectedNode();
    if (!node || !node->position()) return {};
    return clock_.absoluteText(node->position()->timestamp());
}

QString NodeInspectorPresenter::recordedPoints() const {
    const auto node = state_.selectedNode();
    if (!node) return {};
    // Counts the positions the history returns for the node with std::nullopt as the third
    // argument.
    const auto all = core::MeshPositionHistory::positions(node->number(), state_.model().history(), std::nullopt);
    return QString::number(all.size());
}

// Recomputed on every call. recentPoints, canToggleMovement and movementToolTip each call it, and
// toggleMovement makes the same query.
std::size_t NodeInspectorPresenter::recentPositionCount() const {
    const auto node = state_.selectedNode();
    if (!node) return 0;
    return core::MeshPositionHistory::recentMovementPositions(node->number(), state_.model().history(), clock_.now())
        .size();
}

QString NodeInspectorPresenter::recentPoints() const {
    if (!hasNode()) return {};
    // The count, enabled state and tooltip depend only on the number of recent positions, so false
    // is passed for the second argument.
    return QString::fromStdString(core::movementControl(recentPositionCount(), false).count);
}

QString NodeInspectorPresenter::movementButtonTitle() const {
    const auto node = state_.selectedNode();
    if (!node) return {};
    // The title depends only on whether this node's movement is shown, so 0 is passed for the
    // count.
    return qText(core::movementControl(0, state_.map().movementNodeID() == node->number()).buttonTitle);
}

bool NodeInspectorPresenter::canToggleMovement() const {
    return hasNode() && core::movementControl(recentPositionCount(), false).enabled;
}

QString NodeInspectorPresenter::movementToolTip() const {
    if (!hasNode()) return {};
    return qText(core::movementControl(recentPositionCount(), false).tooltip);
}

void NodeInspectorPresenter::message() {
    if (const auto node = state_.selectedNode()) NodeActions::message(state_, node->number());
}

void NodeInspectorPresenter::guardDevice() {
    if (const auto node = state_.selectedNode()) NodeActions::guard(state_, node->number());
}

void NodeInspectorPresenter::toggleMovement() {
    const auto node = state_.selectedNode();
    if (!node) return;
    // Turning the movement off needs no recent positions, so a node that has stopped moving can
    // still be cleared.
    if (state_.map().movementNodeID() == node->number()) {
        state_.map().setMovementNodeID(std::nullopt);
        return;
    }
    const auto recent =
        core::MeshPositionHistory::recentMovementPositions(node->number(), state_.model().history(), clock_.now());
    // The same check canToggleMovement makes, so an invocation while the button is disabled does
    // nothing.
    if (!core::movementControl(recent.size(), false).enabled) return;
    state_.map().setMovementNodeID(node->number());
    // Frames the recent positions with a span of at least movementMinimumSpan degrees, so that a
    // node at one point still gets a visible area.
    state_.map().fitPositions(recent, movementMinimumSpan);
}

}  // namespace valdrun

/*
 * Turns the model's guard state into the guard panel's properties: each getter reads the model
 * through the window's state when asked, and setters and actions write straight back to it. The
 * clock's advanced signal feeds a coalesced refresh, which emits changed once per event-loop turn
 * so the view re-reads everything once after a burst. The position check, distance and inside test
 * all come from markedDistance, which measures from the marked position to the selected node's
 * latest fix that passes the coordinate check.
 */
#include "Valdrun/panes/meshtastic/GuardPanelPresenter.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/GuardPanelRules.h"
#include "core/MeshMath.h"

#include <algorithm>

namespace valdrun {

GuardPanelPresenter::GuardPanelPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent)
    : QObject(parent), state_(state) {
    // The clock advances on every change the model announces; a burst of
    // them is announced once.
    connect(&clock, &DisplayClock::advanced, this, [this] { announce_.request(); });
}

// Titles and symbols walk the same profile list in the same order, so entry i of either matches
// profileIndex i.
QStringList GuardPanelPresenter::profileTitles() {
    QStringList titles;
    for (const auto profile : core::GuardPanel::profiles) titles.append(qText(core::title(profile)));
    return titles;
}

QStringList GuardPanelPresenter::profileSymbols() {
    QStringList symbols;
    for (const auto profile : core::GuardPanel::profiles) symbols.append(qText(core::systemImage(profile)));
    return symbols;
}

int GuardPanelPresenter::profileIndex() const {
    const auto& profiles = core::GuardPanel::profiles;
    // A profile missing from the list makes find return end, giving an index equal to the list's
    // size.
    return static_cast<int>(std::find(profiles.begin(), profiles.end(), state_.model().guardProfile()) - profiles.begin());
}

void GuardPanelPresenter::setProfileIndex(int index) {
    const auto& profiles = core::GuardPanel::profiles;
    // Out-of-range indices are ignored and the profile stays as it is; with three profiles, -1 and
    // 3 both do nothing.
    if (index < 0 || index >= static_cast<int>(profiles.size())) return;
    state_.model().setGuardProfile(profiles[static_cast<std::size_t>(index)]);
}

std::optional<double> GuardPanelPresenter::markedDistance() const {
    const ValdrunModel& model = state_.model();
    const auto& marked = model.parkedPosition();
    const auto node = state_.selectedNode();
    // A missing mark, no selected node or a node without a position all give no distance, which
    // hides the check and empties the distance text.
    if (!marked || !node || !node->position()) return std::nullopt;
    // Like the guard, the panel passes over fixes that cannot lie on Earth:
    // it measures the node's latest position that can, the newest of its
    // history when the node's own is such a fix.
    if (core::MeshMath::hasValidCoordinates(*node->position())) {
        return core::MeshMath::distanceMeters(*marked, *node->position());
    }
    const auto& history = model.history();
    // Searching from rbegin walks the history newest first, so the first match is this node's most
    // recent fix that passes the check.
    const auto latest = std::find_if(history.rbegin(), history.rend(), [&](const core::MeshPosition& position) {
        return position.nodeNumber() == node->number() && core::MeshMath::hasValidCoordinates(position);
    });
    // No such fix in the history: no distance, as if the node had no position.
    if (latest == history.rend()) return std::nullopt;
    return core::MeshMath::distanceMeters(*marked, *latest);
}

bool GuardPanelPresenter::showsPositionCheck() const { return markedDistance().has_value(); }

bool GuardPanelPresenter::isInside() const {
    const auto distance = markedDistance();
    // Without a distance this is false rather than asking the rules.
    return distance && core::GuardPanel::isInside(*distance, state_.model().parkingRadius());
}

QString GuardPanelPresenter::checkText() const {
    // When no check shows, the text, symbol and colour are all empty; otherwise each takes one
    // field of the inside or outside result.
    if (!showsPositionCheck()) return {};
    return qText(core::GuardPanel::positionCheck(isInside()).text);
}

QString GuardPanelPresenter::checkSymbol() const {
    if (!showsPositionCheck()) return {};
    return qText(core::GuardPanel::positionCheck(isInside()).look.symbol);
}

QString GuardPanelPresenter::checkColour() const {
    if (!showsPositionCheck()) return {};
    return qText(core::GuardPanel::positionCheck(isInside()).look.colour);
}

QString GuardPanelPresenter::distance() const {
    const auto distance = markedDistance();
    // Empty text when there is no distance.
    return distance ? QString::fromStdString(core::GuardPanel::metresText(*distance)) : QString();
}

QString GuardPanelPresenter::alarm() const { return state_.model().parkingStatus(); }

double GuardPanelPresenter::radius() const { return state_.model().parkingRadius(); }

// The value goes to the model as given; the minimum, maximum and step are only offered to the
// view.
void GuardPanelPresenter::setRadius(double metres) { state_.model().setParkingRadius(metres); }

QString GuardPanelPresenter::radiusText() const {
    return QString::fromStdString(core::GuardPanel::metresText(state_.model().parkingRadius()));
}

double GuardPanelPresenter::minimumRadius() { return core::GuardPanel::minimumRadius; }

double GuardPanelPresenter::maximumRadius() { return core::GuardPanel::maximumRadius; }

double GuardPanelPresenter::radiusStep() { return core::GuardPanel::radiusStep; }

QString GuardPanelPresenter::markButtonTitle() const {
    // The title depends only on whether a position is already marked.
    return qText(core::GuardPanel::markButtonTitle(state_.model().parkedPosition().has_value()));
}

bool GuardPanelPresenter::showsClear() const { return state_.model().parkedPosition().has_value(); }

void GuardPanelPresenter::mark() { state_.model().markGuardedPosition(); }

void GuardPanelPresenter::clear() { state_.model().clearParking(); }

void GuardPanelPresenter::stopGuarding() { state_.model().clearGuardedDevice(); }

}  // namespace valdrun

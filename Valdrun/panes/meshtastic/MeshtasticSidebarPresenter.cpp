/*
 * Turns the model's ports, nodes and connection into the Meshtastic sidebar's properties and rows
 * for QML. Each advance of the display clock requests a coalesced refresh. The refresh rebuilds
 * every row from core::meshSidebarRows, hands the rows to the list model and emits changed, so QML
 * rereads every property. Most getters read the model directly. selectedRow and selectNext instead
 * walk the rows built by the latest refresh. The invokable actions forward to the model or to
 * NodeActions, and the sidebar catches up on the next refresh.
 */
#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/SymbolBadges.h"
#include "Valdrun/panes/meshtastic/MeshSidebarListModel.h"
#include "Valdrun/panes/meshtastic/NodeActions.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/radio/MeshRadio.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/MeshNodeTexts.h"
#include "core/MeshSidebarRules.h"

#include <QFileInfo>

#include <algorithm>

namespace valdrun {

MeshtasticSidebarPresenter::MeshtasticSidebarPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent)
    : QObject(parent), state_(state), clock_(clock), rows_(new MeshSidebarListModel(this)) {
    // The clock advances on every change the model announces.
    connect(&clock_, &DisplayClock::advanced, this, [this] { refreshSoon_.request(); });
    // Builds the rows once at construction, so the list is filled before the clock first advances.
    refresh();
}

MeshtasticSidebarPresenter::~MeshtasticSidebarPresenter() = default;

MeshtasticSidebarPresenter::Content MeshtasticSidebarPresenter::content() const {
    const ValdrunModel& model = state_.model();
    // The core rule decides between the three contents from the node count and the port count. The
    // port count is cast to std::size_t to match the rule's parameters.
    switch (core::meshSidebarContent(model.nodes().size(), static_cast<std::size_t>(model.availablePorts().size()))) {
    case core::MeshSidebarContent::noPorts: return Content::NoPorts;
    case core::MeshSidebarContent::ports: return Content::Ports;
    case core::MeshSidebarContent::nodes: return Content::Nodes;
    }
    // Reached only for a value outside the three cases, which falls back to the no-ports notice.
    return Content::NoPorts;
}

QString MeshtasticSidebarPresenter::portTitle(const QString& port) const {
    const auto& names = state_.model().knownBaseNames();
    const auto known = names.constFind(port);
    // Looks the path up among the known base radio names. If the path is not there, it falls back
    // to MeshRadio's label for the path.
    return known != names.cend() ? shownName(*known) : MeshRadio::displayName(port);
}

QVariantList MeshtasticSidebarPresenter::ports() const {
    QVariantList ports;
    for (const QString& port : state_.model().availablePorts()) {
        // QFileInfo's fileName is the last path component, so "/dev/ttyUSB0" becomes "ttyUSB0".
        ports.append(QVariantMap{{QStringLiteral("path"), port},
                                 {QStringLiteral("title"), portTitle(port)},
                                 {QStringLiteral("fileName"), QFileInfo(port).fileName()}});
    }
    return ports;
}

bool MeshtasticSidebarPresenter::canVerify() const { return !state_.model().isConnecting(); }

QVariant MeshtasticSidebarPresenter::selectedNodeID() const {
    const auto selected = state_.model().selectedNodeID();
    return selected ? QVariant(*selected) : QVariant();
}

int MeshtasticSidebarPresenter::selectedRow() const {
    const auto selected = state_.model().selectedNodeID();
    if (!selected) return -1;
    const auto& rows = rows_->rows();
    // Only node rows match. A node listed in more than one section yields its first row. A
    // selected node that got no row in the last refresh yields -1.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const MeshSidebarListModel::Row& row) {
        return row.place.kind == core::MeshSidebarRow::Kind::node && row.place.nodeNumber == *selected;
    });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

QString MeshtasticSidebarPresenter::connectionState() const { return state_.model().connectionState(); }

QString MeshtasticSidebarPresenter::connectedPort() const { return state_.model().connectedPort().value_or(QString()); }

void MeshtasticSidebarPresenter::scan() { state_.model().refreshPorts(); }

void MeshtasticSidebarPresenter::verifyAndConnect(const QString& port) { state_.model().connect(port); }

void MeshtasticSidebarPresenter::disconnectBase() { state_.model().disconnect(); }

void MeshtasticSidebarPresenter::select(quint32 number) { state_.model().setSelectedNodeID(number); }

// Collects the node numbers in row order and skips rows of every other kind. The step is clamped
// at both ends rather than wrapping. With nodes [5, 9, 12] and 9 selected, a step of +1 selects
// 12, +5 clamps to 12 and -3 clamps to 5.
void MeshtasticSidebarPresenter::selectNext(int step) {
    std::vector<std::uint32_t> numbers;
    for (const auto& row : rows_->rows()) {
        if (row.place.kind == core::MeshSidebarRow::Kind::node) numbers.push_back(row.place.nodeNumber);
    }
    if (numbers.empty()) return;
    const auto selected = state_.model().selectedNodeID();
    const auto at = selected ? std::find(numbers.begin(), numbers.end(), *selected) : numbers.end();
    // When nothing is selected, or the selection has no row, the first node is selected whatever
    // the step's sign.
    if (at == numbers.end()) {
        select(numbers.front());
        return;
    }
    const auto index = std::clamp<std::ptrdiff_t>((at - numbers.begin()) + step, 0,
                                                  static_cast<std::ptrdiff_t>(numbers.size()) - 1);
    select(numbers[static_cast<std::size_t>(index)]);
}

void MeshtasticSidebarPresenter::message(quint32 number) { NodeActions::message(state_, number); }

void MeshtasticSidebarPresenter::guardDevice(quint32 number) { NodeActions::guard(state_, number); }

void MeshtasticSidebarPresenter::refresh() {
    const ValdrunModel& model = state_.model();
    const auto guarded = model.guardedNodeID();
    const auto directlyHeard = model.directlyHeardNodes();
    const auto otherMesh = model.otherMeshNodes();
    // The core rule places the rows in their sections. It is given the nodes, those heard
    // directly, those from the other mesh, whether a port is connected, the local node and the
    // guarded one.
    const auto places = core::meshSidebarRows(
        {model.nodes(), directlyHeard, otherMesh, model.connectedPort().has_value(), model.localNodeID(), guarded});

    std::vector<MeshSidebarListModel::Row> rows;
    rows.reserve(places.size());
    for (const auto& place : places) {
        // Each row starts with its place and six empty texts. A row of any kind other than the two
        // below keeps them empty.
        MeshSidebarListModel::Row row{place, {}, {}, {}, {}, {}, {}};
        if (place.kind == core::MeshSidebarRow::Kind::baseStation) {
            const QString port = model.connectedPort().value_or(QString());
            row.title = portTitle(port);
            row.subtitle = QFileInfo(port).fileName();
            row.symbol = QStringLiteral("cable.connector");
            row.symbolColour = QStringLiteral("green");
        } else if (place.kind == core::MeshSidebarRow::Kind::node) {
            const auto& nodes = model.nodes();
            const auto node = std::find_if(nodes.begin(), nodes.end(),
                                           [&](const core::MeshNode& n) { return n.number() == place.nodeNumber; });
            // A place whose node number is no longer in the model is dropped rather than shown
            // blank. This shifts later rows, which is why selectedRow searches the rows instead of
            // keeping an index.
            if (node == nodes.end()) continue;
            // The bicycle icon depends on the node being the guarded one under the model's guard
            // profile. The base radio gets its own icon.
            const bool isBike = core::isGuardedBicycle(node->number(), guarded, model.guardProfile());
            const auto icon = core::nodeRowIcon(isBike, place.isBase);
            row.title = QString::fromStdString(core::nodeName(*node));
            // Shows the last-heard time relative to the display clock, and core::notSeen for a
            // node never heard.
            row.subtitle = node->lastSeen() ? clock_.relativeText(*node->lastSeen()) : qText(core::notSeen);
            // An empty battery text when the core gives none for the level.
            row.battery = QString::fromStdString(core::nodeRowBatteryText(node->batteryLevel()).value_or(""));
            row.symbol = qText(icon.symbol);
            row.symbolColour = qText(icon.colour);
            // Badges are measured against the clock's current time, so they can change on each
            // advance without any node changing.
            row.badges = symbolBadges(core::nodeRowBadge(*node, place.isBase, clock_.now()));
        }
        rows.push_back(std::move(row));
    }
    // The rows are replaced before changed is emitted, so selectedRow, read in answer to the
    // signal, searches the new rows.
    rows_->setRows(std::move(rows));
    emit changed();
}

}  // namespace valdrun

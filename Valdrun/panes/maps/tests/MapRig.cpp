/*
 * Builds the maps' test rig: tiles come from the rig's empty temporary folder, then the model
 * starts connected and the scenes are made over it. Teardown runs in the reverse order.
 */
#include "Valdrun/panes/maps/tests/MapRig.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/windows/MainWindowScene.h"

#include <QUrl>

namespace valdrun::testing {

MapRig::MapRig(const std::function<void(ModelRig&)>& prepare) {
    rig.settings.setValue(QStringLiteral("tiles.urlTemplate"),
                          QUrl::fromLocalFile(tiles_.path()).toString() + QStringLiteral("/{z}/{x}/{y}.png"));
    // prepare runs after the default tile template, so it can replace it, and before the model
    // starts.
    if (prepare) prepare(rig);
    rig.startConnected();
    app_ = std::make_unique<AppScenes>(rig.model(), rig.settings, rig.clock);
}

MapRig::~MapRig() {
    // The scenes go before the model they show.
    app_.reset();
    rig.stop();
}

MainWindowScene& MapRig::openScene() {
    // app_ is the scene's parent, so the scene is deleted when app_ is reset.
    return *new MainWindowScene(*app_, rig.model(), rig.settings, app_->clock(), app_.get());
}

void MapRig::report(std::uint32_t number, const std::string& longName, const std::string& shortName,
                    std::optional<core::MeshPosition> at) {
    // Reports the node with now() as its time.
    rig.feed({lines::node(core::MeshNode(number, longName, shortName, "TRACKER_T1000_E", std::nullopt, std::nullopt,
                                         std::nullopt, 0u, now(), std::move(at)))});
}

core::MeshPosition positionOf(std::uint32_t node, double latitude, double longitude, jsonwire::Instant when) {
    return core::MeshPosition(jsonwire::Uuid::random(), node, latitude, longitude, std::nullopt, when);
}

}  // namespace valdrun::testing

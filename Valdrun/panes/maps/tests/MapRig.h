#pragma once

#include "Valdrun/model/tests/ModelRig.h"
#include "Valdrun/windows/AppScenes.h"

#include "core/MeshNode.h"
#include "core/MeshPosition.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace valdrun {
class MainWindowScene;
}

namespace valdrun::testing {

// The maps' tests: the model connected to the stand-in bridge (which the test
// feeds with node events), the application's scenes over it, and main window
// scenes made without their windows. Tiles come from an empty local folder:
// the maps draw their plain background, and no test asks a tile server.
class MapRig {
public:
    // `prepare` readies the model's rig (its settings, as a previous run left
    // them) before the model starts.
    explicit MapRig(const std::function<void(ModelRig&)>& prepare = {});
    ~MapRig();

    ValdrunModel& model() { return rig.model(); }
    AppScenes& app() { return *app_; }
    jsonwire::Instant now() const { return rig.clock.now(); }

    // A new main window's scene (its state starts afresh), owned by the rig.
    MainWindowScene& openScene();

    // The bridge reports the node; it has a position when `at` is given.
    void report(std::uint32_t number, const std::string& longName, const std::string& shortName = "",
                std::optional<core::MeshPosition> at = std::nullopt);
    void report(const QStringList& lines) { rig.feed(lines); }

    ModelRig rig;

private:
    QTemporaryDir tiles_;
    std::unique_ptr<AppScenes> app_;
};

// A position report of `node` at `when`.
core::MeshPosition positionOf(std::uint32_t node, double latitude, double longitude, jsonwire::Instant when);

}  // namespace valdrun::testing

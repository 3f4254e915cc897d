#pragma once

#include "Valdrun/map/MapCamera.h"
#include "Valdrun/map/TileGrid.h"

#include <QColor>
#include <QSGNode>
#include <QSGTransformNode>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QQuickWindow;
class QSGTexture;

namespace valdrun::map {

class GraticuleNode;
class TileLoader;

// The scene-graph nodes of the map's base: a plain background, the graticule
// and the tiles, turned with the camera's bearing and, tilted, seen in
// perspective, the sky above the horizon. Lives on the render thread;
// update() runs while the GUI thread waits, so it may read the camera and the
// loader's images. Keeps the textures of recently drawn tiles, so a tile that
// left the loader's memory still draws, and a zoom step back is drawn at once.
//
// The scene is itself an (unmoving) transform node: the software scene graph
// places the nodes below a transform node from the state it recorded for that
// node's parent, and records state only for transform, clip, opacity and root
// nodes. Re-placing the scene from its own parent, the map item's clip node,
// keeps the item's place in the window (see update()).
class MapScene : public QSGTransformNode {
public:
    explicit MapScene(QQuickWindow* window);
    ~MapScene() override;

    // While `moving`, scaled tiles are drawn without smoothing, which the
    // software scene graph does several times faster.
    void update(const MapCamera& camera, int tileZoom, const std::vector<TileSlot>& tileSlots, TileLoader* tiles,
                bool moving, const QColor& sky);

private:
    struct CachedTexture {
        std::unique_ptr<QSGTexture> texture;
        std::uint64_t lastFrame = 0;
    };

    QSGTexture* texture(const TileKey& key, TileLoader* tiles);
    void evictTextures();

    QQuickWindow* window_;
    QSGNode* background_;
    GraticuleNode* graticule_;
    QSGTransformNode* turned_;
    QSGNode* tiles_;
    std::unordered_map<std::uint64_t, CachedTexture> textures_;
    std::uint64_t frame_ = 0;
};

}  // namespace valdrun::map

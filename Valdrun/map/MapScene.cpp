#include "Valdrun/map/MapScene.h"

#include "Valdrun/map/Graticule.h"
#include "Valdrun/map/GraticuleNode.h"
#include "Valdrun/map/TileLoader.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace valdrun::map {

namespace {

const QColor backgroundColor(0xec, 0xe8, 0xe0);
const QColor graticuleColor(0xcf, 0xc9, 0xbd);
// Textures kept beyond those drawn in the current frame.
constexpr std::size_t keptTextures = 160;

// The first `count` children of `parent`, made with `make` where missing
// (not yet appended: the software renderer reads a node as it is appended,
// so adopt() appends them once they are set up); extra children are removed.
template <typename Node, typename Make>
std::vector<Node*> children(QSGNode* parent, int count, Make make) {
    std::vector<Node*> nodes;
    nodes.reserve(count);
    for (QSGNode* child = parent->firstChild(); child && int(nodes.size()) < count; child = child->nextSibling())
        nodes.push_back(static_cast<Node*>(child));
    while (int(nodes.size()) < count) nodes.push_back(make());
    while (parent->childCount() > count) {
        QSGNode* last = parent->lastChild();
        parent->removeChildNode(last);
        delete last;
    }
    return nodes;
}

template <typename Node>
void adopt(QSGNode* parent, const std::vector<Node*>& nodes) {
    for (Node* node : nodes)
        if (!node->parent()) parent->appendChildNode(node);
}

}  // namespace

MapScene::MapScene(QQuickWindow* window)
    : window_(window), background_(new QSGNode), graticule_(new GraticuleNode(window)),
      turned_(new QSGTransformNode), tiles_(new QSGNode) {
    appendChildNode(background_);
    appendChildNode(graticule_);
    appendChildNode(turned_);
    turned_->appendChildNode(tiles_);
    for (QSGNode* node : std::initializer_list<QSGNode*>{background_, graticule_, tiles_})
        node->setFlag(QSGNode::OwnedByParent);
}

MapScene::~MapScene() = default;

QSGTexture* MapScene::texture(const TileKey& key, TileLoader* tiles) {
    const auto found = textures_.find(key.packed());
    if (found != textures_.end()) {
        found->second.lastFrame = frame_;
        return found->second.texture.get();
    }
    const QImage* image = tiles ? tiles->image(key) : nullptr;
    if (!image) return nullptr;
    QSGTexture* made = window_->createTextureFromImage(*image);
    if (!made) return nullptr;
    made->setFiltering(QSGTexture::Linear);
    textures_[key.packed()] = {std::unique_ptr<QSGTexture>(made), frame_};
    return made;
}

void MapScene::evictTextures() {
    if (textures_.size() <= keptTextures) return;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> unused;  // last frame, key
    for (const auto& [key, cached] : textures_)
        if (cached.lastFrame != frame_) unused.emplace_back(cached.lastFrame, key);
    std::ranges::sort(unused);
    const std::size_t excess = std::min(unused.size(), textures_.size() - keptTextures);
    for (std::size_t i = 0; i < excess; ++i) textures_.erase(unused[i].second);
}

void MapScene::update(const MapCamera& camera, int tileZoom, const std::vector<TileSlot>& tileSlots, TileLoader* tiles,
                      bool moving, const QColor& sky) {
    ++frame_;
    const double w = camera.width(), h = camera.height();
    const CameraState& state = camera.state();
    const double size = camera.worldSize();
    const bool tilted = state.tilt != 0;

    // Tilted, the sky above the horizon where the view reaches it; the
    // ground's plain background up to the horizon, beyond the tiles too.
    const double horizon = std::clamp(camera.horizonY(), 0.0, h);
    const int plains = horizon > 0 ? 2 : 1;
    auto background = children<QSGRectangleNode>(background_, plains, [this] { return window_->createRectangleNode(); });
    background[0]->setRect(QRectF(0, horizon, w, h - horizon));
    background[0]->setColor(backgroundColor);
    if (plains == 2) {
        background[1]->setRect(QRectF(0, 0, w, horizon));
        background[1]->setColor(sky);
    }
    adopt(background_, background);

    // Unturned and flat at a whole level the tiles sit on whole pixels, so they stay sharp.
    const double tilePixels = size / double(1 << tileZoom);
    const bool onPixels = state.bearing == 0 && !tilted && std::abs(tilePixels - WebMercator::tileSize) < 1e-9;
    const auto snap = [onPixels](double v) { return onPixels ? std::round(v) : v; };
    // Unturned and flat, the tiles' layer is placed on a whole pixel too.
    const bool upright = state.bearing == 0 && !tilted;
    const double shiftX = upright ? std::round(w / 2) : w / 2, shiftY = upright ? std::round(h / 2) : h / 2;
    const double originX = snap(state.center.x * size), originY = snap(state.center.y * size);
    // Unsmoothed while a movement lasts, a tile's edges on fractions of a
    // pixel are rounded each on its own, and two tiles side by side could
    // leave a line of background between them: upright, their edges are put
    // on whole pixels, worked out alike for the tiles on either side.
    const bool wholeEdges = upright && moving && !onPixels;

    // The graticule in the view's pixels: straight lines, flat or tilted.
    const Graticule graticule = graticuleFor(camera);
    std::vector<QLineF> lines;
    lines.reserve(graticule.lines.size());
    for (const GraticuleLine& line : graticule.lines)
        lines.emplace_back(line.from.x, line.from.y, line.to.x, line.to.y);
    graticule_->setLines(std::move(lines), graticuleColor);

    // Each slot shows its own tile, or while that loads the nearest loaded
    // ancestor's part of it, scaled up.
    struct Drawn {
        QSGTexture* texture;
        QRectF source;
        QRectF target;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(tileSlots.size());
    for (const TileSlot& slot : tileSlots) {
        for (int levels = 0; levels <= slot.key.z; ++levels) {
            const AncestorPart part = TileGrid::ancestorPart(slot.key, levels);
            QSGTexture* found = texture(part.ancestor, tiles);
            if (!found) continue;
            const QSizeF side = found->textureSize();
            const WorldPoint origin = TileGrid::slotOrigin(slot);
            // Tilted, far slots hold tiles of lower levels, larger on the ground.
            const double slotPixels = size / double(1 << slot.key.z);

            QRectF target(snap(origin.x * size) - originX, snap(origin.y * size) - originY, slotPixels, slotPixels);
            if (wholeEdges) {
                // The far edges as the next slots' origins have them.
                const double count = 1 << slot.key.z;
                const WorldPoint far{(slot.column + 1) / count, (slot.key.y + 1) / count};
                target = QRectF(QPointF(std::round(target.left()), std::round(target.top())),
                                QPointF(std::round(far.x * size - originX), std::round(far.y * size - originY)));
            }
            drawn.push_back({found,
                             QRectF(part.x * side.width(), part.y * side.height(), part.size * side.width(),
                                    part.size * side.height()),
                             target});
            break;
        }
    }
    auto images = children<QSGImageNode>(tiles_, int(drawn.size()), [this] {
        QSGImageNode* node = window_->createImageNode();
        node->setOwnsTexture(false);
        return node;
    });
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        images[i]->setFiltering(moving && !onPixels ? QSGTexture::Nearest : QSGTexture::Linear);
        images[i]->setTexture(drawn[i].texture);
        images[i]->setSourceRect(drawn[i].source);
        images[i]->setRect(drawn[i].target);
    }
    adopt(tiles_, images);

    QMatrix4x4 matrix;
    matrix.translate(float(shiftX), float(shiftY));
    if (tilted) {
        // The ground offset (u, v) from the centre is seen at
        // (u, v·cos) / (1 − v·sin / distance): see MapCamera.
        const double lean = state.tilt * std::numbers::pi / 180;
        matrix *= QMatrix4x4(1, 0, 0, 0,
                             0, float(std::cos(lean)), 0, 0,
                             0, 0, 1, 0,
                             0, float(-std::sin(lean) / camera.focalLength()), 0, 1);
    }
    matrix.rotate(float(-state.bearing), 0, 0, 1);
    turned_->setMatrix(matrix);
    // Set last: the software renderer places nodes just added with no regard
    // to the transforms above them, and a transform node that changes
    // re-places what lies below it. The scene's own (identity) transform is
    // re-placed from the item's clip node, whose state is the item's place
    // in the window, so the scene follows the item wherever it is.
    setMatrix(QMatrix4x4());
    evictTextures();
}

}  // namespace valdrun::map

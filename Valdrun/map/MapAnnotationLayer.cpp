#include "Valdrun/map/MapAnnotationLayer.h"

#include "Valdrun/map/BandedPainting.h"
#include "Valdrun/map/MapAnnotation.h"
#include "Valdrun/map/SoftwarePainterNode.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>
#include <QSGTransformNode>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>

namespace valdrun::map {

namespace {

// So many pictures are worth painting on several threads at once, which
// takes about as long to set going as painting a hundred.
constexpr std::size_t manyDraws = 100;

// The software scene graph spends more on each node than on painting a small
// picture, so one node paints them all. While only the shift changes (a pan),
// it paints them once into a picture of their own and then copies that one.
class FacePainterNode final : public SoftwarePainterNode {
public:
    using SoftwarePainterNode::SoftwarePainterNode;

    void set(std::shared_ptr<const FaceLayout> layout, QPoint shift, const QRectF& bounds) {
        // The same layout shifted: a pan.
        panned_ = layout == layout_ && shift != shift_;
        if (layout != layout_) composite_ = {};
        layout_ = std::move(layout);
        shift_ = shift;
        setBounds(bounds);
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override {
        QPainter* painter = this->painter();
        if (!painter || !layout_) return;
        // A layout being panned is worth keeping painted (a layout lasts
        // no further than its reach).
        if (panned_ && composite_.layout != layout_) paintComposite();
        const bool fromComposite = composite_.layout == layout_;

        const QTransform transform = matrix()->toTransform();
        const QTransform shifted = QTransform::fromTranslate(shift_.x(), shift_.y()) * transform;
        const qreal opacity = inheritedOpacity();
        const QRegion area = paintArea(state);
        const QRect drawn = shifted.mapRect(layout_->drawn).toAlignedRect();
        const bool parallel = !fromComposite && layout_->draws.size() >= manyDraws;
        for (const QRect& part : area) {
            if (!part.intersects(drawn)) continue;
            paintInBands(*painter, part & drawn, parallel, [&](QPainter& band, const QRectF& visible) {
                band.setTransform(shifted, true);
                band.setOpacity(opacity);
                if (fromComposite)
                    band.drawImage(composite_.origin, composite_.image);
                else
                    drawFaces(band, shifted.inverted().mapRect(visible), opacity, QPointF(0, 0));
            });
        }
    }

private:
    void drawFaces(QPainter& painter, const QRectF& area, qreal opacity, QPointF origin) const {
        for (const std::uint32_t index : layout_->drawsIn(area)) {
            const FaceDraw& draw = layout_->draws[index];
            // Set only when it changes: each change makes the painter prepare
            // its next picture afresh.
            if (const qreal drawOpacity = opacity * draw.opacity; painter.opacity() != drawOpacity)
                painter.setOpacity(drawOpacity);
            painter.drawImage(draw.rect.topLeft() - origin, layout_->image(draw));
        }
    }

    void paintComposite() {
        const QRectF covered = layout_->drawn;
        composite_ = {layout_, covered.toAlignedRect().topLeft(), QImage()};
        if (covered.isEmpty()) return;
        const qreal ratio = layout_->image(layout_->draws.front()).devicePixelRatio();
        composite_.image = QImage(covered.toAlignedRect().size() * ratio, QImage::Format_ARGB32_Premultiplied);
        composite_.image.setDevicePixelRatio(ratio);
        composite_.image.fill(Qt::transparent);
        QPainter painter(&composite_.image);
        drawFaces(painter, covered, 1, composite_.origin);
    }

    std::shared_ptr<const FaceLayout> layout_;
    bool panned_ = false;
    QPoint shift_;
    struct {
        std::shared_ptr<const FaceLayout> layout;
        QPoint origin;
        QImage image;
    } composite_;
};

// With a graphics API an image node per picture is cheap, and the pictures
// share the window's texture atlas; a pan moves their transform.
class FaceImageNodes final : public QSGTransformNode {
public:
    void set(QQuickWindow* window, std::shared_ptr<const FaceLayout> layout, QPoint shift) {
        QMatrix4x4 matrix;
        matrix.translate(float(shift.x()), float(shift.y()));
        setMatrix(matrix);
        if (layout == layout_) return;
        layout_ = std::move(layout);
        const std::vector<FaceDraw> none;
        const std::vector<FaceDraw>& draws = layout_ ? layout_->draws : none;
        // The texture of each picture drawn, made once however often it is
        // drawn. A picture the scene graph cannot make a texture of is left
        // out: an image node must always have a texture.
        std::unordered_map<qint64, std::unique_ptr<QSGTexture>> textures;
        std::vector<std::pair<const FaceDraw*, QSGTexture*>> shown;
        shown.reserve(draws.size());
        for (const FaceDraw& draw : draws) {
            const QImage& picture = layout_->image(draw);
            const qint64 key = picture.cacheKey();
            auto texture = textures.find(key);
            if (texture == textures.end()) {
                auto kept = textures_.find(key);
                std::unique_ptr<QSGTexture> made;
                if (kept != textures_.end())
                    made = std::move(kept->second);
                else if (!picture.isNull())
                    made.reset(window->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
                texture = textures.emplace(key, std::move(made)).first;
            }
            if (texture->second) shown.emplace_back(&draw, texture->second.get());
        }
        while (childCount() > int(shown.size())) {
            QSGNode* last = lastChild();
            removeChildNode(last);
            delete last;
        }
        QSGNode* child = firstChild();
        for (const auto& [draw, texture] : shown) {
            auto* opacity = static_cast<QSGOpacityNode*>(child);
            if (!opacity) {
                opacity = new QSGOpacityNode;
                QSGImageNode* image = window->createImageNode();
                image->setOwnsTexture(false);
                image->setFiltering(QSGTexture::Linear);
                opacity->appendChildNode(image);
                appendChildNode(opacity);
            }
            child = opacity->nextSibling();
            auto* image = static_cast<QSGImageNode*>(opacity->firstChild());
            image->setTexture(texture);
            image->setSourceRect(QRectF(QPointF(0, 0), QSizeF(layout_->image(*draw).size())));
            image->setRect(draw->rect);
            opacity->setOpacity(draw->opacity);
        }
        // Textures of pictures no longer drawn go now that no node uses them.
        textures_ = std::move(textures);
    }

private:
    std::shared_ptr<const FaceLayout> layout_;
    std::unordered_map<qint64, std::unique_ptr<QSGTexture>> textures_;
};

}  // namespace

void FaceLayout::index() {
    // The draws lie on whole pixels: counted by the row of their tops, they
    // fall into order without a sort, which would cost a layout made for
    // each frame of a zoom more than the rest of it.
    byTop.resize(draws.size());
    tallest = 0;
    if (draws.empty()) return;
    const auto row = [](const FaceDraw& draw) { return std::lround(std::floor(draw.rect.top())); };
    long first = row(draws.front()), last = first;
    for (const FaceDraw& draw : draws) {
        first = std::min(first, row(draw));
        last = std::max(last, row(draw));
        tallest = std::max(tallest, draw.rect.height());
    }
    std::vector<std::uint32_t> starts(std::size_t(last - first) + 2, 0);
    for (const FaceDraw& draw : draws) ++starts[std::size_t(row(draw) - first) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (std::uint32_t i = 0; i < draws.size(); ++i) byTop[starts[std::size_t(row(draws[i]) - first)]++] = i;
}

std::vector<std::uint32_t> FaceLayout::drawsIn(const QRectF& area) const {
    // Those that start below the area's top less the tallest draw, down to
    // its bottom; of them, those that cross it.
    const auto first = std::ranges::lower_bound(byTop, area.top() - tallest, {},
                                                [this](std::uint32_t i) { return draws[i].rect.top(); });
    std::vector<std::uint32_t> found;
    for (auto it = first; it != byTop.end(); ++it) {
        const QRectF& rect = draws[*it].rect;
        if (rect.top() >= area.bottom()) break;
        if (rect.bottom() > area.top() && rect.left() < area.right() && rect.right() > area.left() && !rect.isEmpty())
            found.push_back(*it);
    }
    std::ranges::sort(found);
    return found;
}

MapAnnotationLayer::MapAnnotationLayer(QQuickItem* map) : QQuickItem(map) { setFlag(ItemHasContents); }

void MapAnnotationLayer::setAnnotations(std::vector<QPointer<MapAnnotation>> annotations) {
    annotations_ = std::move(annotations);
    drawnStale_ = true;
}

void MapAnnotationLayer::findDrawn(qreal devicePixelRatio) {
    drawnStale_ = false;
    drawn_.clear();
    for (std::size_t i = 0; i < annotations_.size(); ++i) {
        const MapAnnotation* annotation = annotations_[i];
        if (!annotation || !annotation->isVisible() || annotation->opacity() <= 0) continue;
        if (!isDrawable(annotation->coordinate())) continue;
        const AnnotationFace& face = annotation->paintedFace();
        if (face.devicePixelRatio != devicePixelRatio) continue;
        drawn_.push_back({i, annotation->worldPoint(), annotation->opacity(), face.body.rect, face.title.rect,
                          annotation->titleShift()});
    }
}

void MapAnnotationLayer::layOut(const MapCamera& camera, qreal devicePixelRatio, bool picturesChanged,
                                bool annotationsChanged) {
    if (drawnStale_ || picturesChanged || annotationsChanged) findDrawn(devicePixelRatio);
    // Each annotation's pictures, content then title, in drawing order.
    if (picturesChanged || !pictures_) {
        auto pictures = std::make_shared<std::vector<QImage>>();
        pictures->reserve(2 * annotations_.size());
        for (const MapAnnotation* annotation : annotations_) {
            const AnnotationFace* face = annotation ? &annotation->paintedFace() : nullptr;
            pictures->push_back(face ? face->body.image : QImage());
            pictures->push_back(face ? face->title.image : QImage());
        }
        pictures_ = std::move(pictures);
    }
    auto layout = std::make_shared<FaceLayout>();
    layout->pictures = pictures_;
    layout->view = QRectF(0, 0, camera.width(), camera.height());
    // The view and as far beyond it as a pan may take it before the next layout.
    const QRectF laidOut = layout->view.adjusted(-reach, -reach, reach, reach);
    layout->draws.reserve(pictures_->size());
    // On whole pixels, so that the pictures are copied, not resampled.
    const auto add = [&](std::size_t picture, const QRectF& placed, QPointF at, qreal opacity) {
        const QPointF topLeft = at + placed.topLeft();
        const QRectF rect(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), placed.size());
        // Compared here rather than with QRectF::intersects, which is not
        // inlined: a layout places hundreds of pictures each frame of a zoom.
        const bool reaches = rect.left() < laidOut.right() && rect.right() > laidOut.left() &&
                             rect.top() < laidOut.bottom() && rect.bottom() > laidOut.top();
        if ((*pictures_)[picture].isNull() || rect.isEmpty() || !reaches) return;
        layout->draws.push_back({picture, rect, opacity});
        layout->drawn |= rect;
    };
    struct Placed {
        const Drawn* annotation;
        QPointF at;
        double depth;
    };
    std::vector<Placed> placed;
    placed.reserve(drawn_.size());
    for (const Drawn& annotation : drawn_) {
        // Tilted, one behind the camera or beyond the far line is not drawn.
        const WorldPoint world = camera.nearestCopy(annotation.world);
        if (!camera.isOnDrawnGround(world)) continue;
        const ScreenPoint anchor = camera.toScreen(world);
        placed.push_back({&annotation, QPointF(anchor.x, anchor.y), camera.depth(world)});
    }
    // Tilted, nearer annotations are drawn over farther ones; flat, in order.
    if (camera.state().tilt != 0) std::ranges::stable_sort(placed, std::ranges::greater(), &Placed::depth);
    for (const Placed& p : placed) {
        const Drawn& annotation = *p.annotation;
        add(2 * annotation.index, annotation.body, p.at, annotation.opacity);
        add(2 * annotation.index + 1, annotation.title, p.at + QPointF(0, annotation.titleShift), annotation.opacity);
    }
    layout->index();
    layout_ = std::move(layout);
    shift_ = {};
    update();
}

MapAnnotation* MapAnnotationLayer::drawnOnTopAt(const MapCamera& camera, const QPointF& mapPoint) const {
    MapAnnotation* top = nullptr;
    double topDepth = 0;
    const bool tilted = camera.state().tilt != 0;
    for (const QPointer<MapAnnotation>& annotation : annotations_) {
        if (!annotation || !annotation->isVisible() || annotation->opacity() <= 0 || !annotation->covers(mapPoint))
            continue;
        // As layOut draws them: later over earlier, and tilted, nearer over
        // farther (later over earlier at the same depth).
        const double depth = tilted ? camera.depth(camera.nearestCopy(annotation->worldPoint())) : 0;
        if (top && depth > topDepth) continue;
        top = annotation;
        topDepth = depth;
    }
    return top;
}

void MapAnnotationLayer::shift(QPoint offset) {
    if (shift_ == offset) return;
    shift_ = offset;
    update();
}

QSGNode* MapAnnotationLayer::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    if (drawsWithSoftware(window())) {
        auto* node = static_cast<FacePainterNode*>(oldNode);
        if (!node) node = new FacePainterNode(window());
        const QQuickItem* map = parentItem();
        node->set(layout_, shift_, QRectF(0, 0, map ? map->width() : 0, map ? map->height() : 0));
        return node;
    }
    auto* node = static_cast<FaceImageNodes*>(oldNode);
    if (!node) node = new FaceImageNodes;
    node->set(window(), layout_, shift_);
    return node;
}

}  // namespace valdrun::map

#include "Valdrun/map/MapShapeItem.h"

#include "Valdrun/map/BandedPainting.h"
#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/SoftwarePainterNode.h"

#include <QMatrix4x4>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>

#include <cmath>
#include <cstring>

namespace valdrun::map {

namespace {

// Painted beyond the view on each side, so short pans only move the picture.
constexpr double paintMargin = 256;
// The side of the squares the picture is looked over in for parts that hold
// anything.
constexpr int partSide = 16;
// A picture this large (in view pixels) is large.
constexpr qint64 largeArea = 256 * 256;

// The squares of `image` that hold a visible pixel, those side by side in a
// row joined.
std::vector<QRect> partsOf(const QImage& image) {
    std::vector<QRect> parts;
    for (int top = 0; top < image.height(); top += partSide) {
        const int bottom = std::min(top + partSide, image.height());
        for (int left = 0; left < image.width(); left += partSide) {
            const int right = std::min(left + partSide, image.width());
            bool drawn = false;
            for (int y = top; y < bottom && !drawn; ++y) {
                // All pixels of the row at once, which the compiler can widen.
                const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + left;
                quint32 any = 0;
                for (int x = 0; x < right - left; ++x) any |= row[x];
                drawn = any != 0;
            }
            if (!drawn) continue;
            if (!parts.empty() && parts.back().top() == top && parts.back().right() + 1 == left)
                parts.back().setRight(right - 1);
            else
                parts.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
    }
    return parts;
}

// The picture drawn once with its opacity onto a clear one, to be laid on
// the map without: the software scene graph blends a picture with an opacity
// of its own at about half the speed (while a zoom lasts, scaled, every
// frame), and the picture it lays on the map this way has the same pixels.
void bakeOpacity(ShapePicture& picture) {
    QImage baked(picture.image.size(), QImage::Format_ARGB32_Premultiplied);
    baked.setDevicePixelRatio(picture.image.devicePixelRatio());
    baked.fill(Qt::transparent);
    QPainter painter(&baked);
    painter.setOpacity(picture.opacity);
    painter.drawImage(QPointF(0, 0), picture.image);
    painter.end();
    picture.image = std::move(baked);
    picture.opacity = 1;
}

// The software scene graph draws a picture's parts that hold anything, not
// the whole of it: a long line's picture is mostly empty, and while a zoom
// lasts it is drawn scaled, which costs for every pixel.
class ShapePainterNode final : public SoftwarePainterNode {
public:
    using SoftwarePainterNode::SoftwarePainterNode;

    void set(std::shared_ptr<const ShapePicture> picture, const QRectF& bounds) {
        picture_ = std::move(picture);
        setBounds(bounds);
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override {
        QPainter* painter = this->painter();
        if (!painter || !picture_ || picture_->image.isNull()) return;
        const QTransform transform = matrix()->toTransform();
        const qreal opacity = inheritedOpacity() * picture_->opacity;
        const qreal ratio = picture_->image.devicePixelRatio();
        const QRegion area = paintArea(state);
        const QRectF drawnPixels(picture_->drawn);
        const QRect drawn =
            transform.mapRect(QRectF(drawnPixels.topLeft() / ratio, drawnPixels.size() / ratio)).toAlignedRect();
        // Scaled while a zoom lasts, it costs by the pixel: a large picture is
        // then worth painting on several threads at once.
        const bool scaledLarge = transform.isScaling() && qint64(drawn.width()) * drawn.height() >= largeArea;
        // Each part's place in the picture and in the window, found once for
        // all the bands.
        std::vector<std::pair<QRectF, QRectF>> placed;
        placed.reserve(picture_->parts.size());
        for (const QRect& part : picture_->parts) {
            const QRectF target(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
            placed.emplace_back(target, transform.mapRect(target));
        }
        for (const QRect& piece : area) {
            if (!piece.intersects(drawn)) continue;
            paintInBands(*painter, piece & drawn, scaledLarge, [&](QPainter& band, const QRectF& visible) {
                band.setTransform(transform, true);
                band.setOpacity(opacity);
                // Scaled only as a stand-in while a zoom lasts: not smoothed,
                // which would cost the software scene graph dearly.
                band.setRenderHint(QPainter::SmoothPixmapTransform, false);
                for (std::size_t i = 0; i < placed.size(); ++i) {
                    const auto& [target, inWindow] = placed[i];
                    if (inWindow.left() >= visible.right() || inWindow.right() <= visible.left() ||
                        inWindow.top() >= visible.bottom() || inWindow.bottom() <= visible.top())
                        continue;
                    const QImage& part = picture_->partPictures[i];
                    band.drawImage(target, part, QRectF(part.rect()));
                }
            });
        }
    }

private:
    std::shared_ptr<const ShapePicture> picture_;
};

// With a graphics API the whole picture is one texture. A picture with
// nothing in it (a radius of 0, an empty path, a shape far outside the
// view) has no image node at all: an image node must always have a texture.
class ShapeImageNode final : public QSGOpacityNode {
public:
    void set(QQuickWindow* window, std::shared_ptr<const ShapePicture> picture, const QRectF& bounds) {
        if (picture != picture_) {
            picture_ = std::move(picture);
            std::unique_ptr<QSGTexture> texture;
            if (picture_ && !picture_->drawn.isEmpty())
                texture.reset(window->createTextureFromImage(picture_->image, QQuickWindow::TextureHasAlphaChannel));
            if (!texture) {
                removeImage();
            } else {
                if (!image_) {
                    image_ = window->createImageNode();
                    image_->setOwnsTexture(true);
                    image_->setFiltering(QSGTexture::Nearest);
                    appendChildNode(image_);
                }
                image_->setTexture(texture.release());
            }
        }
        if (image_) image_->setRect(bounds);
        setOpacity(picture_ ? picture_->opacity : 0);
    }

private:
    void removeImage() {
        if (!image_) return;
        removeChildNode(image_);
        delete image_;
        image_ = nullptr;
    }

    QSGImageNode* image_ = nullptr;
    std::shared_ptr<const ShapePicture> picture_;
};

}  // namespace

// The item's transform while a picture painted for one tilted camera is
// shown for another: from the picture's pixels to the view's.
class PictureTransform final : public QQuickTransform {
public:
    using QQuickTransform::QQuickTransform;

    void set(const QMatrix4x4& matrix) {
        if (matrix_ == matrix) return;
        matrix_ = matrix;
        update();
    }
    void applyTo(QMatrix4x4* matrix) const override { *matrix *= matrix_; }

private:
    QMatrix4x4 matrix_;
};

MapShapeItem::MapShapeItem(QQuickItem* parent) : QQuickItem(parent), transform_(new PictureTransform(this)) {
    setFlag(ItemHasContents);
    setTransformOrigin(TopLeft);
    transform_->appendToItem(this);
}

void MapShapeItem::setStrokeColor(const QColor& color) {
    if (strokeColor_ == color) return;
    strokeColor_ = color;
    shapeChanged();
    emit styleChanged();
}

void MapShapeItem::setLineWidth(double width) {
    if (lineWidth_ == width) return;
    lineWidth_ = width;
    shapeChanged();
    emit styleChanged();
}

void MapShapeItem::shapeChanged() {
    stale_ = true;
    polish();
}

void MapShapeItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged) attach();
}

void MapShapeItem::attach() {
    MapSurface* before = map_;
    map_ = followCamera(this, before);
    if (map_ && map_ != before) connect(map_, &MapSurface::cameraChangeEnded, this, [this] { polish(); });
    shapeChanged();
}

void MapShapeItem::updatePolish() {
    const std::optional<WorldPoint> world = map_ ? reference() : std::nullopt;
    if (!world) {
        setSize(QSizeF(0, 0));
        paintedCamera_.reset();
        if (picture_) {
            picture_.reset();
            update();
        }
        return;
    }
    const MapCamera& camera = map_->camera();
    const WorldPoint copy = camera.nearestCopy(*world);
    const QRectF view(0, 0, camera.width(), camera.height());
    const QRectF shape = bounds(camera, copy);
    const bool tilted = camera.state().tilt != 0 || (paintedCamera_ && paintedCamera_->tilt != 0);

    if (!stale_ && paintedCamera_ && paintedViewport_ == view.size() && tilted) {
        // The same ground seen anew: the picture shown in perspective while a
        // movement lasts, painted anew once it has ended.
        if (paintedCamera_ == camera.state() && paintedWorldReference_ == copy) {
            showWithoutPerspective(painted_.topLeft(), 1);
            return;
        }
        if (map_->isMoving() && paintedWorldReference_ == copy && showPainted(camera, shape)) return;
    } else if (!stale_ && paintedCamera_ && paintedCamera_->bearing == camera.state().bearing &&
               paintedViewport_ == view.size()) {
        // The picture as the camera shows it now: scaled about the reference point.
        const ScreenPoint reference = camera.toScreen(copy);
        const double scaled = std::exp2(camera.state().zoom - paintedCamera_->zoom);
        const QPointF topLeft(reference.x + scaled * (painted_.left() - paintedReference_.x),
                              reference.y + scaled * (painted_.top() - paintedReference_.y));
        const QRectF picture(topLeft, painted_.size() * scaled);
        const QRectF needed = shape & view;
        const bool zoomed = paintedCamera_->zoom != camera.state().zoom;
        if ((zoomed && map_->isMoving()) || (!zoomed && (needed.isEmpty() || picture.contains(needed)))) {
            // Unscaled, on whole pixels: the picture is copied, not resampled.
            showWithoutPerspective(zoomed ? topLeft : QPointF(std::round(topLeft.x()), std::round(topLeft.y())),
                                   scaled);
            return;
        }
    }
    paintPicture(camera, copy);
}

bool MapShapeItem::showPainted(const MapCamera& camera, const QRectF& shape) {
    // From the painted view to this one, for every point of the ground.
    const Homography moved = camera.worldToScreen() * paintedWorldToScreen_.inverted();
    const Homography back = moved.inverted();
    const QRectF needed = shape & QRectF(0, 0, camera.width(), camera.height());
    // Each corner of the picture stays well in front of the camera, and the
    // part of the shape in view lies within the picture.
    for (const QPointF corner : {painted_.topLeft(), painted_.topRight(), painted_.bottomLeft(), painted_.bottomRight()})
        if (moved.weight(corner.x(), corner.y()) < 0.1) return false;
    if (!needed.isEmpty()) {
        for (const QPointF corner : {needed.topLeft(), needed.topRight(), needed.bottomLeft(), needed.bottomRight()}) {
            if (back.weight(corner.x(), corner.y()) <= 0) return false;
            const ScreenPoint p = back.map(corner.x(), corner.y());
            if (!painted_.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QPointF(p.x, p.y))) return false;
        }
    }
    const auto& m = moved.m;
    QMatrix4x4 matrix{float(m[0]), float(m[1]), 0, float(m[2]),
                      float(m[3]), float(m[4]), 0, float(m[5]),
                      0, 0, 1, 0,
                      float(m[6]), float(m[7]), 0, float(m[8])};
    matrix.translate(float(painted_.left()), float(painted_.top()));
    setScale(1);
    setPosition(QPointF(0, 0));
    transform_->set(matrix);
    return true;
}

void MapShapeItem::paintPicture(const MapCamera& camera, const WorldPoint& reference) {
    const QRectF view(0, 0, camera.width(), camera.height());
    const QRectF area = bounds(camera, reference) & view.adjusted(-paintMargin, -paintMargin, paintMargin, paintMargin);
    const QRectF pixels(std::floor(area.left()), std::floor(area.top()),
                        std::ceil(area.right()) - std::floor(area.left()),
                        std::ceil(area.bottom()) - std::floor(area.top()));
    stale_ = false;
    painted_ = area.isEmpty() ? QRectF() : pixels;
    paintedCamera_ = camera.state();
    paintedViewport_ = view.size();
    paintedReference_ = camera.toScreen(reference);
    paintedWorldReference_ = reference;
    paintedWorldToScreen_ = camera.worldToScreen();

    auto picture = std::make_shared<ShapePicture>();
    picture->opacity = pictureOpacity();
    if (!painted_.isEmpty()) {
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
        picture->image = QImage((painted_.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture->image.setDevicePixelRatio(ratio);
        picture->image.fill(Qt::transparent);
        QPainter painter(&picture->image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-painted_.topLeft());
        draw(&painter, camera, reference, painted_);
        painter.end();
        if (picture->opacity < 1 && drawsWithSoftware(window())) bakeOpacity(*picture);
        picture->parts = partsOf(picture->image);
        for (const QRect& part : picture->parts) picture->drawn |= part;
        if (drawsWithSoftware(window())) {
            picture->partPictures.reserve(picture->parts.size());
            for (const QRect& part : picture->parts) picture->partPictures.push_back(picture->image.copy(part));
        }
    }
    picture_ = std::move(picture);
    showWithoutPerspective(painted_.topLeft(), 1);
    setSize(painted_.size());
    update();
    map_->repaintWholeView();
}

void MapShapeItem::showWithoutPerspective(QPointF topLeft, double scale) {
    transform_->set(QMatrix4x4());
    setScale(scale);
    setPosition(topLeft);
}

QSGNode* MapShapeItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    const QRectF bounds(0, 0, width(), height());
    if (drawsWithSoftware(window())) {
        auto* node = static_cast<ShapePainterNode*>(oldNode);
        if (!node) node = new ShapePainterNode(window());
        node->set(picture_, bounds);
        return node;
    }
    auto* node = static_cast<ShapeImageNode*>(oldNode);
    if (!node) node = new ShapeImageNode;
    node->set(window(), picture_, bounds);
    return node;
}

}  // namespace valdrun::map

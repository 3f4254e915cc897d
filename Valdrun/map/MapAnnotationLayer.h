#pragma once

#include "Valdrun/map/MapCamera.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>

#include <cstdint>
#include <memory>
#include <vector>

namespace valdrun::map {

class MapAnnotation;

// One of the annotations' pictures, placed in the view (in view pixels).
struct FaceDraw {
    std::size_t picture = 0;
    QRectF rect;
    qreal opacity = 1;
};

// The pictures of a run of annotations as laid out for one camera; a pan
// only shifts them all. Shared, unchanged, with the scene graph. The
// pictures themselves last from one layout to the next until one changes.
struct FaceLayout {
    std::shared_ptr<const std::vector<QImage>> pictures;
    std::vector<FaceDraw> draws;
    // What the draws cover together.
    QRectF drawn;
    // Where the view was when laid out, which a shift moves along.
    QRectF view;
    // The draws by the top of their rectangles, and the tallest of them: a
    // band of the view finds those that cross it without looking at all.
    std::vector<std::uint32_t> byTop;
    double tallest = 0;

    const QImage& image(const FaceDraw& draw) const { return (*pictures)[draw.picture]; }
    // Sorts the draws into byTop, once they are all there.
    void index();
    // The draws that cross `area`, in drawing order.
    std::vector<std::uint32_t> drawsIn(const QRectF& area) const;
};

// Draws a run of annotations that follow each other in the map's drawing
// order, each from its pictures, at the places the camera shows them: one
// scene-graph node for all of them, which the camera moves without touching
// the annotations' items. With the software scene graph the node paints the
// pictures itself, and while the camera only pans it keeps them painted in
// one picture that it moves; with a graphics API it holds an image node per
// picture under one transform. Made and kept by MapAnnotationLayers.
class MapAnnotationLayer : public QQuickItem {
    Q_OBJECT

public:
    // How far beyond the view the pictures are laid out; a pan further than
    // this needs a new layout.
    static constexpr int reach = 256;

    explicit MapAnnotationLayer(QQuickItem* map);

    const std::vector<QPointer<MapAnnotation>>& annotations() const { return annotations_; }
    void setAnnotations(std::vector<QPointer<MapAnnotation>> annotations);

    // Lays the annotations' pictures (painted for `devicePixelRatio`) out for
    // the camera; `picturesChanged` when any of them may have, and
    // `annotationsChanged` when anything else of them may have (which are
    // drawn, a coordinate, an opacity, a title's shift): otherwise only the
    // camera moved.
    void layOut(const MapCamera& camera, qreal devicePixelRatio, bool picturesChanged, bool annotationsChanged);
    // Shifts the pictures laid out last by whole view pixels.
    void shift(QPoint offset);
    // Of its annotations whose content covers `mapPoint` where they are
    // placed, the one drawn on top there for `camera`; none when none does.
    MapAnnotation* drawnOnTopAt(const MapCamera& camera, const QPointF& mapPoint) const;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    // What a layout needs of a drawn annotation, kept while only the camera
    // moves: a layout then reads one array, not hundreds of items.
    struct Drawn {
        std::size_t index = 0;
        WorldPoint world;
        qreal opacity = 1;
        QRectF body;
        QRectF title;
        double titleShift = 0;
    };

    void findDrawn(qreal devicePixelRatio);

    std::vector<QPointer<MapAnnotation>> annotations_;
    std::vector<Drawn> drawn_;
    bool drawnStale_ = true;
    std::shared_ptr<const std::vector<QImage>> pictures_;
    std::shared_ptr<const FaceLayout> layout_;
    QPoint shift_;
};

}  // namespace valdrun::map

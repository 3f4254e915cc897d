#pragma once

#include <QPainter>
#include <QQuickWindow>
#include <QRegion>
#include <QSGRenderNode>
#include <QSGRendererInterface>

namespace valdrun::map {

// Whether `window` draws with the software scene graph, whose nodes paint
// with a painter, rather than with a graphics API.
inline bool drawsWithSoftware(const QQuickWindow* window) {
    const QSGRendererInterface* renderer = window ? window->rendererInterface() : nullptr;
    return renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
}

// A node that paints with the software scene graph's own painter, within
// bounds its item sets, and only within what the scene graph asks it to.
class SoftwarePainterNode : public QSGRenderNode {
public:
    explicit SoftwarePainterNode(QQuickWindow* window) : window_(window) {}

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds_; }

protected:
    void setBounds(const QRectF& bounds) { bounds_ = bounds; }

    QPainter* painter() const {
        return static_cast<QPainter*>(
            window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
    }

    // The area to paint, in the window's pixels. Callers take it a rectangle
    // at a time: the painter draws within a rectangle far quicker than within
    // a region of several. The software scene graph hands the node the part
    // of the window it repaints, within the node's clip and bounds, and does
    // not clip the painter itself: an empty region means nothing to paint
    // (the node lies outside its clip, beside the map, say).
    QRegion paintArea(const RenderState* state) const {
        const QRegion* clip = state->clipRegion();
        return clip ? *clip : QRegion(matrix()->toTransform().mapRect(bounds_).toAlignedRect());
    }

private:
    QQuickWindow* window_;
    QRectF bounds_;
};

}  // namespace valdrun::map

#pragma once

#include <QColor>
#include <QLineF>
#include <QSGNode>

#include <vector>

class QQuickWindow;
class QSGGeometryNode;

namespace valdrun::map {

// The graticule's lines, a pixel wide and unbroken at every angle: the
// software scene graph paints them smoothed, a graphics API draws each as
// thin triangles that fade out to both sides (a 1-px rectangle seen at an
// angle, unsmoothed, misses pixel after pixel). A line along a pixel row or
// column is drawn on it, so that a flat map's lines stay sharp.
class GraticuleNode : public QSGNode {
public:
    explicit GraticuleNode(QQuickWindow* window);

    // Lines in the item's pixels.
    void setLines(std::vector<QLineF> lines, const QColor& color);

private:
    class PaintedLines;

    PaintedLines* painted_ = nullptr;
    QSGGeometryNode* drawn_ = nullptr;
    std::vector<QLineF> lines_;
    QColor color_;
};

}  // namespace valdrun::map

#include "Valdrun/map/GraticuleNode.h"

#include "Valdrun/map/BandedPainting.h"
#include "Valdrun/map/SoftwarePainterNode.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>

namespace valdrun::map {

namespace {

// A line along a pixel column or row (to a rounding error: turned by
// 180°, say) runs through its pixels' centres.
QLineF onPixels(const QLineF& line) {
    constexpr double straight = 1e-6;
    const auto centre = [](double a, double b) { return std::floor((a + b) / 2) + 0.5; };
    if (std::abs(line.dx()) < straight) {
        const double x = centre(line.x1(), line.x2());
        return {x, line.y1(), x, line.y2()};
    }
    if (std::abs(line.dy()) < straight) {
        const double y = centre(line.y1(), line.y2());
        return {line.x1(), y, line.x2(), y};
    }
    return line;
}

QSGGeometryNode* triangleNode() {
    auto* node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial | QSGNode::OwnedByParent);
    return node;
}

// Each line as two strips a pixel wide on either side of it, opaque on the
// line and clear at their outer edges: pixels are covered by how near
// their centres lie, so that some pixel of every row or column the line
// crosses is at least half covered.
void setTriangles(QSGGeometryNode* node, const std::vector<QLineF>& lines, const QColor& color) {
    constexpr int perLine = 12;
    QSGGeometry* geometry = node->geometry();
    geometry->allocate(int(lines.size()) * perLine);
    QSGGeometry::ColoredPoint2D* vertex = geometry->vertexDataAsColoredPoint2D();
    // The material takes premultiplied colours.
    const float alpha = float(color.alphaF());
    const auto channel = [alpha](float value) { return uchar(std::lround(value * alpha * 255)); };
    const uchar red = channel(float(color.redF())), green = channel(float(color.greenF())),
                blue = channel(float(color.blueF())), opaque = uchar(std::lround(alpha * 255));
    for (const QLineF& line : lines) {
        const double length = line.length();
        const QPointF side = length > 0 ? QPointF(-line.dy(), line.dx()) / length : QPointF();
        const QPointF a = line.p1(), b = line.p2();
        for (const QPointF& out : {side, -side}) {
            // The triangles (a + out, a, b + out) and (a, b, b + out); true on the line.
            const std::pair<QPointF, bool> strip[] = {{a + out, false}, {a, true}, {b + out, false},
                                                      {a, true},        {b, true}, {b + out, false}};
            for (const auto& [p, onLine] : strip) {
                if (onLine)
                    (vertex++)->set(float(p.x()), float(p.y()), red, green, blue, opaque);
                else
                    (vertex++)->set(float(p.x()), float(p.y()), 0, 0, 0, 0);
            }
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
}

}  // namespace

// The software scene graph has no triangles of its own: it paints the
// lines with its painter, smoothed.
class GraticuleNode::PaintedLines final : public SoftwarePainterNode {
public:
    using SoftwarePainterNode::SoftwarePainterNode;

    void set(const std::vector<QLineF>& lines, const QColor& color) {
        lines_ = lines;
        color_ = color;
        // The smoothing reaches a pixel beyond each line.
        QRectF bounds;
        for (const QLineF& line : lines_) bounds |= QRectF(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1);
        setBounds(bounds);
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override {
        QPainter* painter = this->painter();
        if (!painter || lines_.empty()) return;
        const QTransform transform = matrix()->toTransform();
        const qreal opacity = inheritedOpacity();
        for (const QRect& piece : paintArea(state)) {
            paintInBands(*painter, piece, false, [&](QPainter& band, const QRectF&) {
                band.setTransform(transform, true);
                band.setOpacity(opacity);
                band.setRenderHint(QPainter::Antialiasing);
                band.setPen(QPen(color_, 1));
                band.drawLines(lines_.data(), int(lines_.size()));
            });
        }
    }

private:
    std::vector<QLineF> lines_;
    QColor color_;
};

GraticuleNode::GraticuleNode(QQuickWindow* window) {
    if (drawsWithSoftware(window)) {
        painted_ = new PaintedLines(window);
        painted_->setFlag(QSGNode::OwnedByParent);
        appendChildNode(painted_);
    } else {
        drawn_ = triangleNode();
        appendChildNode(drawn_);
    }
}

void GraticuleNode::setLines(std::vector<QLineF> lines, const QColor& color) {
    std::ranges::transform(lines, lines.begin(), onPixels);
    if (lines == lines_ && color == color_) return;
    lines_ = std::move(lines);
    color_ = color;
    if (painted_)
        painted_->set(lines_, color_);
    else
        setTriangles(drawn_, lines_, color_);
}

}  // namespace valdrun::map

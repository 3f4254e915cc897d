/*
 * Paints a map marker: a soft shadow disc shifted downward, the coloured disc over it and an
 * optional tinted SVG symbol centred on it. Setters ignore unchanged values. A new symbol or
 * symbol colour rebuilds the SVG renderer, and every change repaints and emits `changed`.
 */
#include "Valdrun/panes/maps/MarkerDisc.h"

#include "Valdrun/ui/IconCatalog.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>

namespace valdrun {

MarkerDisc::MarkerDisc(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // With the defaults, 38 + 2 × 5 = 48 points square, leaving room on every side for the
    // shadow's blur and offset.
    setImplicitSize(diameter_ + 2 * margin, diameter_ + 2 * margin);
}

MarkerDisc::~MarkerDisc() = default;

void MarkerDisc::setDiameter(qreal diameter) {
    if (diameter_ == diameter) return;
    diameter_ = diameter;
    setImplicitSize(diameter_ + 2 * margin, diameter_ + 2 * margin);
    changedLook();
}

void MarkerDisc::setColor(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    changedLook();
}

void MarkerDisc::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    reloadSymbol();
}

void MarkerDisc::setSymbolSize(qreal size) {
    if (symbolSize_ == size) return;
    symbolSize_ = size;
    changedLook();
}

void MarkerDisc::setSymbolColor(const QColor& color) {
    if (symbolColor_ == color) return;
    symbolColor_ = color;
    reloadSymbol();
}

void MarkerDisc::reloadSymbol() {
    const auto svg = IconCatalog::tintedSvg(symbol_, symbolColor_);
    // When no tinted SVG is found for the symbol, no renderer is kept and only the disc is drawn.
    renderer_ = svg ? std::make_unique<QSvgRenderer>(*svg) : nullptr;
    changedLook();
}

void MarkerDisc::changedLook() {
    update();
    emit changed();
}

void MarkerDisc::paint(QPainter* painter) {
    const QPointF center(width() / 2, height() / 2);
    const qreal radius = diameter_ / 2;

    // A disc that fades out across the blur's width around its edge.
    const qreal outer = radius + shadowBlur;
    const QPointF shadowCenter = center + QPointF(0, shadowOffset);
    QRadialGradient shadow(shadowCenter, outer);
    const QColor shade(0, 0, 0, qRound(0.33 * 255));
    shadow.setColorAt(0, shade);
    // Solid up to radius − blur, transparent at radius + blur; with diameter 38 that stop is (19 −
    // 3) / 22 ≈ 0.73, a 6-point fade centred on the disc's edge.
    shadow.setColorAt((radius - shadowBlur) / outer, shade);
    shadow.setColorAt(1, Qt::transparent);
    painter->setPen(Qt::NoPen);
    painter->setBrush(shadow);
    painter->drawEllipse(shadowCenter, outer, outer);

    painter->setBrush(color_);
    painter->drawEllipse(center, radius, radius);

    if (!renderer_) return;
    // SVG colours have no alpha: it goes to the painter.
    painter->setOpacity(painter->opacity() * symbolColor_.alphaF());
    // The symbol fills a `symbolSize` square around the disc's centre, whatever the diameter.
    renderer_->render(painter, QRectF(center.x() - symbolSize_ / 2, center.y() - symbolSize_ / 2, symbolSize_, symbolSize_));
}

}  // namespace valdrun

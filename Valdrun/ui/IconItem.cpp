/*
 * Paints one catalog icon as a Quick item. Name and colour together pick a pre-tinted SVG held in
 * a single renderer, which is rebuilt whenever either of them changes. Size only sets the implicit
 * size, and the renderer scales to the item at paint time.
 */
#include "Valdrun/ui/IconItem.h"

#include "Valdrun/ui/IconCatalog.h"

#include <QPainter>
#include <QSvgRenderer>

namespace valdrun {

IconItem::IconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(size_, size_);
}

IconItem::~IconItem() = default;

void IconItem::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    reload();
    emit nameChanged();
}

void IconItem::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    reload();
    emit colorChanged();
}

void IconItem::setSize(qreal size) {
    if (size == size_) return;
    size_ = size;
    setImplicitSize(size_, size_);
    emit sizeChanged();
}

void IconItem::reload() {
    const auto svg = IconCatalog::tintedSvg(name_, color_);
    // An unknown name leaves no renderer, which paint takes as drawing nothing.
    renderer_ = svg ? std::make_unique<QSvgRenderer>(*svg) : nullptr;
    update();
}

void IconItem::paint(QPainter* painter) {
    if (!renderer_) return;
    // SVG colours have no alpha: it goes to the painter.
    painter->setOpacity(color_.alphaF());
    const qreal side = std::min(width(), height());
    // The icon fills the largest centred square: a 40×32 item draws at x 4 with side 32.
    renderer_->render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace valdrun

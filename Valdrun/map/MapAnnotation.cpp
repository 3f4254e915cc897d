/*
 * Turns an annotation's QML content and title into pictures the map draws in its place, and
 * answers the map's placing and presses. face() repaints only after markFaceChanged has marked the
 * pictures stale, or for a new pixel ratio. On each repaint it reconnects every notify signal of
 * the content tree to markFaceChanged, so any property change marks the pictures stale again.
 * SharedPictures lets annotations whose pictures are equal hold one image. The map positions the
 * annotation through place() and setTitleShift, and a press counts only where covers() holds and
 * the map reports this annotation on top.
 */
#include "Valdrun/map/MapAnnotation.h"

#include "Valdrun/map/MapSurface.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlInfo>
#include <QQuickPaintedItem>

#include <algorithm>
#include <cmath>

namespace valdrun::map {

namespace {

// The title as the platform map writes it: small, semibold, dark with a light
// outline, readable over any tile.
QFont titleFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

const QColor titleColor(0x1d, 0x1d, 0x1f);
const QColor titleOutlineColor(0xff, 0xff, 0xff, 0xf5);

// `picture` without its transparent edges, placed at `rect` (its whole).
AnnotationPicture trimmed(const QImage& picture, const QRectF& rect) {
    // The bounds start inverted and close in on every pixel whose 32-bit word is not 0; in the
    // premultiplied pictures made here, that means any pixel not wholly clear.
    int top = picture.height(), bottom = -1, left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (!row[x]) continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // Nothing was drawn: the result is an empty picture.
    if (bottom < 0) return {};
    const QRect kept(QPoint(left, top), QPoint(right, bottom));
    const qreal ratio = picture.devicePixelRatio();
    QImage image = picture.copy(kept);
    image.setDevicePixelRatio(ratio);
    // Converts back to logical pixels: at a ratio of 2, kept pixels from (4, 6) of a picture
    // placed at (−20, −10) land at (−18, −7).
    return {image, QRectF(rect.topLeft() + QPointF(kept.topLeft()) / ratio, QSizeF(kept.size()) / ratio)};
}

QImage blankPicture(const QSizeF& size, qreal devicePixelRatio) {
    // The size is rounded up in device pixels, so 10.3 logical pixels at a ratio of 2 take 21; the
    // fill is needed because a new QImage's pixels are not set.
    QImage picture(QSize(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    return picture;
}

std::vector<QQuickItem*> paintOrder(const QQuickItem* item) {
    const QList<QQuickItem*> items = item->childItems();
    std::vector<QQuickItem*> children(items.begin(), items.end());
    // The sort is stable by z, so siblings of equal z keep their order among the children, and
    // later ones paint over earlier ones.
    std::ranges::stable_sort(children, {}, &QQuickItem::z);
    return children;
}

}  // namespace

QImage SharedPictures::share(const QImage& picture) {
    // Pictures are bucketed by a hash of their bytes, seeded with the size, and a full comparison
    // that includes the ratio settles collisions; returning the stored image lets the caller's
    // copy share its data.
    auto& alike = pictures_[qHashBits(picture.constBits(), std::size_t(picture.sizeInBytes()), qHash(picture.size()))];
    for (const QImage& shared : alike)
        if (shared == picture && shared.devicePixelRatio() == picture.devicePixelRatio()) return shared;
    alike.push_back(picture);
    return picture;
}

void SharedPictures::forgetUnused() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // A stored image that nothing else refers to is detached and is dropped; a bucket left
        // empty goes too.
        std::erase_if(it->second, [](const QImage& picture) { return picture.isDetached(); });
        it = it->second.empty() ? pictures_.erase(it) : std::next(it);
    }
}

// body_ is a child object but not a child item, so the scene graph never draws the content
// parented to it; only the pictures show that content.
MapAnnotation::MapAnnotation(QQuickItem* parent) : QQuickItem(parent), body_(new QQuickItem) {
    body_->setParent(this);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void MapAnnotation::setLatitude(double latitude) {
    if (coordinate_.latitude == latitude) return;
    coordinate_.latitude = latitude;
    world_ = WebMercator::project(coordinate_);
    emit coordinateChanged();
}

void MapAnnotation::setLongitude(double longitude) {
    if (coordinate_.longitude == longitude) return;
    coordinate_.longitude = longitude;
    world_ = WebMercator::project(coordinate_);
    emit coordinateChanged();
}

void MapAnnotation::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    emit titleChanged();
    markFaceChanged();
}

QRectF MapAnnotation::titleRect() const {
    if (face_.titleSize.isEmpty()) return {};
    // The title sits under the body, centred: with a body 20 tall and a title 60×14, its top-left
    // is (−30, 10 + titleGap + titleShift_).
    return QRectF(QPointF(-face_.titleSize.width() / 2, face_.bodySize.height() / 2 + titleGap + titleShift_),
                  face_.titleSize);
}

QQmlListProperty<QObject> MapAnnotation::content() {
    return QQmlListProperty<QObject>(this, nullptr, &MapAnnotation::appendContent, &MapAnnotation::contentCount,
                                     &MapAnnotation::contentAt, &MapAnnotation::clearContent);
}

void MapAnnotation::appendContent(QQmlListProperty<QObject>* list, QObject* object) {
    auto* annotation = static_cast<MapAnnotation*>(list->object);
    if (!object) return;
    annotation->content_.append(object);
    // Items hang under body_ and are painted from there; other objects are only listed.
    if (auto* item = qobject_cast<QQuickItem*>(object)) item->setParentItem(annotation->body_);
    annotation->markFaceChanged();
}

qsizetype MapAnnotation::contentCount(QQmlListProperty<QObject>* list) {
    return static_cast<MapAnnotation*>(list->object)->content_.size();
}

QObject* MapAnnotation::contentAt(QQmlListProperty<QObject>* list, qsizetype index) {
    return static_cast<MapAnnotation*>(list->object)->content_.value(index);
}

void MapAnnotation::clearContent(QQmlListProperty<QObject>* list) {
    auto* annotation = static_cast<MapAnnotation*>(list->object);
    for (QObject* object : std::as_const(annotation->content_))
        if (auto* item = qobject_cast<QQuickItem*>(object)) item->setParentItem(nullptr);
    annotation->content_.clear();
    annotation->markFaceChanged();
}

void MapAnnotation::markFaceChanged() {
    // faceChanged fires once per stale spell: further marks before the next face() call add
    // nothing.
    if (faceStale_) return;
    faceStale_ = true;
    emit faceChanged();
}

QRectF MapAnnotation::bodyRect() const {
    QRectF rect;
    for (const QQuickItem* child : body_->childItems())
        rect |= QRectF(child->x(), child->y(), child->width(), child->height());
    return rect;
}

void MapAnnotation::watch(QObject* object) {
    // A painted item draws from its properties: any of them changing, in the
    // content or the items around it, may change the picture.
    static const QMetaMethod changed = staticMetaObject.method(staticMetaObject.indexOfMethod("markFaceChanged()"));
    const QMetaObject* meta = object->metaObject();
    std::vector<int> notifiers;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Properties that share one notify signal get a single connection.
        if (!property.hasNotifySignal() || std::ranges::find(notifiers, property.notifySignalIndex()) != notifiers.end())
            continue;
        notifiers.push_back(property.notifySignalIndex());
        watches_.push_back(connect(object, property.notifySignal(), this, changed));
    }
}

const AnnotationFace& MapAnnotation::face(qreal devicePixelRatio, SharedPictures& shared) {
    if (!faceStale_ && face_.devicePixelRatio == devicePixelRatio) return face_;
    faceStale_ = false;
    // The content may have changed since the last repaint, so the old connections are dropped and
    // the whole tree under body_ is watched afresh.
    for (const auto& connection : watches_) disconnect(connection);
    watches_.clear();
    // The lambda takes itself as an argument to recurse, since it has no name of its own.
    const auto watchAll = [this](auto& self, QQuickItem* item) -> void {
        watch(item);
        for (QQuickItem* child : item->childItems()) self(self, child);
    };
    watchAll(watchAll, body_);

    face_ = {};
    face_.devicePixelRatio = devicePixelRatio;
    const QRectF body = bodyRect();
    face_.bodySize = body.size();
    if (!body.isEmpty()) {
        // The body is centred on the anchor: a body 40×20 is painted over (−20, −10, 40, 20)
        // before trimming.
        face_.body = trimmed(paintBody(body, devicePixelRatio), QRectF(-body.width() / 2, -body.height() / 2,
                                                                        body.width(), body.height()));
        face_.body.image = shared.share(face_.body.image);
    }
    if (!title_.isEmpty()) {
        const QFontMetricsF metrics(titleFont());
        face_.titleSize = QSizeF(std::ceil(metrics.horizontalAdvance(title_)), std::ceil(metrics.height()));
        const QSizeF size = face_.titleSize + QSizeF(2 * titleOutline, 2 * titleOutline);
        // The title picture is larger by the outline on each side and starts that much above and
        // to the left, so its text lines up with titleRect() less titleShift_.
        face_.title = trimmed(paintTitle(size, devicePixelRatio),
                              QRectF(QPointF(-size.width() / 2, body.height() / 2 + titleGap - titleOutline), size));
    }
    return face_;
}

QImage MapAnnotation::paintBody(const QRectF& body, qreal devicePixelRatio) {
    QImage picture = blankPicture(body.size(), devicePixelRatio);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The body's top-left lands at the picture's origin, and the content starts fully opaque.
    painter.translate(-body.topLeft());
    paintContent(painter, body_, 1);
    return picture;
}

QImage MapAnnotation::paintTitle(const QSizeF& size, qreal devicePixelRatio) const {
    QImage picture = blankPicture(size, devicePixelRatio);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QFont font = titleFont();
    painter.setFont(font);
    // The outline is the title drawn a pixel off each way under it.
    const QPointF baseline(titleOutline, titleOutline + QFontMetricsF(font).ascent());
    painter.setPen(titleOutlineColor);
    for (const QPointF offset :
         {QPointF(0, titleOutline), QPointF(0, -titleOutline), QPointF(titleOutline, 0), QPointF(-titleOutline, 0)})
        painter.drawText(baseline + offset, title_);
    painter.setPen(titleColor);
    painter.drawText(baseline, title_);
    return picture;
}

void MapAnnotation::paintContent(QPainter& painter, QQuickItem* item, qreal opacity) {
    for (QQuickItem* child : paintOrder(item)) {
        // A hidden or fully clear child's whole subtree is skipped.
        if (!child->isVisible() || child->opacity() <= 0) continue;
        const qreal childOpacity = opacity * child->opacity();
        if (auto* painted = qobject_cast<QQuickPaintedItem*>(child)) {
            painter.save();
            // itemTransform is relative to body_, not to the parent, so it joins only the
            // translation set in paintBody; save and restore keep nested children from compounding
            // it.
            painter.setTransform(child->itemTransform(body_, nullptr), true);
            painter.setClipRect(QRectF(0, 0, child->width(), child->height()), Qt::IntersectClip);
            painter.setOpacity(childOpacity);
            painted->paint(&painter);
            painter.restore();
        } else if ((child->flags() & ItemHasContents) && !warned_) {
            warned_ = true;
            qmlWarning(this) << "draws painted items only; " << child->metaObject()->className() << " is left out";
        }
        paintContent(painter, child, childOpacity);
    }
}

void MapAnnotation::place(std::optional<QPointF> position, bool placed) {
    if (position) setPosition(*position);
    if (const QRectF title = titleRect(); title != placedTitleRect_) {
        placedTitleRect_ = title;
        emit titleRectChanged();
    }
    if (placed_ == placed) return;
    placed_ = placed;
    emit placedChanged();
}

// The shift takes effect at the next place(), which compares titleRect() with the last one placed.
void MapAnnotation::setTitleShift(double shift) { titleShift_ = shift; }

bool MapAnnotation::contains(const QPointF& point) const {
    const auto* map = qobject_cast<const MapSurface*>(parentItem());
    if (!map) return false;
    const QPointF at = mapToItem(map, point);
    // The map draws annotations in runs, each over the runs before it, and
    // tilted, nearer ones over farther ones within a run: the press is the
    // one's drawn on top.
    return covers(at) && map->annotationDrawnAt(at) == this;
}

bool MapAnnotation::covers(const QPointF& mapPoint) const {
    if (!placed_) return false;
    // On whole pixels, as the map lays the pictures out.
    const QSizeF body = bodyRect().size();
    // The test is half-open and on whole pixels: at (10.4, 5.6), a body 7×9 rounds its top-left
    // from (6.9, 1.1) to (7, 1) and covers x from 7 up to 14 and y from 1 up to 10.
    const QPointF topLeft = position() - QPointF(body.width() / 2, body.height() / 2);
    const QPointF drawn(std::round(topLeft.x()), std::round(topLeft.y()));
    return mapPoint.x() >= drawn.x() && mapPoint.x() < drawn.x() + body.width() && mapPoint.y() >= drawn.y() &&
           mapPoint.y() < drawn.y() + body.height();
}

void MapAnnotation::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the items beneath.
    pressed_ = event->button() == Qt::LeftButton && contains(event->position());
    if (!pressed_) event->ignore();
}

void MapAnnotation::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the release to land inside as well.
    const bool click = pressed_ && contains(event->position());
    pressed_ = false;
    if (click) emit clicked();
}

// A lost grab drops the press, so the next release clicks nothing.
void MapAnnotation::mouseUngrabEvent() { pressed_ = false; }

}  // namespace valdrun::map

// The map's pointer input: drags pan (left button) or turn the map about its
// centre (right button), the wheel zooms about the pointer, a double-click
// zooms in there, and a pinch zooms and turns about its centroid.
#include "Valdrun/map/MapAnnotation.h"
#include "Valdrun/map/MapSurface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace valdrun::map {

namespace {

// Zoom levels per wheel notch (120 eighths of a degree).
constexpr double zoomPerNotch = 0.5;

bool insideAnnotation(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (qobject_cast<const MapAnnotation*>(item)) return true;
    return false;
}

}  // namespace

bool MapSurface::pressAt(QPointF position, Qt::MouseButton button) {
    if (button != Qt::LeftButton && button != Qt::RightButton) return false;
    pressPosition_ = position;
    pressButton_ = button;
    lastPosition_ = position;
    dragging_ = false;
    return true;
}

bool MapSurface::dragTo(QPointF position) {
    if (!pressPosition_) return false;
    if (!dragging_) {
        const double distance = QLineF(*pressPosition_, position).length();
        if (distance < QGuiApplication::styleHints()->startDragDistance()) return false;
        dragging_ = true;
        beginMovement(drag);
        stopAnimation();
    }
    if (pressButton_ == Qt::LeftButton) {
        MapCamera moved = camera_;
        moved.panBy(position.x() - lastPosition_.x(), position.y() - lastPosition_.y());
        apply(moved.state());
    } else {
        // The content turns with the pointer about the centre.
        const QPointF center(width() / 2, height() / 2);
        const double before = std::atan2(lastPosition_.y() - center.y(), lastPosition_.x() - center.x());
        const double after = std::atan2(position.y() - center.y(), position.x() - center.x());
        MapCamera turned = camera_;
        turned.rotateBy(-(after - before) * 180 / std::numbers::pi, {center.x(), center.y()});
        apply(turned.state());
    }
    lastPosition_ = position;
    return true;
}

bool MapSurface::release() {
    const bool wasDragging = dragging_;
    pressPosition_.reset();
    dragging_ = false;
    if (wasDragging) endMovement(drag);
    return wasDragging;
}

void MapSurface::mousePressEvent(QMouseEvent* event) {
    if (!pressAt(event->position(), event->button())) event->ignore();
}

void MapSurface::mouseMoveEvent(QMouseEvent* event) { dragTo(event->position()); }

void MapSurface::mouseReleaseEvent(QMouseEvent*) { release(); }

void MapSurface::mouseUngrabEvent() { release(); }

void MapSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    MapCamera target = camera_;
    target.zoomBy(1, {event->position().x(), event->position().y()});
    animateTo(target.state(), 250);
}

void MapSurface::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    beginMovement(wheel);
    stopAnimation();
    MapCamera zoomed = camera_;
    zoomed.zoomBy(notches * zoomPerNotch, {event->position().x(), event->position().y()});
    apply(zoomed.state());
    wheelTimer_.start();
}

void MapSurface::beginPinch(double scale, double rotation) {
    pinchScale_ = scale > 0 ? scale : 1;
    pinchRotation_ = rotation;
    beginMovement(pinch);
    stopAnimation();
}

void MapSurface::updatePinch(double scale, double rotation, QPointF centroid) {
    if (!(moving_ & pinch) || !(scale > 0)) return;
    MapCamera moved = camera_;
    const ScreenPoint anchor{centroid.x(), centroid.y()};
    moved.zoomBy(std::log2(scale / pinchScale_), anchor);
    moved.rotateBy(-(rotation - pinchRotation_), anchor);
    pinchScale_ = scale;
    pinchRotation_ = rotation;
    apply(moved.state());
}

void MapSurface::endPinch() { endMovement(pinch); }

// A drag that starts on an annotation pans the map once it passes the drag
// distance (the annotation's press is then cancelled); a press released
// before that stays the annotation's click.
bool MapSurface::childMouseEventFilter(QQuickItem* item, QEvent* event) {
    if (!insideAnnotation(item)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressAt(mapFromScene(mouse->scenePosition()), mouse->button());
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool wasDragging = dragging_;
        if (!dragTo(mapFromScene(mouse->scenePosition()))) return false;
        if (!wasDragging) grabMouse();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) return release();
        pressPosition_.reset();
        return false;
    default:
        return false;
    }
}

}  // namespace valdrun::map

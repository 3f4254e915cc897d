// The map's pointer input: drags pan (left button) or turn and tilt the map
// (right button, or left with Ctrl held: across turns it about its centre,
// up tilts it back, down brings it back to straight above), the wheel zooms
// about the pointer, a double-click zooms in there, and a pinch zooms and
// turns about its centroid or, with both fingers moving up or down, tilts.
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
// Degrees of tilt per pixel dragged up or down, as the common map libraries
// have it: a drag of 120 pixels leans the map from straight down to its limit.
constexpr double tiltPerPixel = 0.5;
// A pinch whose fingers move up or down together this far, spreading and
// turning less than the limits after it, tilts the map.
constexpr double pinchTiltDistance = 10;
constexpr double pinchTiltSpread = 0.05;  // of the scale
constexpr double pinchTiltTurn = 5;       // degrees

bool insideAnnotation(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (qobject_cast<const MapAnnotation*>(item)) return true;
    return false;
}

}  // namespace

bool MapSurface::pressAt(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (button != Qt::LeftButton && button != Qt::RightButton) return false;
    pressPosition_ = position;
    turning_ = button == Qt::RightButton || modifiers.testFlag(Qt::ControlModifier);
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
    if (turning_) {
        turnAndTilt(position);
    } else {
        // The ground under the pointer stays under it (tilted, as far as the
        // far line: beyond it the ground gives no hold).
        MapCamera moved = camera_;
        if (moved.drag({lastPosition_.x(), lastPosition_.y()}, {position.x(), position.y()})) apply(moved.state());
    }
    lastPosition_ = position;
    return true;
}

void MapSurface::turnAndTilt(QPointF position) {
    MapCamera moved = camera_;
    // Across: the content turns with the pointer about the centre, the
    // pointer taken at its height, or a quarter of the view's height from the
    // centre where it is nearer (right across the centre it would turn nothing).
    const QPointF center(width() / 2, height() / 2);
    const double above = lastPosition_.y() - center.y();
    const double height = std::copysign(std::max(std::abs(above), this->height() / 4), above == 0 ? 1.0 : above);
    const double before = std::atan2(height, lastPosition_.x() - center.x());
    const double after = std::atan2(height, position.x() - center.x());
    moved.rotateBy(-(after - before) * 180 / std::numbers::pi, {center.x(), center.y()});
    // Up and down: up leans the camera back, down brings it back over the map.
    moved.tiltBy((lastPosition_.y() - position.y()) * tiltPerPixel);
    apply(moved.state());
}

bool MapSurface::release() {
    const bool wasDragging = dragging_;
    pressPosition_.reset();
    dragging_ = false;
    if (wasDragging) endMovement(drag);
    return wasDragging;
}

void MapSurface::mousePressEvent(QMouseEvent* event) {
    if (!pressAt(event->position(), event->button(), event->modifiers())) event->ignore();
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

void MapSurface::beginPinch(double scale, double rotation, QPointF centroid) {
    pinchScale_ = pinchStartScale_ = scale > 0 ? scale : 1;
    pinchRotation_ = pinchStartRotation_ = rotation;
    pinchStart_ = pinchCentroid_ = centroid;
    pinchKind_ = PinchKind::open;
    beginMovement(pinch);
    stopAnimation();
}

void MapSurface::updatePinch(double scale, double rotation, QPointF centroid) {
    if (!(moving_ & pinch) || !(scale > 0)) return;
    // While the fingers neither spread nor turn from where the pinch began,
    // a pinch whose centroid went up or down tilts.
    if (pinchKind_ == PinchKind::open) {
        const QPointF moved = centroid - pinchStart_;
        const bool still = std::abs(scale / pinchStartScale_ - 1) < pinchTiltSpread &&
                           std::abs(rotation - pinchStartRotation_) < pinchTiltTurn;
        if (!still)
            pinchKind_ = PinchKind::zoomAndTurn;
        else if (std::abs(moved.y()) >= pinchTiltDistance && std::abs(moved.y()) > 2 * std::abs(moved.x()))
            pinchKind_ = PinchKind::tilt;
    }
    MapCamera moved = camera_;
    if (pinchKind_ == PinchKind::tilt) {
        moved.tiltBy((pinchCentroid_.y() - centroid.y()) * tiltPerPixel);
    } else {
        const ScreenPoint anchor{centroid.x(), centroid.y()};
        moved.zoomBy(std::log2(scale / pinchScale_), anchor);
        moved.rotateBy(-(rotation - pinchRotation_), anchor);
    }
    pinchScale_ = scale;
    pinchRotation_ = rotation;
    pinchCentroid_ = centroid;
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
        pressAt(mapFromScene(mouse->scenePosition()), mouse->button(), mouse->modifiers());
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

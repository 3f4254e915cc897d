#pragma once

#include "Valdrun/map/GeoTypes.h"
#include "Valdrun/map/WebMercator.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QRectF>

#include <optional>
#include <unordered_map>
#include <vector>

namespace valdrun::map {

// One of an annotation's pictures and where it goes, in view pixels from the
// annotation's coordinate (the title's at its usual place). Transparent
// edges are cut off: drawn hundreds of times a frame, they would cost.
struct AnnotationPicture {
    QImage image;
    QRectF rect;
};

// What an annotation looks like: its content and its title (with its
// outline, `titleOutline` around the text), each a picture painted for a
// device pixel ratio; and the sizes of the content and of the title's text.
struct AnnotationFace {
    AnnotationPicture body;
    AnnotationPicture title;
    QSizeF bodySize;
    QSizeF titleSize;
    qreal devicePixelRatio = 0;
};

// Pictures that are alike, shared: the annotations of a map mostly draw one
// of a few contents (markers of a colour and symbol), and one picture drawn
// many times stays in the processor's cache, where hundreds of copies do not.
class SharedPictures {
public:
    // `picture`, or the alike one already shared.
    QImage share(const QImage& picture);
    // Lets go of the pictures nobody else holds.
    void forgetUnused();

private:
    std::unordered_map<std::size_t, std::vector<QImage>> pictures_;
};

// A mark pinned by its centre to a coordinate of the map it is a child of,
// with a title below it: `MapAnnotation` in QML. Its content, the items
// declared inside it, must be painted items (QQuickPaintedItem, such as an
// icon): the map draws each annotation's content and title from pictures
// painted once per change, not as items of their own, so that hundreds of
// annotations cost little more than the map itself.
//
// Pressing its content and releasing it there emits clicked(); a drag that
// starts on it pans the map. The item itself sits at its coordinate's place
// in the view once the camera has settled (`placed` false for a coordinate
// that cannot be drawn and while it lies far outside the view, when it is not
// drawn and cannot be clicked); while the camera moves, the map draws it
// where the camera shows it and leaves the item where it was.
class MapAnnotation : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY coordinateChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY placedChanged)
    // Where the title is drawn, in the item's coordinates (its origin at the
    // coordinate's place): below the content, or lower where the titles of
    // annotations at the same place stack. Empty without a title. Like the
    // item's place, told once the camera has settled.
    Q_PROPERTY(QRectF titleRect READ titleRect NOTIFY titleRectChanged)
    Q_PROPERTY(QQmlListProperty<QObject> content READ content)
    Q_CLASSINFO("DefaultProperty", "content")

public:
    explicit MapAnnotation(QQuickItem* parent = nullptr);

    double latitude() const { return coordinate_.latitude; }
    void setLatitude(double latitude);
    double longitude() const { return coordinate_.longitude; }
    void setLongitude(double longitude);
    const GeoCoordinate& coordinate() const { return coordinate_; }
    const WorldPoint& worldPoint() const { return world_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    bool placed() const { return placed_; }
    QRectF titleRect() const;
    QQmlListProperty<QObject> content();

    // The pictures for a device pixel ratio, painted anew after a change
    // (the content's shared through `shared`); and the pictures as last painted.
    const AnnotationFace& face(qreal devicePixelRatio, SharedPictures& shared);
    // Whether face() paints the pictures anew: never painted yet (an
    // annotation hidden so far), changed since, or for another ratio.
    bool needsPainting(qreal devicePixelRatio) const { return faceStale_ || face_.devicePixelRatio != devicePixelRatio; }
    const AnnotationFace& paintedFace() const { return face_; }
    // Set by the map: where the item is (once the camera has settled), and
    // how far below its usual place the title goes.
    void place(std::optional<QPointF> position, bool placed);
    double titleShift() const { return titleShift_; }
    void setTitleShift(double shift);

    // The gap between the content and the title's text, and the outline
    // around the text.
    static constexpr double titleGap = 2;
    static constexpr double titleOutline = 1;

    // Whether a press at `point` (item coordinates) is this annotation's:
    // on its content, where no other annotation's is drawn over it.
    bool contains(const QPointF& point) const override;
    // Whether its content, where it is placed, covers `point` of the map:
    // the pixels the map draws its content's box on.
    bool covers(const QPointF& mapPoint) const;

signals:
    void coordinateChanged();
    void titleChanged();
    void placedChanged();
    void titleRectChanged();
    // The pictures have to be painted again.
    void faceChanged();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    Q_INVOKABLE void markFaceChanged();
    QImage paintBody(const QRectF& body, qreal devicePixelRatio);
    QImage paintTitle(const QSizeF& size, qreal devicePixelRatio) const;
    void paintContent(QPainter& painter, QQuickItem* item, qreal opacity);
    void watch(QObject* object);
    QRectF bodyRect() const;

    static void appendContent(QQmlListProperty<QObject>* list, QObject* object);
    static qsizetype contentCount(QQmlListProperty<QObject>* list);
    static QObject* contentAt(QQmlListProperty<QObject>* list, qsizetype index);
    static void clearContent(QQmlListProperty<QObject>* list);

    GeoCoordinate coordinate_;
    WorldPoint world_ = WebMercator::project({});
    QString title_;
    bool placed_ = false;
    double titleShift_ = 0;
    QRectF placedTitleRect_;
    bool pressed_ = false;

    // The content's items hang below this item, which has no window: the
    // content is never drawn as items, only painted into the face.
    QQuickItem* body_;
    QList<QObject*> content_;
    bool faceStale_ = true;
    bool warned_ = false;
    AnnotationFace face_;
    std::vector<QMetaObject::Connection> watches_;
};

}  // namespace valdrun::map

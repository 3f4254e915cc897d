#include "Valdrun/windows/tests/ViewGeometry.h"

#include <QQuickItem>

#include <functional>
#include <optional>

namespace valdrun::testing {

namespace {

QString nameOf(const QQuickItem& item) {
    return item.objectName().isEmpty() ? QString::fromLatin1(item.metaObject()->className()) : item.objectName();
}

QString span(double from, double to) { return QString::number(from, 'f', 0) + u'…' + QString::number(to, 'f', 0); }

// What a text draws: its lines, placed by its alignment, may be wider or
// narrower than the item, and shorter or taller.
QRectF drawnRect(const QQuickItem& item, const QRectF& rect) {
    if (!item.inherits("QQuickText")) return rect;
    const double width = item.property("contentWidth").toDouble();
    const double height = item.property("contentHeight").toDouble();
    const int horizontal = item.property("effectiveHorizontalAlignment").toInt();
    const int vertical = item.property("verticalAlignment").toInt();
    double left = rect.left();
    if (horizontal & Qt::AlignRight) left = rect.right() - width;
    if (horizontal & Qt::AlignHCenter) left = rect.center().x() - width / 2;
    double top = rect.top();
    if (vertical & Qt::AlignBottom) top = rect.bottom() - height;
    if (vertical & Qt::AlignVCenter) top = rect.center().y() - height / 2;
    return {left, top, width, height};
}

// Every item shown under `root`, with what it draws in the window: the part
// that its clipping ancestors leave.
void forEachShown(const QQuickItem& root, const std::function<void(const QQuickItem&, const QRectF&)>& visit,
                  std::optional<QRectF> clip = std::nullopt) {
    for (const QQuickItem* child : root.childItems()) {
        if (!child->isVisible() || child->opacity() == 0) continue;
        const QRectF rect = sceneRect(*child);
        const QRectF drawn = clip ? drawnRect(*child, rect).intersected(*clip) : drawnRect(*child, rect);
        if (!drawn.isEmpty()) visit(*child, drawn);
        const QRectF clipped = clip ? rect.intersected(*clip) : rect;
        forEachShown(*child, visit, child->clip() ? std::optional(clipped) : clip);
    }
}

}  // namespace

QRectF sceneRect(const QQuickItem& item) { return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())); }

QStringList formRows(const QObject& root) {
    QStringList rows;
    for (const QQuickItem* label : root.findChildren<QQuickItem*>(QStringLiteral("rowLabel"))) {
        if (!label->isVisible() || !label->parentItem()) continue;
        const auto* controls =
            label->parentItem()->findChild<QQuickItem*>(QStringLiteral("rowControls"), Qt::FindDirectChildrenOnly);
        QString row = label->property("text").toString();
        const QRectF labelRect = drawnRect(*label, sceneRect(*label));
        for (const QQuickItem* control : controls ? controls->childItems() : QList<QQuickItem*>{}) {
            if (!control->isVisible() || control->height() == 0) continue;
            const QRectF rect = sceneRect(*control);
            if (rect.center().y() < labelRect.top() || rect.center().y() > labelRect.bottom()) {
                row += QStringLiteral(" ✗ ") + nameOf(*control) + QStringLiteral(" at y ") +
                       span(rect.top(), rect.bottom()) + QStringLiteral(", label at y ") +
                       span(labelRect.top(), labelRect.bottom());
            }
        }
        rows.append(row);
    }
    return rows;
}

QStringList itemsPastTheSides(const QQuickItem& column) {
    const QRectF bounds = sceneRect(column);
    QStringList past;
    forEachShown(column, [&](const QQuickItem& item, const QRectF& drawn) {
        if (drawn.left() < bounds.left() - 0.5 || drawn.right() > bounds.right() + 0.5) {
            past.append(nameOf(item) + u' ' + span(drawn.left(), drawn.right()) + QStringLiteral(" of column ") +
                        span(bounds.left(), bounds.right()));
        }
    });
    return past;
}

}  // namespace valdrun::testing

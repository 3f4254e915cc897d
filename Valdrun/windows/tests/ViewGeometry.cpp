/*
 * Measures laid-out Qt Quick windows and their screenshots for view tests: form rows whose
 * controls sit off their label's line, items drawn past their column's sides, texts and icons too
 * close in colour to what is behind them, and input fields that blend into their surroundings.
 * Each check walks the visible item tree with forEachShown, which works out the rectangle each
 * item draws after its clipping ancestors, and most compare against pixels of a grabbed picture
 * through mostCommonColour. Each check returns readable lines, one per problem, so an empty list
 * means it passed. shootAtEverySize drives the main window through several column widths and
 * sizes, drags the column handles with the mouse, and collects the column overflows found at each
 * stage.
 */
#include "Valdrun/windows/tests/ViewGeometry.h"

#include "Valdrun/windows/tests/Screenshot.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace valdrun::testing {

namespace {

// Falls back to the class name, so an unnamed item still shows up in a message as, for example,
// "QQuickRectangle".
QString nameOf(const QQuickItem& item) {
    return item.objectName().isEmpty() ? QString::fromLatin1(item.metaObject()->className()) : item.objectName();
}

// Rounds to whole pixels, so 12.4 and 80.6 give "12…81".
QString span(double from, double to) { return QString::number(from, 'f', 0) + u'…' + QString::number(to, 'f', 0); }

// What a text draws: its lines, placed by its alignment, may be wider or
// narrower than the item, and shorter or taller.
QRectF drawnRect(const QQuickItem& item, const QRectF& rect) {
    // Only a text's lines can draw outside its item; every other item is taken at its full
    // rectangle.
    if (!item.inherits("QQuickText")) return rect;
    const double width = item.property("contentWidth").toDouble();
    const double height = item.property("contentHeight").toDouble();
    const int horizontal = item.property("effectiveHorizontalAlignment").toInt();
    const int vertical = item.property("verticalAlignment").toInt();
    double left = rect.left();
    // The alignments are flags. For a 100-wide item at x 0 with 40-wide lines, right alignment
    // gives left 60 and centred gives left 30.
    if (horizontal & Qt::AlignRight) left = rect.right() - width;
    if (horizontal & Qt::AlignHCenter) left = rect.center().x() - width / 2;
    double top = rect.top();
    if (vertical & Qt::AlignBottom) top = rect.bottom() - height;
    if (vertical & Qt::AlignVCenter) top = rect.center().y() - height / 2;
    return {left, top, width, height};
}

// Every item shown under `root`, with what it draws in the window: the part
// that its clipping ancestors leave. `visit` returns whether to look under
// the item too.
void forEachShown(const QQuickItem& root, const std::function<bool(const QQuickItem&, const QRectF&)>& visit,
                  std::optional<QRectF> clip = std::nullopt) {
    for (const QQuickItem* child : root.childItems()) {
        // A hidden or fully transparent item is skipped along with everything under it.
        if (!child->isVisible() || child->opacity() == 0) continue;
        const QRectF rect = sceneRect(*child);
        const QRectF drawn = clip ? drawnRect(*child, rect).intersected(*clip) : drawnRect(*child, rect);
        // An item drawn nowhere is never passed to visit, but its children are still searched,
        // since they may lie outside its bounds.
        if (!drawn.isEmpty() && !visit(*child, drawn)) continue;
        const QRectF clipped = clip ? rect.intersected(*clip) : rect;
        // Only a clipping child narrows the clip for its descendants; otherwise they inherit the
        // current clip unchanged.
        forEachShown(*child, visit, child->clip() ? std::optional(clipped) : clip);
    }
}

}  // namespace

// Maps the item's own bounds into window coordinates, ignoring any clipping.
QRectF sceneRect(const QQuickItem& item) { return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())); }

QStringList formRows(const QObject& root) {
    QStringList rows;
    // Produces one entry per visible label, holding its text plus one "✗" note for each control
    // out of line.
    for (const QQuickItem* label : root.findChildren<QQuickItem*>(QStringLiteral("rowLabel"))) {
        if (!label->isVisible() || !label->parentItem()) continue;
        const auto* controls =
            label->parentItem()->findChild<QQuickItem*>(QStringLiteral("rowControls"), Qt::FindDirectChildrenOnly);
        QString row = label->property("text").toString();
        const QRectF labelRect = drawnRect(*label, sceneRect(*label));
        // Looks only at the direct children of the label's sibling "rowControls"; a row with no
        // controls gives just its label text.
        for (const QQuickItem* control : controls ? controls->childItems() : QList<QQuickItem*>{}) {
            if (!control->isVisible() || control->height() == 0) continue;
            const QRectF rect = sceneRect(*control);
            // A control counts as in line when its vertical centre falls within the label's drawn
            // top and bottom.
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
        // The half-pixel allowance absorbs fractional layout positions.
        if (drawn.left() >= bounds.left() - 0.5 && drawn.right() <= bounds.right() + 0.5) return true;
        past.append(nameOf(item) + u' ' + span(drawn.left(), drawn.right()) + QStringLiteral(" of column ") +
                    span(bounds.left(), bounds.right()));
        // A reported item is not searched further, so each overflow is reported once.
        return false;  // what it holds runs past with it
    });
    return past;
}

namespace {

// The colour most of the pixels of `picture` that `inside` says are drawn in.
QColor mostCommonColour(const QImage& picture, const QRect& rect, const std::function<bool(int, int)>& inside) {
    // Pixels outside the picture are never counted, so a rectangle that lies wholly outside it
    // gives an invalid colour.
    const QRect box = rect.intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (inside(x, y)) ++counts[picture.pixel(x, y)];
        }
    }
    // Ties go to the first colour in the map's order, which is the lowest QRgb value.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor::fromRgba(most->first);
}

QColor mostCommonColour(const QImage& picture, const QRect& rect) {
    return mostCommonColour(picture, rect, [](int, int) { return true; });
}

}  // namespace

QColor fillColour(const QImage& picture, const QQuickItem& item) {
    return fillColour(picture, sceneRect(item).toAlignedRect());
}

QColor fillColour(const QImage& picture, const QRect& rect) { return mostCommonColour(picture, rect); }

namespace {

double luminance(const QColor& colour) {
    // Converts each sRGB channel to linear light before the channels are weighted.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Ranges from 1 for equal colours to 21 for black against white: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What an item's opacity and its ancestors' leave of it.
double shownOpacity(const QQuickItem& item) {
    double opacity = 1;
    // Multiplies the opacities up the parent chain, so 0.5 inside 0.8 gives 0.4.
    for (const QQuickItem* at = &item; at; at = at->parentItem()) opacity *= at->opacity();
    return opacity;
}

}  // namespace

QStringList unreadableTextsAndIcons(const QQuickWindow& window, const QImage& picture) {
    const bool darkDesktop = desktopIsDark();
    QStringList unreadable;
    forEachShown(*window.contentItem(), [&](const QQuickItem& item, const QRectF& drawn) {
        const bool isText =
            item.inherits("QQuickText") || item.inherits("QQuickTextEdit") || item.inherits("QQuickTextInput");
        const bool isIcon = item.inherits("valdrun::IconItem");
        // Disabled items and everything under them are left out, since they may be greyed out
        // deliberately.
        if (!item.isEnabled()) return false;
        const QString text = isIcon ? QStringLiteral("icon ") + item.property("name").toString()
                                    : item.property("text").toString().trimmed();
        // Tiny or empty items are skipped but still searched, because their children may hold
        // text.
        if (!(isText || isIcon) || text.isEmpty() || drawn.width() < 2 || drawn.height() < 2) return true;
        QColor colour = item.property("color").value<QColor>();
        // The text's own pixels fall in this rectangle too, so it relies on the background
        // covering most of it.
        const QColor behind = mostCommonColour(picture, drawn.toAlignedRect());
        if (!behind.isValid()) return true;
        // Blends the item's colour over the background using its combined alpha, which is what the
        // eye sees.
        const double alpha = colour.alphaF() * shownOpacity(item);
        const QColor seen = QColor::fromRgbF(static_cast<float>(colour.redF() * alpha + behind.redF() * (1 - alpha)),
                                             static_cast<float>(colour.greenF() * alpha + behind.greenF() * (1 - alpha)),
                                             static_cast<float>(colour.blueF() * alpha + behind.blueF() * (1 - alpha)));
        // An icon is a shape of thicker strokes than a text's: on a dark
        // desktop, one darker than what is behind it is drawn for the light
        // one (black, say), however coloured icons on selections fare.
        const bool lost = isIcon ? darkDesktop && luminance(seen) < luminance(behind) : contrast(seen, behind) < 1.5;
        if (lost) unreadable.append(QStringLiteral("'%1' %2 on %3").arg(text.left(40), seen.name(), behind.name()));
        return true;
    });
    return unreadable;
}

QStringList fieldsLostInTheirBoxes(const QQuickWindow& window, const QImage& picture) {
    QStringList lost;
    forEachShown(*window.contentItem(), [&](const QQuickItem& item, const QRectF& drawn) {
        if (!item.isEnabled()) return false;
        if (!item.inherits("QQuickTextField") && !item.inherits("QQuickSpinBox")) return true;
        const QRect field = sceneRect(item).toAlignedRect();
        // Only fields drawn whole and at least 8 by 8 are judged. Returning false keeps the search
        // out of the field's inner items.
        if (drawn.toAlignedRect() != field || field.width() < 8 || field.height() < 8) return false;
        // The 2-pixel inset keeps the frame and antialiasing out of the fill sample.
        const QColor fill = mostCommonColour(picture, field.adjusted(2, 2, -2, -2));
        const QColor frame = mostCommonColour(picture, field, [&](int x, int y) {
            return x == field.left() || x == field.right() || y == field.top() || y == field.bottom();
        });
        const QRect around = field.adjusted(-3, -3, 3, 3);
        // Samples the ring from 2 to 3 pixels outside the field, beyond any antialiased edge.
        const QColor box = mostCommonColour(picture, around, [&](int x, int y) { return !field.adjusted(-1, -1, 1, 1).contains(x, y); });
        if (!fill.isValid() || !box.isValid()) return false;
        // A field is lost only when neither its fill nor its frame stands apart from its
        // surroundings.
        if (contrast(fill, box) < 1.2 && contrast(frame, box) < 1.2) {
            lost.append(QStringLiteral("%1 %2 framed %3 on %4").arg(nameOf(item), fill.name(), frame.name(), box.name()));
        }
        return false;
    });
    return lost;
}

QStringList shownTexts(const QObject& root) {
    QStringList texts;
    // Searches the object tree rather than the visual tree. isVisible also hides texts with a
    // hidden ancestor.
    for (const QQuickItem* item : root.findChildren<QQuickItem*>()) {
        const bool isText =
            item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
        if (isText && item->isVisible()) texts.append(item->property("text").toString());
    }
    return texts;
}

QStringList mainWindowColumns() {
    return {QStringLiteral("sidebarColumn"), QStringLiteral("contentColumn"), QStringLiteral("inspectorColumn")};
}

QStringList itemsPastTheirColumns(const QQuickWindow& window) {
    QStringList past;
    for (const QString& name : mainWindowColumns()) {
        const auto* column = window.findChild<QQuickItem*>(name);
        if (!column) {
            past.append(name + QStringLiteral(": not found"));
            continue;
        }
        const QRectF rect = sceneRect(*column);
        // Reports a column that pokes outside the window, again allowing half a pixel.
        if (rect.left() < -0.5 || rect.right() > window.width() + 0.5) {
            past.append(name + QStringLiteral(": ") + span(rect.left(), rect.right()) + QStringLiteral(" of window 0…") +
                        QString::number(window.width()));
        }
        for (const QString& item : itemsPastTheSides(*column)) past.append(name + QStringLiteral(": ") + item);
    }
    return past;
}

void dragColumnEdge(QQuickWindow& window, const QString& column, double dx) {
    const auto* item = window.findChild<QQuickItem*>(column);
    // A missing column leaves nothing to drag; itemsPastTheirColumns reports it as not found.
    if (!item) return;
    // The handle after the column, one point wide.
    const QRectF rect = sceneRect(*item);
    // Grabs the column's right edge at its middle. A right edge of 240.6 dragged by 60 goes from x
    // 240 to x 300.
    const QPoint from(qFloor(rect.right()), qRound(rect.center().y()));
    const QPoint to(qFloor(rect.right() + dx), from.y());
    // The pointer comes over the handle, then takes it.
    QTest::mouseMove(&window, from);
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    // In steps, as a hand moves it.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&window, from + (to - from) * step / 4);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
}

QStringList shootAtEverySize(QQuickWindow& window, const QString& name, bool shootMinimum,
                             const std::function<void(const QImage&)>& atDefaultSize) {
    const auto widthOf = [&](const QString& column) {
        const auto* item = window.findChild<QQuickItem*>(column);
        return item ? item->width() : 0.0;
    };
    // The side columns to these widths, by their edges.
    const auto sizeSides = [&](double sidebar, double inspector) {
        dragColumnEdge(window, QStringLiteral("sidebarColumn"), sidebar - widthOf(QStringLiteral("sidebarColumn")));
        layOut(window);
        // The handle after the content column sets the inspector's width, so moving it left by d
        // widens the inspector by d. The inspector's width is read only after the sidebar's drag
        // has been laid out.
        dragColumnEdge(window, QStringLiteral("contentColumn"), widthOf(QStringLiteral("inspectorColumn")) - inspector);
    };
    // On an X display the window takes its new size once the server says so.
    const auto resizeTo = [&](const QSize& to) {
        window.resize(to);
        // Throws after five seconds rather than checking a window that never took its new size.
        if (!QTest::qWaitFor([&] { return window.size() == to; }, 5000)) {
            throw std::runtime_error("the window was not resized");
        }
    };
    QStringList past;
    const auto check = [&](const QString& when, const QString& picture) {
        if (picture.isEmpty()) {
            // With no picture name only a layout is needed; screenshot settles the window before
            // it is measured.
            layOut(window);
        } else {
            screenshot(window, picture);
        }
        for (const QString& item : itemsPastTheirColumns(window)) past.append(when + QStringLiteral(": ") + item);
    };
    const QSize size = window.size();
    const double sidebar = widthOf(QStringLiteral("sidebarColumn"));
    const double inspector = widthOf(QStringLiteral("inspectorColumn"));

    // The default size is shot first, before any drag or resize changes the columns.
    const QImage picture = screenshot(window, name);
    if (atDefaultSize) atDefaultSize(picture);
    for (const QString& item : itemsPastTheirColumns(window)) past.append(QStringLiteral("default size: ") + item);
    // The columns' own limits stop the edges.
    sizeSides(1000, 1000);
    check(QStringLiteral("side columns widened"), QString());
    // Returns the sides to their starting widths, so the minimum size is tried from the same
    // layout as the default.
    sizeSides(sidebar, inspector);
    resizeTo(window.minimumSize());
    check(QStringLiteral("minimum size"), shootMinimum ? name + QStringLiteral("-minimum") : QString());
    sizeSides(0, 0);
    check(QStringLiteral("minimum size, side columns narrowed"), QString());

    // Puts back the widths and the size the window had on entry, so later tests start from the
    // same state.
    sizeSides(sidebar, inspector);
    resizeTo(size);
    layOut(window);
    return past;
}

}  // namespace valdrun::testing

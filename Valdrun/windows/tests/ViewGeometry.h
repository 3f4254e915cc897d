#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace valdrun::testing {

// Where a view draws its items, as the user sees them: checks on the items of
// a rendered window (lay it out first, with screenshot() for instance).

// The item's rectangle in its window's coordinates.
QRectF sceneRect(const QQuickItem& item);

// The form rows (LabeledRow) shown under `root`: each row's label text, then
// " ✗" and where its controls are when one of them is not drawn beside the
// label (its vertical centre outside the label's lines).
QStringList formRows(const QObject& root);

// The items shown under `column` (visible, with an area, not clipped away
// by an item between) that reach past its left or right edge by more than
// half a point, the outermost of each: "<objectName or type> x…x of column x…x".
QStringList itemsPastTheSides(const QQuickItem& column);

// The colour that most of `item` is drawn in on `picture` (a rendering of
// its window): a button's fill, say.
QColor fillColour(const QImage& picture, const QQuickItem& item);
// The same for a rectangle of the picture.
QColor fillColour(const QImage& picture, const QRect& rect);

// The texts shown in `window` that do not stand out from what is drawn
// behind them on `picture` (its rendering): a contrast below 1.5:1 between
// the text's colour, laid over the colour most of its box is drawn in, and
// that colour (near-white on light grey, black on near-black; the views'
// coloured texts on white stay above it). On a dark desktop, also the icons
// drawn darker than what is behind them. Disabled controls, faded on
// purpose, are left out. Each as "'<text>' <colour> on <colour>", an icon
// as "'icon <name>' …".
QStringList unreadableTextsAndIcons(const QQuickWindow& window, const QImage& picture);

// The text fields and steppers shown in `window` that a user cannot tell
// from the box around them on `picture`: neither their fill nor their
// frame stands out (a contrast below 1.2:1) from the colour just outside
// them. Each as "<objectName or type> <fill> framed <frame> on <colour>".
QStringList fieldsLostInTheirBoxes(const QQuickWindow& window, const QImage& picture);

// The texts shown under `root` (visible texts, text fields and text areas), in no order.
QStringList shownTexts(const QObject& root);

// The main window's three columns, by object name, left to right.
QStringList mainWindowColumns();

// What runs past the sides of a main window's columns, as
// itemsPastTheSides() says it, each after its column's name, and a column
// that runs past the window's sides.
QStringList itemsPastTheirColumns(const QQuickWindow& window);

// Drags the edge after `column` (the sidebar or the content column) by `dx`
// points, as a user does with the mouse.
void dragColumnEdge(QQuickWindow& window, const QString& column, double dx);

// Renders a main window as `name` at its size and checks that every pane
// lies within its column: there, with the side columns as wide as they go,
// at the window's minimum size (rendered as "<name>-minimum" when
// `shootMinimum`) and at that size with the side columns as narrow as they
// go. Then puts the window back as it was. Returns what runs past, after the
// size it was seen at.
// `atDefaultSize`, when given, is handed the picture at the default size as
// soon as it is taken, while the window is still as it shows.
QStringList shootAtEverySize(QQuickWindow& window, const QString& name, bool shootMinimum,
                             const std::function<void(const QImage&)>& atDefaultSize = {});

}  // namespace valdrun::testing

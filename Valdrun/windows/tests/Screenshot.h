#pragma once

#include <QImage>
#include <QPalette>
#include <QString>

class QQuickWindow;

namespace valdrun::testing {

// From now on the animations of the process advance only when settle() lets
// time jump, so that what is drawn does not depend on how fast the machine
// is. Call before the first window is made: on an OpenGL display, Qt's
// threaded render loop takes the animations with the first window, and they
// then run in real time (settle() calls it too, for programs that draw
// offscreen only).
void takeAnimationsInSteps();

// Lets `window` draw until two frames in a row are the same (bindings,
// loaders and images settled, animations ended) and returns the last;
// `name` says which window in an error.
QImage settle(QQuickWindow& window, const QString& name = QStringLiteral("window"));

// Lets `window` draw after animations have ended until a frame begun after
// the call is drawn: enough for its items' layout (every polish runs before
// a frame), cheaper than settle(), which compares renderings.
void layOut(QQuickWindow& window);

// Renders `window` as it is now (offscreen, after its pending frame) and
// writes it to "<screenshots folder>/<name>.png" ("<name>-dark.png" when
// the desktop's palette is dark). Throws when the picture is
// empty or one flat colour, which is how a broken view usually looks.
QImage screenshot(QQuickWindow& window, const QString& name);

// The folder the pictures go to: the build tree's "screenshots", or its
// subfolder $VALDRUN_SCREENSHOT_SUBFOLDER (a second pass of the tests).
QString screenshotFolder();

// A dark desktop palette, for the pictures of the windows in the dark.
QPalette darkPalette();

// Whether the application's palette is a dark one (its window colour darker
// than mid-grey), as a dark desktop gives it.
bool desktopIsDark();

// How many distinct colours `image` holds, counting at most `limit`.
int distinctColours(const QImage& image, int limit = 64);

}  // namespace valdrun::testing

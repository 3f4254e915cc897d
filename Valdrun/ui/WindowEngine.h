#pragma once

class QQmlEngine;
class QQuickWindow;

namespace valdrun {

// Readies a QML engine for the application's views: the Fusion style, drawn
// with the desktop's palette, light or dark, as the theme's colours are; the
// Valdrun.Ui module's import path; Return and Enter press a focused button.
// Call before the engine loads any view.
void prepareWindowEngine(QQmlEngine& engine);

// Has a window that such an engine has just made draw with the application's
// palette, as its controls and the theme do: Qt 6.4 gives a new window the
// style's own light palette, and hands it the application's only when that
// changes. Call before the window is shown.
void useTheApplicationsPalette(QQuickWindow& window);

}  // namespace valdrun

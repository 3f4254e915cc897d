#pragma once

class QQmlEngine;

namespace valdrun {

// Readies a QML engine for the application's views: the Fusion style, drawn
// with the desktop's palette, light or dark, as the theme's colours are; the
// Valdrun.Ui module's import path; Return and Enter press a focused button.
// Call before the engine loads any view.
void prepareWindowEngine(QQmlEngine& engine);

}  // namespace valdrun

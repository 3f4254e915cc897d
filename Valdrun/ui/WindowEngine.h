#pragma once

class QQmlEngine;

namespace valdrun {

// Readies a QML engine for the application's views: the Fusion style (it
// draws with the system palette, light or dark, on every desktop) and the
// Valdrun.Ui module's import path; Return and Enter press a focused button.
// Call before the engine loads any view.
void prepareWindowEngine(QQmlEngine& engine);

}  // namespace valdrun

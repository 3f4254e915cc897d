import QtQuick
import Valdrun.Ui

// The keys every window of the application answers, as a desktop's
// application menus would: Ctrl+N another main window, Ctrl+, the settings,
// Ctrl+W closes this window, Ctrl+Q quits.
Item {
    id: shortcuts

    required property AppScenes app
    required property Window window

    Shortcut {
        sequence: "Ctrl+N"
        onActivated: shortcuts.app.openMainWindow()
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: shortcuts.app.openSettings()
    }
    Shortcut {
        sequence: "Ctrl+W"
        onActivated: shortcuts.window.close()
    }
    // Quitting answers in every window and also past an open alert, which
    // takes its window's other keys. Every window has this one: with more
    // than one open, Qt calls the key ambiguous, which quits just the same.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: shortcuts.app.quit()
        onActivatedAmbiguously: shortcuts.app.quit()
    }
}

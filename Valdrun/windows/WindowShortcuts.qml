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
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: shortcuts.app.quit()
    }
}

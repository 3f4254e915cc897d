#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class QSettings;
class QUrl;

namespace valdrun {

class Clock;
class DisplayClock;
class MainWindowScene;
class SettingsScene;
class ValdrunModel;
namespace map {
class TileLoader;
}

// The application's windows over its one model: any number of main windows
// (one at launch, another with Ctrl+N) and one settings window, made the
// first time it is opened and raised when opened again (Ctrl+,). Closing the
// last main window asks the application to quit, as Ctrl+Q does.
//
// Owns the QML engine (with the Fusion style and the icon provider), the
// display clock that every window's presenters share and the maps' tiles.
class AppScenes final : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Valdrun/windows/MainWindowScene.h")
    Q_MOC_INCLUDE("Valdrun/map/TileLoader.h")
    QML_ELEMENT
    QML_UNCREATABLE("The application's windows are made in main().")
    // The map tiles of every window, from the tile settings in `defaults`.
    Q_PROPERTY(valdrun::map::TileLoader* tiles READ tiles CONSTANT)

public:
    AppScenes(ValdrunModel& model, QSettings& defaults, Clock& clock, QObject* parent = nullptr);
    ~AppScenes() override;

    QQmlEngine& engine() const { return *engine_; }
    DisplayClock& clock() const { return *displayClock_; }
    map::TileLoader* tiles() const { return tiles_; }

    // Opens and shows a new main window.
    Q_INVOKABLE valdrun::MainWindowScene* openMainWindow();
    // Brings a main window to the front, as launching the application again
    // does: the newest one, restored when minimised, or a new one when none
    // is open.
    void showMainWindow();
    // Shows the settings window, making it the first time.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit() { emit quitRequested(); }

    const std::vector<MainWindowScene*>& mainWindows() const { return mainWindows_; }
    // None until the settings window has been opened.
    SettingsScene* settings() const { return settings_; }

signals:
    void quitRequested();

private:
    std::unique_ptr<QQuickWindow> create(QQmlComponent& component, QObject* scene);
    void mainWindowClosed(MainWindowScene* scene);

    ValdrunModel& model_;
    QSettings& defaults_;
    Clock& clock_;
    std::unique_ptr<QQmlEngine> engine_;
    DisplayClock* displayClock_;
    map::TileLoader* tiles_;
    std::unique_ptr<QQmlComponent> mainWindowComponent_;
    std::unique_ptr<QQmlComponent> settingsWindowComponent_;
    std::vector<MainWindowScene*> mainWindows_;
    SettingsScene* settings_ = nullptr;
};

}  // namespace valdrun

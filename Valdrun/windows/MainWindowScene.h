#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickWindow;
class QSettings;

namespace valdrun {

class AppScenes;
class ContentViewState;
class DisplayClock;
class ErrorAlertsPresenter;
class MainToolbarPresenter;
class ValdrunModel;

// One main window and what it shows: its state, the presenters of its frame
// and panes, and the window itself (MainWindow.qml, which reads them as
// `scene.…`). Every main window shows the one model and its two monitors.
//
// A pane adds its presenter here: a member made in the constructor with the
// model, `state()` and `clock()`, and a CONSTANT property for its QML view.
class MainWindowScene final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Main windows are opened by the application.")
    Q_PROPERTY(valdrun::AppScenes* app READ app CONSTANT)
    Q_PROPERTY(valdrun::DisplayClock* clock READ clockObject CONSTANT)
    Q_PROPERTY(valdrun::ContentViewState* state READ stateObject CONSTANT)
    Q_PROPERTY(valdrun::MainToolbarPresenter* toolbar READ toolbar CONSTANT)
    Q_PROPERTY(valdrun::ErrorAlertsPresenter* alerts READ alerts CONSTANT)

public:
    MainWindowScene(AppScenes& app, ValdrunModel& model, QSettings& defaults, DisplayClock& clock,
                    QObject* parent = nullptr);
    ~MainWindowScene() override;

    AppScenes* app() const { return &app_; }
    ValdrunModel& model() const { return model_; }
    DisplayClock& clock() const { return clock_; }
    ContentViewState& state() const { return *state_; }
    MainToolbarPresenter* toolbar() const { return toolbar_; }
    ErrorAlertsPresenter* alerts() const { return alerts_; }

    // The window, once the application has opened it.
    QQuickWindow* window() const { return window_.get(); }
    void setWindow(std::unique_ptr<QQuickWindow> window);

private:
    DisplayClock* clockObject() const { return &clock_; }
    ContentViewState* stateObject() const { return state_; }

    AppScenes& app_;
    ValdrunModel& model_;
    DisplayClock& clock_;
    // Children of this object; the window goes first, before what it shows.
    ContentViewState* state_;
    MainToolbarPresenter* toolbar_;
    ErrorAlertsPresenter* alerts_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace valdrun

#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickWindow;
class QSettings;

namespace valdrun {

class AlertDeliveryPresenter;
class AppScenes;
class Clock;
class RadioSettingsPresenter;
class SettingsPresenter;
class ValdrunModel;

// The settings window and what it shows (SettingsWindow.qml reads them as
// `scene.…`): the tabs, the General tab's alert delivery and the Base tab.
// Made the first time the window is opened and kept while the application
// runs, so it opens again as it was left.
class SettingsScene final : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Valdrun/windows/AppScenes.h")
    Q_MOC_INCLUDE("Valdrun/windows/SettingsPresenter.h")
    Q_MOC_INCLUDE("Valdrun/windows/AlertDeliveryPresenter.h")
    Q_MOC_INCLUDE("Valdrun/windows/RadioSettingsPresenter.h")
    QML_ELEMENT
    QML_UNCREATABLE("The settings window is opened by the application.")
    Q_PROPERTY(valdrun::AppScenes* app READ app CONSTANT)
    Q_PROPERTY(valdrun::SettingsPresenter* settings READ settings CONSTANT)
    Q_PROPERTY(valdrun::AlertDeliveryPresenter* alertDelivery READ alertDelivery CONSTANT)
    Q_PROPERTY(valdrun::RadioSettingsPresenter* radioSettings READ radioSettings CONSTANT)

public:
    SettingsScene(AppScenes& app, ValdrunModel& model, const QSettings& defaults, Clock& clock,
                  QObject* parent = nullptr);
    ~SettingsScene() override;

    AppScenes* app() const { return &app_; }
    SettingsPresenter* settings() const { return settings_; }
    AlertDeliveryPresenter* alertDelivery() const { return alertDelivery_; }
    RadioSettingsPresenter* radioSettings() const { return radioSettings_; }

    QQuickWindow* window() const { return window_.get(); }
    void setWindow(std::unique_ptr<QQuickWindow> window);

private:
    AppScenes& app_;
    SettingsPresenter* settings_;
    AlertDeliveryPresenter* alertDelivery_;
    RadioSettingsPresenter* radioSettings_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace valdrun

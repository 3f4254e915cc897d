/*
 * Builds the three presenters the settings window reads. Each is a child of the scene, so Qt
 * deletes them along with it. The window is kept after it is handed over.
 */
#include "Valdrun/windows/SettingsScene.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/windows/AlertDeliveryPresenter.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/RadioSettingsPresenter.h"
#include "Valdrun/windows/SettingsPresenter.h"

#include <QQuickWindow>

namespace valdrun {

SettingsScene::SettingsScene(AppScenes& app, ValdrunModel& model, const QSettings& defaults, Clock& clock,
                             QObject* parent)
    : QObject(parent),
      app_(app),
      settings_(new SettingsPresenter(model, defaults, this)),
      alertDelivery_(new AlertDeliveryPresenter(model.bluetoothTrackers(), this)),
      radioSettings_(new RadioSettingsPresenter(model, clock, this)) {}

SettingsScene::~SettingsScene() = default;

// Assigning a new window destroys any window held before it.
void SettingsScene::setWindow(std::unique_ptr<QQuickWindow> window) { window_ = std::move(window); }

}  // namespace valdrun

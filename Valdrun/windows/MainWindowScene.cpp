#include "Valdrun/windows/MainWindowScene.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/ContentViewState.h"
#include "Valdrun/windows/ErrorAlertsPresenter.h"
#include "Valdrun/windows/MainToolbarPresenter.h"

#include <QQuickWindow>

namespace valdrun {

MainWindowScene::MainWindowScene(AppScenes& app, ValdrunModel& model, QSettings& defaults, DisplayClock& clock,
                                 QObject* parent)
    : QObject(parent),
      app_(app),
      model_(model),
      clock_(clock),
      state_(new ContentViewState(model, model.bluetoothTrackers(), model.localNetwork(), defaults, this)),
      toolbar_(new MainToolbarPresenter(*state_, this)),
      alerts_(new ErrorAlertsPresenter(model, model.bluetoothTrackers(), model.localNetwork(), this)) {}

MainWindowScene::~MainWindowScene() = default;

void MainWindowScene::setWindow(std::unique_ptr<QQuickWindow> window) { window_ = std::move(window); }

}  // namespace valdrun

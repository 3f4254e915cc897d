/*
 * Chooses which one of three error alerts the main window shows, and passes the user's dismissals
 * back to the sources. Every source's errorMessageChanged runs update. update keeps the alert on
 * screen while its source still has text; otherwise it picks the first source with text, in model,
 * Bluetooth, local-network order. changed is emitted after every update, so QML rereads every
 * property together.
 */
#include "Valdrun/windows/ErrorAlertsPresenter.h"

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"

namespace valdrun {

ErrorAlertsPresenter::ErrorAlertsPresenter(ValdrunModel& model, BluetoothTrackerManager& bluetoothTrackers,
                         LocalNetworkBrowser& localNetwork, QObject* parent)
    : QObject(parent), model_(model), bluetoothTrackers_(bluetoothTrackers), localNetwork_(localNetwork) {
    connect(&model_, &ValdrunModel::errorMessageChanged, this, &ErrorAlertsPresenter::update);
    connect(&bluetoothTrackers_, &BluetoothTrackerManager::errorMessageChanged, this, &ErrorAlertsPresenter::update);
    connect(&localNetwork_, &LocalNetworkBrowser::errorMessageChanged, this, &ErrorAlertsPresenter::update);
    update();
}

// A missing message reads as an empty string, so QML always gets a string.
QString ErrorAlertsPresenter::modelMessage() const { return model_.errorMessage().value_or(QString()); }
QString ErrorAlertsPresenter::bluetoothMessage() const { return bluetoothTrackers_.errorMessage().value_or(QString()); }
QString ErrorAlertsPresenter::localNetworkMessage() const { return localNetwork_.errorMessage(); }

// The model and Bluetooth texts count as present whenever they are set, even if empty. The
// local-network text counts only when it is not empty.
bool ErrorAlertsPresenter::hasText(Source source) const {
    switch (source) {
    case Source::model: return model_.errorMessage().has_value();
    case Source::bluetooth: return bluetoothTrackers_.errorMessage().has_value();
    case Source::localNetwork: return !localNetwork_.errorMessage().isEmpty();
    }
    return false;
}

void ErrorAlertsPresenter::dismiss(Source source) {
    switch (source) {
    case Source::model: model_.dismissErrorMessage(); break;
    case Source::bluetooth: bluetoothTrackers_.dismissErrorMessage(); break;
    case Source::localNetwork: localNetwork_.dismissErrorMessage(); break;
    }
    // Picks again at once, so another source's alert takes over when the dismissed one has no text
    // left.
    update();
}

void ErrorAlertsPresenter::update() {
    // Example: while the Bluetooth alert shows, a new model error leaves Bluetooth on screen. The
    // model alert appears only once the Bluetooth text is cleared, because the scan below starts
    // from model.
    if (!shown_ || !hasText(*shown_)) {
        shown_.reset();
        for (const Source source : {Source::model, Source::bluetooth, Source::localNetwork}) {
            if (hasText(source)) {
                shown_ = source;
                break;
            }
        }
    }
    emit changed();
}

}  // namespace valdrun

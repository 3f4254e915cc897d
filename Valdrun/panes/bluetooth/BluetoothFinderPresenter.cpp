/*
 * Feeds the finder view for the selected device. `current` combines the live device's smoothed
 * signal, trend and band, the last-seen time of the device the monitor is finding, and the clock's
 * present time into one `core::BluetoothFinderReadout`. Most property getters build that readout
 * anew and return one field of it. Changes arrive through `changed`, fired by the display clock
 * and by selection changes. The sound switch and stopping are passed straight to the monitor.
 */
#include "Valdrun/panes/bluetooth/BluetoothFinderPresenter.h"

#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/bluetooth/BluetoothSelection.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/BluetoothFinderReadout.h"

namespace valdrun {

BluetoothFinderPresenter::BluetoothFinderPresenter(BluetoothTrackerManager& monitor, ContentViewState& state,
                                                   DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock) {
    connect(&clock_, &DisplayClock::advanced, this, &BluetoothFinderPresenter::changed);
    connect(&state_, &ContentViewState::selectedBluetoothIDChanged, this, &BluetoothFinderPresenter::changed);
}

core::BluetoothFinderReadout BluetoothFinderPresenter::current() const {
    const auto device = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // Loss is judged by the monitor's own entry for the device being found.
    const auto found = monitor_.trackedDevice();
    // A device that is not heard yields a default-constructed signal. The readout is then computed
    // from that default together with the found entry's last-seen time, or from no time at all.
    return core::bluetoothFinderReadout(
        device ? core::BluetoothFinderSignal{device->smoothedRSSI, device->trend, device->band}
               : core::BluetoothFinderSignal{},
        found ? std::optional(found->lastSeen) : std::nullopt, clock_.now());
}

QString BluetoothFinderPresenter::name() const {
    const auto device = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return device ? shownName(device->name) : QString();
}

// Each of these getters recomputes the whole readout against `clock_.now()` at the moment it is
// read.
bool BluetoothFinderPresenter::signalLost() const { return current().signalLost; }
QString BluetoothFinderPresenter::symbol() const { return qText(current().symbol); }
// The readout text is a `std::string` and goes through `fromStdString`, while the other texts are
// views that go through `qText`.
QString BluetoothFinderPresenter::readout() const { return QString::fromStdString(current().readout); }
bool BluetoothFinderPresenter::showsUnit() const { return current().showsUnit; }
double BluetoothFinderPresenter::meter() const { return current().meter; }
QString BluetoothFinderPresenter::trendSymbol() const { return qText(current().trendSymbol); }
QString BluetoothFinderPresenter::trendText() const { return qText(current().trendText); }
QString BluetoothFinderPresenter::tint() const { return qText(current().tint); }

QString BluetoothFinderPresenter::lastSeenText() const {
    const auto device = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // This uses the live device's own last-seen time, relative to now, and is empty when the
    // device is not heard.
    return device ? clock_.relativeText(device->lastSeen) : QString();
}

// The sound setting lives in the monitor, so it is the same for every window.
bool BluetoothFinderPresenter::soundEnabled() const { return monitor_.finderSoundEnabled(); }

void BluetoothFinderPresenter::setSoundEnabled(bool enabled) { monitor_.setFinderSoundEnabled(enabled); }

QString BluetoothFinderPresenter::disclaimer() {
    return QStringLiteral(
        "Bluetooth signal indicates proximity, not an exact distance. Walls, people and nearby objects can change the "
        "reading.");
}

void BluetoothFinderPresenter::stopFinding() { monitor_.stopFinding(); }

}  // namespace valdrun

/*
 * Keeps the finder's state (tracked ID, finding flag, sound switch), and each setter emits its
 * change signal even when the value is unchanged. start takes a new timer from the injected clock
 * that emits ticked while finding; stop clears the state and drops the timer. playSoundIfDue asks
 * the pacer, given the clock's current uptime, whether the sound is due.
 */
#include "Valdrun/bluetooth/BluetoothFinder.h"

namespace valdrun {

using namespace std::chrono_literals;

namespace {

constexpr auto tickInterval = 250ms;

}  // namespace

BluetoothFinder::BluetoothFinder(Clock& clock, std::unique_ptr<SoundPlayer> sound, QObject* parent)
    : QObject(parent), clock_(clock), sound_(std::move(sound)) {}

BluetoothFinder::~BluetoothFinder() = default;

void BluetoothFinder::setSoundEnabled(bool enabled) {
    soundEnabled_ = enabled;
    emit soundEnabledChanged();
}

void BluetoothFinder::start(const jsonwire::Uuid& id) {
    trackedID_ = id;
    emit trackedIDChanged();
    isFinding_ = true;
    emit isFindingChanged();

    // The old timer is stopped before it is replaced, so switching devices restarts the tick from
    // zero.
    if (tick_) tick_->stop();
    tick_ = clock_.makeTimer();
    tick_->onTimeout = [this] {
        if (isFinding_) emit ticked();
    };
    tick_->start(tickInterval, true);
}

void BluetoothFinder::stop() {
    isFinding_ = false;
    emit isFindingChanged();
    trackedID_.reset();
    emit trackedIDChanged();
    if (tick_) tick_->stop();
    tick_.reset();
}

void BluetoothFinder::playSoundIfDue(core::BluetoothProximityBand band, Uptime lastHeard) {
    if (soundEnabled_ && pacer_.soundDue(band, lastHeard, clock_.uptime())) sound_->play();
}

}  // namespace valdrun

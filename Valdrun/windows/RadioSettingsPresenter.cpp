/*
 * Edits the base radio's LoRa settings through a working copy that the settings page binds to.
 * Showing the page refreshes the ports, asks the radio for its settings, seeds the copy from the
 * model and starts a port refresh every two seconds; hiding the page stops the refresh. Each
 * setter checks its range, then calls edit, which copies the settings, changes one field and
 * emits. hasChanges and changeSummary compare the copy with the model's settings. Applying is two
 * steps: requestApply opens a confirmation, and confirmApply sends the copy to the model.
 */
#include "Valdrun/windows/RadioSettingsPresenter.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/radio/MeshRadio.h"

#include "core/RadioSettingsEditing.h"
#include "core/RawValueEnum.h"

#include <algorithm>
#include <chrono>

namespace valdrun {

namespace radioediting = core::radioediting;

namespace {

// Ports are polled rather than announced, so while the page is shown the model rescans at this
// interval.
constexpr auto portRefreshInterval = std::chrono::seconds(2);

// The stepper ranges of the editor.
constexpr int minimumHops = 1, maximumHops = 7;
// Setters ignore values outside these ranges instead of clamping them: setHopLimit(9) leaves the
// copy unchanged.
constexpr int minimumSlot = 0, maximumSlot = 255;
constexpr int minimumPower = 0, maximumPower = 30;

}  // namespace

RadioSettingsPresenter::RadioSettingsPresenter(ValdrunModel& model, Clock& clock, QObject* parent)
    : QObject(parent), model_(model), portRefresh_(clock.makeTimer()) {
    // The callback only starts a refresh; the new ports arrive through availablePortsChanged,
    // which is forwarded to connectionChanged.
    portRefresh_->onTimeout = [this] { model_.refreshPorts(); };
    // All four model signals that affect the connection texts emit the one connectionChanged
    // signal.
    for (auto signal : {&ValdrunModel::connectedPortChanged, &ValdrunModel::availablePortsChanged,
                        &ValdrunModel::radioSettingsStateChanged, &ValdrunModel::connectionStateChanged}) {
        connect(&model_, signal, this, &RadioSettingsPresenter::connectionChanged);
    }
    connect(&model_, &ValdrunModel::loraConfigChanged, this, &RadioSettingsPresenter::loraConfigChanged);
}

RadioSettingsPresenter::~RadioSettingsPresenter() = default;

void RadioSettingsPresenter::setShown(bool shown) {
    // Repeating the same value does nothing, so the page can report its visibility often without
    // restarting the polling.
    if (shown == shown_) return;
    shown_ = shown;
    if (shown_) {
        model_.refreshPorts();
        model_.requestRadioSettings();
        // When the model has no settings yet, the earlier copy stays until loraConfigChanged
        // brings new ones.
        if (const auto& settings = model_.loraConfig()) setWorkingCopy(settings);
        // Polling starts after the immediate refresh above, so the first result does not wait a
        // full interval.
        portRefresh_->start(portRefreshInterval, true);
    } else {
        portRefresh_->stop();
    }
    emit shownChanged();
}

// While shown, settings that arrive replace the working copy, edits included.
void RadioSettingsPresenter::loraConfigChanged() {
    // While the page is hidden the copy is left alone; setShown seeds it again on the next show.
    if (shown_ && model_.loraConfig()) setWorkingCopy(model_.loraConfig());
    // The comparison with the radio's settings changes either way.
    emit workingCopyChanged();
}

QString RadioSettingsPresenter::bridgeStatus() const { return MeshRadio::bridgeStatus(); }

bool RadioSettingsPresenter::isConnected() const { return model_.connectedPort().has_value(); }

QString RadioSettingsPresenter::connectionText() const {
    // The port name when connected, otherwise "Not connected".
    return model_.connectedPort().value_or(QStringLiteral("Not connected"));
}

QString RadioSettingsPresenter::statusText() const { return model_.radioSettingsState(); }

QString RadioSettingsPresenter::portCountText() const {
    // The list's int size is never negative, so the cast to size_t cannot wrap.
    return QString::fromStdString(radioediting::usbDeviceCountText(static_cast<std::size_t>(model_.availablePorts().size())));
}

QString RadioSettingsPresenter::portCountSymbol() const {
    // The symbol name depends only on whether any port is available.
    return model_.availablePorts().isEmpty() ? QStringLiteral("cable.connector.slash")
                                             : QStringLiteral("cable.connector");
}

QString RadioSettingsPresenter::caption() const {
    return isConnected() ? QStringLiteral("Radio settings below belong to the active base station. Disconnecting "
                                          "returns it to the available list.")
                         : QStringLiteral("Available USB devices are shown under Meshtastic in the main window. "
                                          "Activate one there to use it as the base station.");
}

void RadioSettingsPresenter::scanAgain() { model_.refreshPorts(); }
void RadioSettingsPresenter::readFromRadio() { model_.requestRadioSettings(); }
void RadioSettingsPresenter::disconnect() { model_.disconnect(); }

void RadioSettingsPresenter::setWorkingCopy(std::optional<core::RadioSettings> settings) {
    workingCopy_ = std::move(settings);
    emit workingCopyChanged();
}

// Replaces the working copy with a copy in which `change` edited one field.
template <class F>
void RadioSettingsPresenter::edit(F change) {
    // Without a working copy, every setter does nothing.
    if (!workingCopy_) return;
    // Changing a copy and passing it to setWorkingCopy means each edit emits workingCopyChanged
    // exactly once.
    core::RadioSettings edited = *workingCopy_;
    change(edited);
    setWorkingCopy(edited);
}

QStringList RadioSettingsPresenter::regionLabels() { return {qText(radioediting::eu868Label)}; }

int RadioSettingsPresenter::regionIndex() const {
    // Only EU868 is offered, at index 0. Any other region, or no copy at all, gives -1, which
    // leaves the picker with no selection.
    return workingCopy_ && workingCopy_->region == core::Region::eu868 ? 0 : -1;
}

void RadioSettingsPresenter::setRegionIndex(int index) {
    // Any other index is ignored.
    if (index == 0) edit([](core::RadioSettings& s) { s.region = core::Region::eu868; });
}

QStringList RadioSettingsPresenter::presetLabels() {
    QStringList labels;
    for (const auto preset : core::allCases<core::ModemPreset>()) labels.append(qText(radioediting::presetLabel(preset)));
    return labels;
}

// The index is the preset's position in allCases, the same order presetLabels uses, so label i
// stands for preset i. Returns -1 when there is no copy or the preset is not in the list.
int RadioSettingsPresenter::presetIndex() const {
    if (!workingCopy_) return -1;
    const auto presets = core::allCases<core::ModemPreset>();
    const auto found = std::find(presets.begin(), presets.end(), workingCopy_->modemPreset);
    return found == presets.end() ? -1 : static_cast<int>(found - presets.begin());
}

void RadioSettingsPresenter::setPresetIndex(int index) {
    const auto presets = core::allCases<core::ModemPreset>();
    // Out-of-range indices return here, before the size_t subscript.
    if (index < 0 || index >= static_cast<int>(presets.size())) return;
    edit([&](core::RadioSettings& s) { s.modemPreset = presets[static_cast<std::size_t>(index)]; });
}

// 0 without a copy, which is below the editor's hop range of 1 to 7.
int RadioSettingsPresenter::hopLimit() const { return workingCopy_ ? static_cast<int>(workingCopy_->hopLimit) : 0; }

void RadioSettingsPresenter::setHopLimit(int hops) {
    if (hops < minimumHops || hops > maximumHops) return;
    edit([&](core::RadioSettings& s) { s.hopLimit = static_cast<std::uint32_t>(hops); });
}

QString RadioSettingsPresenter::hopLimitLabel() const {
    return workingCopy_ ? QString::fromStdString(radioediting::hopLimitLabel(workingCopy_->hopLimit)) : QString();
}

int RadioSettingsPresenter::channelNum() const {
    // channelNum is unsigned 32-bit, so it is capped at 0x7fffffff to keep the int non-negative:
    // 0x80000000 reads as 2147483647.
    return workingCopy_ ? static_cast<int>(std::min<std::uint32_t>(workingCopy_->channelNum, 0x7fffffff)) : 0;
}

void RadioSettingsPresenter::setChannelNum(int slot) {
    if (slot < minimumSlot || slot > maximumSlot) return;
    edit([&](core::RadioSettings& s) { s.channelNum = static_cast<std::uint32_t>(slot); });
}

QString RadioSettingsPresenter::frequencySlotLabel() const {
    return workingCopy_ ? QString::fromStdString(radioediting::frequencySlotLabel(workingCopy_->channelNum)) : QString();
}

// False without a copy; the same holds for rxBoostedGain.
bool RadioSettingsPresenter::txEnabled() const { return workingCopy_ && workingCopy_->txEnabled; }

void RadioSettingsPresenter::setTxEnabled(bool enabled) {
    edit([&](core::RadioSettings& s) { s.txEnabled = enabled; });
}

bool RadioSettingsPresenter::rxBoostedGain() const { return workingCopy_ && workingCopy_->rxBoostedGain; }

void RadioSettingsPresenter::setRxBoostedGain(bool enabled) {
    edit([&](core::RadioSettings& s) { s.rxBoostedGain = enabled; });
}

int RadioSettingsPresenter::txPower() const { return workingCopy_ ? workingCopy_->txPower : 0; }

void RadioSettingsPresenter::setTxPower(int dBm) {
    if (dBm < minimumPower || dBm > maximumPower) return;
    edit([&](core::RadioSettings& s) { s.txPower = dBm; });
}

QString RadioSettingsPresenter::transmitPowerLabel() const {
    return workingCopy_ ? QString::fromStdString(radioediting::transmitPowerLabel(workingCopy_->txPower)) : QString();
}

// Both sides are optional; the comparison reruns whenever the copy or the model's settings change.
bool RadioSettingsPresenter::hasChanges() const { return radioediting::hasChanges(workingCopy_, model_.loraConfig()); }

QString RadioSettingsPresenter::changeSummary() const {
    return QString::fromStdString(radioediting::changeSummary(model_.loraConfig(), workingCopy_));
}

void RadioSettingsPresenter::applyRecommended() {
    // Replaces the whole copy in one step, so only one change signal is emitted.
    if (workingCopy_) setWorkingCopy(radioediting::recommended(*workingCopy_));
}

void RadioSettingsPresenter::setShowingConfirmation(bool showing) {
    if (showing == showingConfirmation_) return;
    showingConfirmation_ = showing;
    emit showingConfirmationChanged();
}

void RadioSettingsPresenter::requestApply() {
    // The confirmation opens only when there is something to apply; otherwise the call does
    // nothing.
    if (hasChanges()) setShowingConfirmation(true);
}

void RadioSettingsPresenter::confirmApply() {
    setShowingConfirmation(false);
    // The dialog closes first, then the copy is sent. The copy is not reset, so hasChanges turns
    // false only once the model's settings match it.
    if (workingCopy_) model_.applyRadioSettings(*workingCopy_);
}

// Only closes the dialog; the edits stay in the working copy.
void RadioSettingsPresenter::cancelApply() { setShowingConfirmation(false); }

}  // namespace valdrun

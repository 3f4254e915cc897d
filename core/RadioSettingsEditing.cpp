/*
 * Supplies the settings editor's texts and decisions: preset labels, a recommended configuration,
 * whether the working copy differs from the radio, a summary of changes before writing, and the
 * labels of single controls. changeSummary compares the last settings read with the working copy
 * field by field and joins one line per difference. Only equality ties hasChanges to the summary,
 * so the two can disagree on fields the summary does not cover.
 */
#include "core/RadioSettingsEditing.h"

#include <vector>

namespace valdrun::core::radioediting {

namespace {

// EU868 gets a fixed spelling; every other region shows the text rawValue gives.
std::string regionText(Region region) {
    return region == Region::eu868 ? "EU868" : std::string(rawValue(region));
}

// For example, change("3", "5") gives "3 → 5".
std::string change(const std::string& old, const std::string& updated) { return old + " → " + updated; }

}  // namespace

std::string_view presetLabel(ModemPreset preset) {
    switch (preset) {
    case ModemPreset::longFast: return "Long Range – Fast";
    case ModemPreset::longModerate: return "Long Range – Moderate";
    case ModemPreset::mediumSlow: return "Medium Range – Slow";
    case ModemPreset::mediumFast: return "Medium Range – Fast";
    case ModemPreset::shortSlow: return "Short Range – Slow";
    case ModemPreset::shortFast: return "Short Range – Fast";
    }
    // Reached only for a value outside the enumerators, which then gets an empty label.
    return {};
}

// Takes the copy by value and overwrites all ten fields, so the result does not depend on the
// argument. channelNum 0 lets the radio choose the slot, and txPower 0 is the regional default.
RadioSettings recommended(RadioSettings workingCopy) {
    workingCopy.usePreset = true;
    workingCopy.region = Region::eu868;
    workingCopy.modemPreset = ModemPreset::longFast;
    workingCopy.hopLimit = 3;
    workingCopy.channelNum = 0;
    workingCopy.txEnabled = true;
    workingCopy.txPower = 0;
    workingCopy.rxBoostedGain = true;
    workingCopy.overrideDutyCycle = false;
    workingCopy.overrideFrequency = 0;
    return workingCopy;
}

// With no working copy there is nothing to write; a working copy with no settings read yet counts
// as a change.
bool hasChanges(const std::optional<RadioSettings>& workingCopy, const std::optional<RadioSettings>& radio) {
    if (!workingCopy) return false;
    if (!radio) return true;
    return *workingCopy != *radio;
}

std::string changeSummary(const std::optional<RadioSettings>& radio, const std::optional<RadioSettings>& workingCopy) {
    // Without both sides there is nothing to compare, so a general sentence is returned instead.
    if (!radio || !workingCopy) return "The connected radio configuration will be updated.";
    const RadioSettings& old = *radio;
    const RadioSettings& updated = *workingCopy;
    std::vector<std::string> lines;
    if (old.region != updated.region) lines.push_back("Region: " + change(regionText(old.region), regionText(updated.region)));
    if (old.modemPreset != updated.modemPreset) {
        lines.push_back("Preset: " + change(std::string(presetLabel(old.modemPreset)),
                                            std::string(presetLabel(updated.modemPreset))));
    }
    if (old.hopLimit != updated.hopLimit) {
        lines.push_back("Hops: " + change(std::to_string(old.hopLimit), std::to_string(updated.hopLimit)));
    }
    if (old.channelNum != updated.channelNum) {
        lines.push_back("Frequency slot: " + change(std::to_string(old.channelNum), std::to_string(updated.channelNum)));
    }
    if (old.txEnabled != updated.txEnabled) {
        // Boolean fields report only their new state, not old → new.
        lines.push_back(updated.txEnabled ? "Transmit: enabled" : "Transmit: disabled");
    }
    if (old.txPower != updated.txPower) {
        lines.push_back("Power: " + change(std::to_string(old.txPower), std::to_string(updated.txPower)) +
                        " dBm (0 is regional default)");
    }
    if (old.rxBoostedGain != updated.rxBoostedGain) {
        lines.push_back(updated.rxBoostedGain ? "RX boosted gain: on" : "RX boosted gain: off");
    }
    // Seven fields are summarised. usePreset, overrideDutyCycle and overrideFrequency have no
    // line, so a difference only in those also gives this text.
    if (lines.empty()) return "No settings will change.";
    std::string summary;
    // Joins the lines with newlines, with none before the first line or after the last.
    for (const auto& line : lines) summary += (summary.empty() ? "" : "\n") + line;
    return summary;
}

std::string hopLimitLabel(std::uint32_t hopLimit) { return "Maximum hops: " + std::to_string(hopLimit); }

std::string frequencySlotLabel(std::uint32_t channelNum) {
    // For example, 0 gives "Frequency slot: Automatic" and 20 gives "Frequency slot: 20".
    return channelNum == 0 ? "Frequency slot: Automatic" : "Frequency slot: " + std::to_string(channelNum);
}

std::string transmitPowerLabel(std::int32_t txPower) {
    // 0 gives "Regional default" and 17 gives "17 dBm"; a negative value prints with its sign.
    return txPower == 0 ? "Regional default" : std::to_string(txPower) + " dBm";
}

std::string usbDeviceCountText(std::size_t count) {
    if (count == 0) return "No USB devices found";
    // For example, 1 gives "1 USB device available" and 3 gives "3 USB devices available".
    return std::to_string(count) + (count == 1 ? " USB device available" : " USB devices available");
}

}  // namespace valdrun::core::radioediting

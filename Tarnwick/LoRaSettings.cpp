#include "Tarnwick/LoRaSettings.h"

#include <cmath>

namespace tarnwick {

namespace {

using LoRa = meshtastic::Config::LoRaConfig;

ModemPreset presetFromRadio(int preset) {
    switch (preset) {
        case LoRa::MEDIUM_SLOW: return ModemPreset::mediumSlow;
        case LoRa::MEDIUM_FAST: return ModemPreset::mediumFast;
        case LoRa::SHORT_SLOW: return ModemPreset::shortSlow;
        case LoRa::SHORT_FAST: return ModemPreset::shortFast;
        case LoRa::LONG_MODERATE: return ModemPreset::longModerate;
        // LONG_FAST itself, the slow long-range presets, the turbo, lite, narrow and
        // tiny presets and any number the schema does not know.
        default: return ModemPreset::longFast;
    }
}

LoRa::ModemPreset presetToRadio(ModemPreset preset) {
    switch (preset) {
        case ModemPreset::longFast: return LoRa::LONG_FAST;
        case ModemPreset::longModerate: return LoRa::LONG_MODERATE;
        case ModemPreset::mediumSlow: return LoRa::MEDIUM_SLOW;
        case ModemPreset::mediumFast: return LoRa::MEDIUM_FAST;
        case ModemPreset::shortSlow: return LoRa::SHORT_SLOW;
        case ModemPreset::shortFast: return LoRa::SHORT_FAST;
    }
    return LoRa::LONG_FAST;
}

LoRa::RegionCode regionToRadio(Region region) {
    return region == Region::eu868 ? LoRa::EU_868 : LoRa::UNSET;
}

}  // namespace

RadioSettings radioSettingsFromLoRa(const LoRa& lora) {
    RadioSettings settings;
    settings.usePreset = lora.use_preset();
    settings.region = lora.region() == LoRa::EU_868 ? Region::eu868 : Region::unset;
    settings.modemPreset = presetFromRadio(lora.modem_preset());
    settings.hopLimit = lora.hop_limit();
    settings.channelNum = lora.channel_num();
    settings.txEnabled = lora.tx_enabled();
    settings.txPower = lora.tx_power();
    settings.rxBoostedGain = lora.sx126x_rx_boosted_gain();
    settings.overrideDutyCycle = lora.override_duty_cycle();
    // A non-finite frequency cannot be written as JSON, so every settings line
    // would be dropped; it is reported as 0, "no override".
    settings.overrideFrequency = std::isfinite(lora.override_frequency()) ? lora.override_frequency() : 0.0F;
    return settings;
}

LoRa loRaFromRadioSettings(const RadioSettings& settings, LoRa base) {
    // A region or preset that only repeats what the radio reported keeps the
    // radio's own value, which may be one that the settings fold away.
    const RadioSettings reported = radioSettingsFromLoRa(base);
    if (settings.region != reported.region) base.set_region(regionToRadio(settings.region));
    if (settings.modemPreset != reported.modemPreset) base.set_modem_preset(presetToRadio(settings.modemPreset));

    base.set_use_preset(settings.usePreset);
    base.set_hop_limit(settings.hopLimit);
    base.set_channel_num(settings.channelNum);
    base.set_tx_enabled(settings.txEnabled);
    base.set_tx_power(settings.txPower);
    base.set_sx126x_rx_boosted_gain(settings.rxBoostedGain);
    base.set_override_duty_cycle(settings.overrideDutyCycle);
    base.set_override_frequency(settings.overrideFrequency);
    return base;
}

}  // namespace tarnwick

#pragma once

// The mapping between the bridge's RadioSettings and the radio's own LoRa
// configuration. The two directions are not inverses: the radio knows more
// regions and presets than the bridge offers, and those fold into the nearest
// values the application can show.

#include "Tarnwick/ValueRecords.h"
#include "Tarnwick/proto/meshtastic.pb.h"

namespace tarnwick {

// What the bridge reports for the radio's LoRa section. The radio's other LoRa
// fields (bandwidth, spreading factor, frequency offset, …) are not reported.
RadioSettings radioSettingsFromLoRa(const meshtastic::Config::LoRaConfig& lora);

// The LoRa section to send for `settings`: the ten fields that RadioSettings
// carries are taken from it, every other field is kept from `base`. Passing the
// section the radio last reported keeps what the application cannot see (the
// frequency offset, the ignore list, the MQTT flags, explicit modem parameters);
// a default-constructed base sends those at their defaults.
//
// A region or preset of `base` that RadioSettings cannot name (region US, preset
// SHORT_TURBO, …) is also kept while `settings` carries the value it folds to
// (unset, longFast): that value only repeats what was reported, and writing it
// would move the radio to another region or preset. Any other value is written.
meshtastic::Config::LoRaConfig loRaFromRadioSettings(const RadioSettings& settings,
                                                     meshtastic::Config::LoRaConfig base);

}  // namespace tarnwick

/*
 * Maps the radio settings to a JSON object with one key per field, and back. fromJson checks that
 * the value is an object, reads each key as the type of its field, and passes the values to the
 * constructor in parameter order. The key names and types here must stay in step with toJson,
 * since nothing else ties the two together.
 */
#include "core/RadioSettings.h"

namespace valdrun::core {

jsonwire::Json RadioSettings::toJson() const {
    jsonwire::Json object = jsonwire::Json::object();
    jsonwire::put(object, "usePreset", usePreset);
    jsonwire::put(object, "region", region);
    jsonwire::put(object, "modemPreset", modemPreset);
    jsonwire::put(object, "hopLimit", hopLimit);
    jsonwire::put(object, "channelNum", channelNum);
    jsonwire::put(object, "txEnabled", txEnabled);
    jsonwire::put(object, "txPower", txPower);
    jsonwire::put(object, "rxBoostedGain", rxBoostedGain);
    jsonwire::put(object, "overrideDutyCycle", overrideDutyCycle);
    jsonwire::put(object, "overrideFrequency", overrideFrequency);
    return object;
}

RadioSettings RadioSettings::fromJson(const jsonwire::Json& object) {
    jsonwire::requireObject(object);
    // C++ leaves the order of argument evaluation unspecified, so when several keys are bad, the
    // key the error names is not fixed. The arguments must follow the constructor's parameter
    // order, because the three bool keys in a row would compile in any order.
    return RadioSettings(jsonwire::required<bool>(object, "usePreset"), jsonwire::required<Region>(object, "region"),
                         jsonwire::required<ModemPreset>(object, "modemPreset"),
                         jsonwire::required<std::uint32_t>(object, "hopLimit"),
                         jsonwire::required<std::uint32_t>(object, "channelNum"),
                         jsonwire::required<bool>(object, "txEnabled"),
                         jsonwire::required<std::int32_t>(object, "txPower"),
                         jsonwire::required<bool>(object, "rxBoostedGain"),
                         jsonwire::required<bool>(object, "overrideDutyCycle"),
                         jsonwire::required<float>(object, "overrideFrequency"));
}

}  // namespace valdrun::core

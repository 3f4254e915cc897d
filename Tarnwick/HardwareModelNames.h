#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// The text the bridge reports for a node's hardware model: the schema's value
// name in lower camel case ("HELTEC_V3" → "heltecV3"), or "UNRECOGNIZED(n)" for
// a number the schema does not name.
std::string hardwareModelName(std::int32_t hardwareModel);

// All letters lower case, underscores dropped, and a letter upper case when it
// follows an underscore or a digit ("TLORA_V2_1_1P6" → "tloraV211P6").
std::string lowerCamelCase(std::string_view schemaName);

}  // namespace tarnwick

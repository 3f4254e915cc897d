// Any request line on the bridge's standard input, as the request loop takes
// it: repaired as UTF-8, then parsed and decoded. Nothing may crash or grow
// beyond the input's size many times over (libFuzzer's -rss_limit_mb), a
// line that decodes must come back the same through its own encoding, and
// no accepted text may nest deeper than the stated limit or hold a NUL byte.

#include "Tarnwick/BridgeLines.h"

#include "jsonwire/JsonWire.h"
#include "jsonwire/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::size_t depthOf(const jsonwire::Json& value) {
    if (!value.is_array() && !value.is_object()) return 0;
    std::size_t deepest = 0;
    for (const auto& element : value) deepest = std::max(deepest, depthOf(element));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line = jsonwire::repairUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

    jsonwire::Json parsed;
    try {
        parsed = jsonwire::parse(line);
    } catch (const jsonwire::DecodeError&) {
        return 0;
    }
    require(depthOf(parsed) <= jsonwire::maximumNesting);
    require(line.find('\0') == std::string::npos);

    tarnwick::BridgeRequest request;
    try {
        request = jsonwire::Codec<tarnwick::BridgeRequest>::decode(parsed);
    } catch (const jsonwire::DecodeError&) {
        return 0;
    }
    const auto encoded = tarnwick::encodeJsonLine(request);
    require(encoded.has_value());
    require(tarnwick::decodeJsonLine<tarnwick::BridgeRequest>(*encoded) == request);
    return 0;
}

#include "MeshPosition.h"

#include <utility>

namespace valdrun::core {

namespace {

jsonwire::Json encodeInstant(jsonwire::Instant instant, InstantCoding coding) {
    if (coding == InstantCoding::secondsSinceReferenceDate) return jsonwire::secondsSinceReferenceDate(instant);
    return jsonwire::encodeIso8601(instant);
}

jsonwire::Instant decodeInstant(const jsonwire::Json& object, const char* key, InstantCoding coding) {
    if (coding == InstantCoding::secondsSinceReferenceDate) {
        return jsonwire::instantFromSecondsSinceReferenceDate(jsonwire::required<double>(object, key));
    }
    return jsonwire::required<jsonwire::Instant>(object, key);
}

}  // namespace

MeshPosition::MeshPosition(jsonwire::Uuid id, std::uint32_t nodeNumber, double latitude, double longitude,
                           std::optional<std::int32_t> altitude, jsonwire::Instant timestamp)
    : id_(std::move(id)),
      nodeNumber_(nodeNumber),
      latitude_(latitude),
      longitude_(longitude),
      altitude_(altitude),
      timestamp_(timestamp) {}

jsonwire::Json MeshPosition::toJson(InstantCoding instants) const {
    jsonwire::Json object = jsonwire::Json::object();
    jsonwire::put(object, "id", id_);
    jsonwire::put(object, "nodeNumber", nodeNumber_);
    jsonwire::put(object, "latitude", latitude_);
    jsonwire::put(object, "longitude", longitude_);
    jsonwire::put(object, "altitude", altitude_);
    object["timestamp"] = encodeInstant(timestamp_, instants);
    return object;
}

MeshPosition MeshPosition::fromJson(const jsonwire::Json& object, InstantCoding instants) {
    jsonwire::requireObject(object);
    return MeshPosition(jsonwire::required<jsonwire::Uuid>(object, "id"),
                        jsonwire::required<std::uint32_t>(object, "nodeNumber"),
                        jsonwire::required<double>(object, "latitude"),
                        jsonwire::required<double>(object, "longitude"),
                        jsonwire::optional<std::int32_t>(object, "altitude"),
                        decodeInstant(object, "timestamp", instants));
}

}  // namespace valdrun::core

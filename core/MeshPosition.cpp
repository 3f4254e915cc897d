/*
 * Converts a mesh position report to and from a JSON object, with the timestamp written in either
 * of two instant codings. toJson puts each field under its key and sends the timestamp through
 * putInstant. fromJson checks that it was given an object, reads each key and hands the values to
 * the constructor in its parameter order. Both helpers choose the coding from the same
 * InstantCoding argument, so a record must be read back with the coding it was written with. The
 * reference-date form travels in a private wrapper type, and its Codec specialization is what the
 * jsonwire put and required templates select.
 */
#include "core/MeshPosition.h"

#include <utility>

namespace valdrun::core {
namespace {

// The saved marked position's instant form, nested under a key like any other value.
struct ReferenceDateSeconds {
    jsonwire::Instant value;
};

}  // namespace
}  // namespace valdrun::core

// Specializing the codec for the wrapper gives put and required the reference-date encoding, while
// a plain Instant keeps its own codec.
template <>
struct jsonwire::Codec<valdrun::core::ReferenceDateSeconds> {
    static valdrun::core::ReferenceDateSeconds decode(const Json& v) { return {decodeSecondsSinceReferenceDate(v)}; }
    static Json encode(const valdrun::core::ReferenceDateSeconds& v) {
        return encodeSecondsSinceReferenceDate(v.value);
    }
};

namespace valdrun::core {

namespace {

// Wraps the instant first when the reference-date coding is asked for, so the wrapper's codec
// encodes it instead of the plain Instant's.
void putInstant(jsonwire::Json& object, const char* key, jsonwire::Instant instant, InstantCoding coding) {
    if (coding == InstantCoding::secondsSinceReferenceDate) {
        jsonwire::put(object, key, ReferenceDateSeconds{instant});
    } else {
        jsonwire::put(object, key, instant);
    }
}

// Mirrors putInstant: for the reference-date coding it reads through the wrapper and unwraps the
// value, and for any other coding it reads a plain Instant.
jsonwire::Instant requiredInstant(const jsonwire::Json& object, const char* key, InstantCoding coding) {
    if (coding == InstantCoding::secondsSinceReferenceDate) {
        return jsonwire::required<ReferenceDateSeconds>(object, key).value;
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
    putInstant(object, "timestamp", timestamp_, instants);
    return object;
}

// requireObject runs first, so a non-object fails before any key is looked up. C++ leaves the
// order of argument evaluation unspecified, so when several keys are bad, the key reported first
// is not fixed.
MeshPosition MeshPosition::fromJson(const jsonwire::Json& object, InstantCoding instants) {
    jsonwire::requireObject(object);
    return MeshPosition(jsonwire::required<jsonwire::Uuid>(object, "id"),
                        jsonwire::required<std::uint32_t>(object, "nodeNumber"),
                        jsonwire::required<double>(object, "latitude"),
                        jsonwire::required<double>(object, "longitude"),
                        jsonwire::optional<std::int32_t>(object, "altitude"),
                        requiredInstant(object, "timestamp", instants));
}

}  // namespace valdrun::core

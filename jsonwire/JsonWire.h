#pragma once

// Strict JSON coding rules shared by the bridge protocol and the application's
// files. nlohmann::json keeps object keys in a std::map, so every object is
// written with its keys in ascending order.

#include "jsonwire/Instant.h"
#include "jsonwire/Utf8.h"
#include "jsonwire/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jsonwire {

using Json = nlohmann::json;

// A value that does not decode. The message is a sentence for people.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How deeply arrays and objects may nest in a text that parse() takes. Every
// record the two programs exchange or store is a few levels deep; a deeper
// text is refused before any of it is built, so that a file or line of
// nothing but brackets costs no more than its own bytes.
inline constexpr std::size_t maximumNesting = 64;

// Parses exactly one JSON value; only whitespace may follow it. A text that
// nests deeper than maximumNesting or holds a NUL byte anywhere is refused.
Json parse(std::string_view text);

// How much of an array parseElements() takes: at most `maximumElements`
// elements, each of at most `maximumElementValues` values (the element
// itself, and every key and value inside it).
struct ArrayLimits {
    std::size_t maximumElements;
    std::size_t maximumElementValues;
};

// A text that holds more than its limits allow, valid JSON or not.
class LimitError : public std::runtime_error {
public:
    // Which of the ArrayLimits the text broke.
    enum class Limit { elements, elementValues };

    LimitError(Limit limit, const std::string& message) : std::runtime_error(message), limit_(limit) {}

    Limit limit() const { return limit_; }

private:
    Limit limit_;
};

// How many values `json` counts as under ArrayLimits: itself, and every key
// and value inside it.
std::size_t countValues(const Json& json);

// Parses a text that holds one JSON array, under parse()'s rules, handing
// each element to `element` as soon as it has been read and dropping it
// then: only one element is ever built, so what the text costs follows the
// limits, not its length. Throws DecodeError for what parse() refuses and for
// a text that holds no array; LimitError, before building it, for an element
// beyond `maximumElements` or a value beyond `maximumElementValues` within
// one element; and what `element` throws.
void parseElements(std::string_view text, const ArrayLimits& limits, const std::function<void(const Json&)>& element);

// Value decoding. Each function throws DecodeError on a wrong type or a value
// outside the field's range; integers must be written without fraction or
// exponent, and nothing is narrowed unchecked.
std::int64_t decodeInt64(const Json& value);
std::int32_t decodeInt32(const Json& value);
std::uint32_t decodeUInt32(const Json& value);
double decodeDouble(const Json& value);
float decodeFloat(const Json& value);  // must fit the 32-bit range
bool decodeBool(const Json& value);
std::string decodeString(const Json& value);
Uuid decodeUuid(const Json& value);
Instant decodeIso8601(const Json& value);
// A number of seconds since 2001-01-01T00:00:00Z, fractions allowed; values
// before distantPast or after distantFuture are held at those bounds.
Instant decodeSecondsSinceReferenceDate(const Json& value);
void requireObject(const Json& value);

// Writes a 32-bit float in its shortest form (4.1, not 4.099999904632568).
Json encodeFloat(float value);
inline Json encodeUuid(const Uuid& value) { return value.toString(); }
inline Json encodeIso8601(Instant value) { return formatIso8601(value); }
inline Json encodeSecondsSinceReferenceDate(Instant value) { return secondsSinceReferenceDate(value); }

// Per-type coding used by `required`, `optional` and `put`. Records of their own
// specialise Codec to nest.
template <class T>
struct Codec;

template <> struct Codec<std::int64_t> {
    static std::int64_t decode(const Json& v) { return decodeInt64(v); }
    static Json encode(std::int64_t v) { return v; }
};
template <> struct Codec<std::int32_t> {
    static std::int32_t decode(const Json& v) { return decodeInt32(v); }
    static Json encode(std::int32_t v) { return v; }
};
template <> struct Codec<std::uint32_t> {
    static std::uint32_t decode(const Json& v) { return decodeUInt32(v); }
    static Json encode(std::uint32_t v) { return v; }
};
template <> struct Codec<double> {
    static double decode(const Json& v) { return decodeDouble(v); }
    static Json encode(double v) { return v; }
};
template <> struct Codec<float> {
    static float decode(const Json& v) { return decodeFloat(v); }
    static Json encode(float v) { return encodeFloat(v); }
};
template <> struct Codec<bool> {
    static bool decode(const Json& v) { return decodeBool(v); }
    static Json encode(bool v) { return v; }
};
template <> struct Codec<std::string> {
    static std::string decode(const Json& v) { return decodeString(v); }
    static Json encode(const std::string& v) { return v; }
};
template <> struct Codec<Uuid> {
    static Uuid decode(const Json& v) { return decodeUuid(v); }
    static Json encode(const Uuid& v) { return encodeUuid(v); }
};
// Instants travel as ISO 8601 text unless a record says otherwise.
template <> struct Codec<Instant> {
    static Instant decode(const Json& v) { return decodeIso8601(v); }
    static Json encode(Instant v) { return encodeIso8601(v); }
};

// Prefixes a nested failure with the key it happened under.
[[noreturn]] void rethrowUnderKey(std::string_view key, const DecodeError& error);

// A required key: present, not null, of the right type and range.
template <class T>
T required(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) throw DecodeError("Missing required key \"" + std::string(key) + "\".");
    if (it->is_null()) throw DecodeError("Required key \"" + std::string(key) + "\" is null.");
    try {
        return Codec<T>::decode(*it);
    } catch (const DecodeError& error) {
        rethrowUnderKey(key, error);
    }
}

// An optional key: missing or null means absent; a present value must decode.
template <class T>
std::optional<T> optional(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    try {
        return Codec<T>::decode(*it);
    } catch (const DecodeError& error) {
        rethrowUnderKey(key, error);
    }
}

template <class T>
void put(Json& object, const char* key, const T& value) {
    object[key] = Codec<T>::encode(value);
}

// Leaves the key out when the value is absent.
template <class T>
void put(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = Codec<T>::encode(*value);
}

// True when every number inside is finite (non-finite numbers have no JSON form).
bool allNumbersFinite(const Json& value);

// One compact line: no whitespace, keys sorted, "/" written as "\/", no raw
// line feed. Absent when the value holds a non-finite number or text that is
// not UTF-8.
std::optional<std::string> encodeLine(const Json& value);

// Pretty-printed (two-space indent), keys sorted, "/" written as "\/". Absent
// under the same conditions as encodeLine.
std::optional<std::string> encodePretty(const Json& value);

}  // namespace jsonwire

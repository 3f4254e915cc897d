/*
 * Decodes JSON text and values into range-checked C++ values, turning each mismatch into a
 * DecodeError with a readable message, and encodes values back to text. Text first passes
 * checkShape, which refuses NUL bytes and deep nesting before the library parser sees it. parse
 * then builds a whole document. parseElements streams a top-level array and hands each element to
 * a callback, keeping it out of the built array. Encoding returns no text for non-finite numbers
 * or non-UTF-8 strings, and escapes each slash.
 */
#include "jsonwire/JsonWire.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace jsonwire {

namespace {

// Numbers are described with their own JSON text, so the message shows the offending value.
std::string describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a truth value";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "the integer " + value.dump();
    default: return "an unsupported value";
    }
}

[[noreturn]] void mismatch(const char* expected, const Json& value) {
    throw DecodeError(std::string("Expected ") + expected + ", found " + describe(value) + ".");
}

// Integer JSON is checked against T's range: an unsigned one against the maximum, a signed one
// also against the minimum, or against zero for unsigned T. A float such as 1.0 is refused even
// when whole. Example: -1 decoded as uint32_t fails the v < 0 test.
template <class T>
T decodeInteger(const Json& value, const char* expected) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) mismatch(expected, value);
        return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) mismatch(expected, value);
        } else {
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) mismatch(expected, value);
        }
        return static_cast<T>(v);
    }
    mismatch(expected, value);
}

std::optional<std::string> dumpChecked(const Json& value, int indent) {
    // Checked first because the library would otherwise write NaN or infinity as null rather than
    // fail.
    if (!allNumbersFinite(value)) return std::nullopt;
    std::string text;
    try {
        // strict makes invalid UTF-8 throw instead of being replaced. ensure_ascii false keeps
        // other characters raw. Indent -1 gives one line and 2 gives a pretty layout.
        text = value.dump(indent, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::type_error&) {
        return std::nullopt;  // text that is not UTF-8
    }
    // "/" only ever appears inside strings in JSON text, so a plain replace is safe.
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
        // Example: the string "a/b" is written as "a\/b", which decodes back to the same string.
        if (c == '/') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

// Refuses what the parser must never see: a NUL byte (which it would take
// for the end of the text, accepting whatever follows) and nesting beyond
// maximumNesting (which it would build, level by level). One pass over the
// bytes; brackets inside strings do not count.
void checkShape(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\0') {
            throw DecodeError("The text is not valid JSON (a NUL byte at offset " + std::to_string(at) + ").");
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maximumNesting) {
                throw DecodeError("The text nests arrays and objects deeper than " + std::to_string(maximumNesting) +
                                  " levels.");
            }
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
}

[[noreturn]] void invalidJson(const Json::exception& error) {
    // Also a number too large for a double (out_of_range), not only syntax errors.
    throw DecodeError(std::string("The text is not valid JSON (") + error.what() + ").");
}

}  // namespace

Json parse(std::string_view text) {
    checkShape(text);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        invalidJson(error);
    }
}

void parseElements(std::string_view text, const ArrayLimits& limits, const std::function<void(const Json&)>& element) {
    checkShape(text);
    using Event = Json::parse_event_t;
    // values restarts at each new element, so maximumElementValues bounds one element at a time,
    // not the whole array.
    std::size_t elements = 0;
    std::size_t values = 0;  // of the element being read
    // The parser reports the top array at depth 0 and its elements at depth
    // 1; an element the callback declines is dropped from the array.
    const auto read = [&](int depth, Event event, Json& parsed) {
        if (depth == 0) {
            if (event == Event::array_start || event == Event::array_end) return true;
            throw DecodeError("The text does not hold a JSON array.");
        }
        // An array or object element is complete when its closing event arrives at depth 1.
        // Returning false drops it once the callback has seen it.
        if (event == Event::object_end || event == Event::array_end) {
            if (depth > 1) return true;
            element(parsed);
            return false;
        }
        if (depth == 1) {
            // Example: with maximumElements 2, the third element's first event throws before that
            // element is read any further.
            if (++elements > limits.maximumElements) {
                throw LimitError(LimitError::Limit::elements,
                                 "The array holds more than " + std::to_string(limits.maximumElements) + " elements.");
            }
            values = 0;
        }
        // Each event inside the current element counts, so an oversized element is refused while
        // it is still being read, not after it is built.
        if (++values > limits.maximumElementValues) {
            throw LimitError(LimitError::Limit::elementValues,
                             "An element of the array holds more than " + std::to_string(limits.maximumElementValues) +
                             " values.");
        }
        if (depth > 1 || event != Event::value) return true;
        element(parsed);
        return false;
    };
    try {
        // What is left is the emptied array.
        const Json emptied = Json::parse(text.begin(), text.end(), read);
    } catch (const Json::exception& error) {
        invalidJson(error);
    }
}

std::size_t countValues(const Json& json) {
    // The value counts as one, each object key as one more, plus everything nested. Example:
    // {"a":[1,2]} gives 1 + 1 + (1 + 1 + 1) = 5.
    std::size_t count = 1;
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) count += 1 + countValues(value);
    } else if (json.is_array()) {
        for (const auto& element : json) count += countValues(element);
    }
    return count;
}

std::int64_t decodeInt64(const Json& value) { return decodeInteger<std::int64_t>(value, "a signed 64-bit integer"); }
std::int32_t decodeInt32(const Json& value) { return decodeInteger<std::int32_t>(value, "a signed 32-bit integer"); }
std::uint32_t decodeUInt32(const Json& value) {
    return decodeInteger<std::uint32_t>(value, "an unsigned 32-bit integer");
}

double decodeDouble(const Json& value) {
    if (!value.is_number()) mismatch("a number", value);
    const double v = value.get<double>();
    if (!std::isfinite(v)) mismatch("a finite number", value);
    return v;
}

float decodeFloat(const Json& value) {
    if (!value.is_number()) mismatch("a number", value);
    const double v = value.get<double>();
    // Values up to half a unit in the last place above the largest float still
    // round to it; the shortest text of that largest float (3.4028235e+38) lies
    // just above it and must read back.
    const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    if (!std::isfinite(v) || std::fabs(v) >= limit) {
        mismatch("a number within the 32-bit floating-point range", value);
    }
    return static_cast<float>(v);
}

bool decodeBool(const Json& value) {
    if (!value.is_boolean()) mismatch("true or false", value);
    return value.get<bool>();
}

std::string decodeString(const Json& value) {
    if (!value.is_string()) mismatch("a string", value);
    return value.get<std::string>();
}

Uuid decodeUuid(const Json& value) {
    if (!value.is_string()) mismatch("a UUID string", value);
    const auto& text = value.get_ref<const std::string&>();
    const auto uuid = Uuid::parse(text);
    if (!uuid) throw DecodeError("\"" + text + "\" is not a valid UUID.");
    return *uuid;
}

Instant decodeIso8601(const Json& value) {
    if (!value.is_string()) mismatch("an ISO 8601 date string", value);
    const auto& text = value.get_ref<const std::string&>();
    const auto instant = parseIso8601(text);
    if (!instant) throw DecodeError("\"" + text + "\" is not an ISO 8601 date of the form YYYY-MM-DDTHH:MM:SSZ.");
    return *instant;
}

Instant decodeSecondsSinceReferenceDate(const Json& value) {
    if (!value.is_number()) mismatch("a number of seconds since 2001", value);
    const double seconds = value.get<double>();
    // NaN is refused here because it would fail both clamp comparisons and reach the conversion.
    if (std::isnan(seconds)) mismatch("a number of seconds since 2001", value);
    // Clamping in seconds keeps the conversion to nanoseconds inside 64 bits.
    const double earliest = secondsSinceReferenceDate(distantPast);
    const double latest = secondsSinceReferenceDate(distantFuture);
    // Too-early or too-late values clamp to distantPast or distantFuture instead of failing.
    // Example: 1e30 becomes distantFuture.
    if (seconds <= earliest) return distantPast;
    if (seconds >= latest) return distantFuture;
    return instantFromSecondsSinceReferenceDate(seconds);
}

void requireObject(const Json& value) {
    if (!value.is_object()) mismatch("an object", value);
}

Json encodeFloat(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);  // caught by allNumbersFinite
    char buffer[32];
    // Writes the shortest decimal that reads back as the same float, then parses that as a double.
    // The JSON then shows 0.1 rather than 0.10000000149011612.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

void rethrowUnderKey(std::string_view key, const DecodeError& error) {
    // Nested keys chain up, so an error two levels deep reads Key "a": Key "b": followed by the
    // original message.
    throw DecodeError("Key \"" + std::string(key) + "\": " + error.what());
}

bool allNumbersFinite(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float: return std::isfinite(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
        for (const auto& element : value) {
            if (!allNumbersFinite(element)) return false;
        }
        return true;
    default: return true;
    }
}

std::optional<std::string> encodeLine(const Json& value) { return dumpChecked(value, -1); }

std::optional<std::string> encodePretty(const Json& value) { return dumpChecked(value, 2); }

}  // namespace jsonwire

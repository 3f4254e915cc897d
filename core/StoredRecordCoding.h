#pragma once

// JSON coding shared by the monitors' device records: instants as seconds
// since 2001 and loss-alert delays held to a year.

#include "core/LossAlertDelay.h"

#include "jsonwire/JsonWire.h"

namespace valdrun::core {

// An instant written as a number of seconds since 2001-01-01T00:00:00Z.
struct ReferenceDateInstant {
    jsonwire::Instant value;
};

// A loss-alert delay in seconds; on reading, one longer than a year becomes a
// year.
struct StoredLossAlertDelay {
    double value;
};

}  // namespace valdrun::core

template <>
struct jsonwire::Codec<valdrun::core::ReferenceDateInstant> {
    static valdrun::core::ReferenceDateInstant decode(const Json& v) { return {decodeSecondsSinceReferenceDate(v)}; }
    static Json encode(const valdrun::core::ReferenceDateInstant& v) {
        return encodeSecondsSinceReferenceDate(v.value);
    }
};

template <>
struct jsonwire::Codec<valdrun::core::StoredLossAlertDelay> {
    static valdrun::core::StoredLossAlertDelay decode(const Json& v) {
        if (!v.is_number()) throw DecodeError("Expected a number of seconds, found " + std::string(v.type_name()) + ".");
        return {valdrun::core::limitedLossAlertDelay(v.get<double>())};
    }
    static Json encode(const valdrun::core::StoredLossAlertDelay& v) { return v.value; }
};

#pragma once

// Records coded as JSON objects from one list of their fields, so a key and
// its member are named once for both directions.

#include "jsonwire/JsonWire.h"

#include <optional>
#include <tuple>
#include <type_traits>

namespace jsonwire {

// One key and the member it codes: Field{"name", &Record::name}.
template <class Record, class Member>
struct Field {
    const char* key;
    Member Record::*member;
};

template <class Record, class Member>
Field(const char*, Member Record::*) -> Field<Record, Member>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// An std::optional member is an optional key (missing or null reads as absent,
// absent is left out); every other member is a required key. Members are read
// in list order, so the first failing field is the one reported.
template <class Record, class... Members>
Record decodeFields(const Json& object, const std::tuple<Field<Record, Members>...>& fields) {
    requireObject(object);
    Record record;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    auto& member = record.*field.member;
                    using Member = std::remove_cvref_t<decltype(member)>;
                    if constexpr (IsOptional<Member>::value) {
                        member = optional<typename Member::value_type>(object, field.key);
                    } else {
                        member = required<Member>(object, field.key);
                    }
                }(),
                ...);
        },
        fields);
    return record;
}

template <class Record, class... Members>
Json encodeFields(const Record& record, const std::tuple<Field<Record, Members>...>& fields) {
    Json object = Json::object();
    std::apply([&](const auto&... field) { (put(object, field.key, record.*field.member), ...); }, fields);
    return object;
}

}  // namespace jsonwire

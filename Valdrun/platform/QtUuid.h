#pragma once

#include "jsonwire/Uuid.h"

#include <QByteArray>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cstdint>

namespace valdrun {

// Conversions between the records' UUIDs and Qt's; both hold the 16 bytes in
// network order.
inline QUuid toQUuid(const jsonwire::Uuid& uuid) {
    const auto& bytes = uuid.bytes();
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

inline jsonwire::Uuid fromQUuid(const QUuid& uuid) {
    const QByteArray raw = uuid.toRfc4122();
    std::array<std::uint8_t, 16> bytes{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(raw.constData()), bytes.size(), bytes.begin());
    return jsonwire::Uuid(bytes);
}

}  // namespace valdrun

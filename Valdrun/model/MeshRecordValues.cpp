/*
 * Implements the read accessors of the four QML gadgets, and each one goes through a single helper
 * that applies a lambda to the held record, or gives a value-initialised result when the gadget
 * was default-made. Strings become QStrings, instants become UTC QDateTimes at millisecond
 * precision, and optional fields become a QVariant that is invalid when absent. A node's position
 * is wrapped in a nested MeshPositionValue, so QML can read its fields in turn. Raw-value enums in
 * the radio settings go out as text.
 */
#include "Valdrun/model/MeshRecordValues.h"

#include "core/RawValueEnum.h"

#include <chrono>

namespace valdrun {

namespace {

// A field of the held record, or the type's empty value for a default-made gadget.
template <class Record, class Read>
auto field(const std::optional<Record>& record, Read read) -> decltype(read(*record)) {
    // The return type is taken from the lambda, so a default-made gadget reads 0, false, an empty
    // QString, a null QDateTime or an invalid QVariant; for example, latitude() on an empty
    // MeshPositionValue returns 0.0 rather than failing.
    return record ? read(*record) : decltype(read(*record)){};
}

// fromStdString reads the bytes as UTF-8.
QString qtText(const std::string& value) { return QString::fromStdString(value); }

QDateTime dateTime(jsonwire::Instant instant) {
    // duration_cast truncates toward zero to whole milliseconds; for example, an instant 1500
    // microseconds after the epoch becomes 1 ms.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    // The result carries the UTC time spec rather than local time, so the same instant gives the
    // same QDateTime on every machine.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

template <class T>
QVariant optionalValue(const std::optional<T>& value) {
    // The invalid QVariant reaches QML as undefined; a present value keeps its own type, so an
    // optional int of 3 becomes a QVariant holding int 3.
    return value ? QVariant::fromValue(*value) : QVariant();
}

}  // namespace

QString MeshPositionValue::id() const {
    return field(record_, [](const auto& r) { return qtText(r.id().toString()); });
}
uint MeshPositionValue::nodeNumber() const {
    // Brace initialisation forbids narrowing, so this compiles only while the record's number
    // converts to uint without loss.
    return field(record_, [](const auto& r) { return uint{r.nodeNumber()}; });
}
double MeshPositionValue::latitude() const {
    return field(record_, [](const auto& r) { return r.latitude(); });
}
double MeshPositionValue::longitude() const {
    return field(record_, [](const auto& r) { return r.longitude(); });
}
QVariant MeshPositionValue::altitude() const {
    return field(record_, [](const auto& r) { return optionalValue(r.altitude()); });
}
QDateTime MeshPositionValue::timestamp() const {
    return field(record_, [](const auto& r) { return dateTime(r.timestamp()); });
}

uint MeshNodeValue::number() const {
    return field(record_, [](const auto& r) { return uint{r.number()}; });
}
QString MeshNodeValue::longName() const {
    return field(record_, [](const auto& r) { return qtText(r.longName()); });
}
QString MeshNodeValue::shortName() const {
    return field(record_, [](const auto& r) { return qtText(r.shortName()); });
}
QString MeshNodeValue::hardware() const {
    return field(record_, [](const auto& r) { return qtText(r.hardware()); });
}
QVariant MeshNodeValue::batteryLevel() const {
    return field(record_, [](const auto& r) { return optionalValue(r.batteryLevel()); });
}
QVariant MeshNodeValue::voltage() const {
    return field(record_, [](const auto& r) { return optionalValue(r.voltage()); });
}
QVariant MeshNodeValue::signalToNoise() const {
    return field(record_, [](const auto& r) { return optionalValue(r.signalToNoise()); });
}
QVariant MeshNodeValue::hopsAway() const {
    return field(record_, [](const auto& r) { return optionalValue(r.hopsAway()); });
}
QVariant MeshNodeValue::lastSeen() const {
    // lastSeen is optional, so it is converted only when present; absent gives an invalid
    // QVariant.
    return field(record_, [](const auto& r) { return r.lastSeen() ? QVariant(dateTime(*r.lastSeen())) : QVariant(); });
}
QVariant MeshNodeValue::position() const {
    return field(record_, [](const auto& r) {
        // The nested position is copied into a new gadget, and QML gets a QVariant holding a
        // MeshPositionValue, or undefined when the node has no position.
        return r.position() ? QVariant::fromValue(MeshPositionValue(*r.position())) : QVariant();
    });
}

QString MeshMessageValue::id() const {
    return field(record_, [](const auto& r) { return qtText(r.id().toString()); });
}
uint MeshMessageValue::packetID() const {
    return field(record_, [](const auto& r) { return uint{r.packetID()}; });
}
uint MeshMessageValue::sender() const {
    return field(record_, [](const auto& r) { return uint{r.sender()}; });
}
uint MeshMessageValue::recipient() const {
    return field(record_, [](const auto& r) { return uint{r.recipient()}; });
}
uint MeshMessageValue::channel() const {
    return field(record_, [](const auto& r) { return uint{r.channel()}; });
}
QString MeshMessageValue::text() const {
    return field(record_, [](const auto& r) { return qtText(r.text()); });
}
QDateTime MeshMessageValue::timestamp() const {
    return field(record_, [](const auto& r) { return dateTime(r.timestamp()); });
}
bool MeshMessageValue::isOutgoing() const {
    return field(record_, [](const auto& r) { return r.isOutgoing(); });
}

bool RadioSettingsValue::usePreset() const {
    // RadioSettings is read through its data members, not through accessors.
    return field(record_, [](const auto& r) { return r.usePreset; });
}
QString RadioSettingsValue::region() const {
    // The enum goes out as its raw-value text, decoded as UTF-8, so QML compares plain strings.
    return field(record_, [](const auto& r) { return QString::fromUtf8(core::rawValue(r.region)); });
}
QString RadioSettingsValue::modemPreset() const {
    return field(record_, [](const auto& r) { return QString::fromUtf8(core::rawValue(r.modemPreset)); });
}
uint RadioSettingsValue::hopLimit() const {
    return field(record_, [](const auto& r) { return uint{r.hopLimit}; });
}
uint RadioSettingsValue::channelNum() const {
    return field(record_, [](const auto& r) { return uint{r.channelNum}; });
}
bool RadioSettingsValue::txEnabled() const {
    return field(record_, [](const auto& r) { return r.txEnabled; });
}
int RadioSettingsValue::txPower() const {
    // As with the uint fields, the braces reject any narrowing conversion of txPower at compile
    // time.
    return field(record_, [](const auto& r) { return int{r.txPower}; });
}
bool RadioSettingsValue::rxBoostedGain() const {
    return field(record_, [](const auto& r) { return r.rxBoostedGain; });
}
bool RadioSettingsValue::overrideDutyCycle() const {
    return field(record_, [](const auto& r) { return r.overrideDutyCycle; });
}
float RadioSettingsValue::overrideFrequency() const {
    return field(record_, [](const auto& r) { return r.overrideFrequency; });
}

}  // namespace valdrun

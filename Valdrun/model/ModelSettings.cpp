/*
 * Reads and writes the model's values in a QSettings under fixed keys, checking each value's
 * stored type before converting it. Scalars that may have been written as numbers are first turned
 * into text by one helper, so the same parsing in StoredModelSettings applies whether the value
 * came from a file as text or from the running session as a number. The base-name dictionary is
 * stored as one map value, and the parked position as encoded bytes.
 */
#include "Valdrun/model/ModelSettings.h"

#include "core/RawValueEnum.h"
#include "core/StoredModelSettings.h"

#include <QByteArray>
#include <QVariantMap>

namespace valdrun {

namespace StoredModelSettings = core::StoredModelSettings;

namespace {

// These key names are the stored format: renaming one leaves values stored under the old name
// unread.
const QString baseNamesKey = QStringLiteral("meshtasticBaseNames");
const QString serialPortKey = QStringLiteral("serialPort");
const QString parkingRadiusKey = QStringLiteral("parkingRadius");
const QString guardProfileKey = QStringLiteral("guardProfile");
const QString guardedNodeKey = QStringLiteral("guardedNode");
// Read only by legacyBikeNode; nothing in this class writes it.
const QString bikeNodeKey = QStringLiteral("bikeNode");
const QString parkedPositionKey = QStringLiteral("parkedPosition");

// A stored scalar as text: numbers come back from a settings file as text, and
// from the same session as numbers; both read the same way.
std::optional<std::string> storedText(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // An absent key gives nullopt, which is distinct from the empty text a wrong-typed value
    // gives.
    if (!value.isValid()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value.toString().toStdString();
    default: return std::string();  // a list or a dictionary is no number
    }
}

}  // namespace

QMap<QString, QString> ModelSettings::baseNames() const {
    const QVariant value = settings_.value(baseNamesKey);
    // Anything but a map, including an absent key, reads as no names at all.
    if (value.typeId() != QMetaType::QVariantMap) return {};
    QMap<QString, QString> names;
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // A single non-string value discards the whole dictionary; the good entries are not kept.
        if (it.value().typeId() != QMetaType::QString) return {};
        names.insert(it.key(), it.value().toString());
    }
    return names;
}

void ModelSettings::setBaseNames(const QMap<QString, QString>& names) {
    // One value holding the whole dictionary: device paths hold "/", which
    // must not make groups of their own.
    QVariantMap map;
    for (auto it = names.begin(); it != names.end(); ++it) map.insert(it.key(), it.value());
    settings_.setValue(baseNamesKey, map);
}

QString ModelSettings::serialPort() const {
    const QVariant value = settings_.value(serialPortKey);
    // A stored non-string, such as a number, reads as the empty string, the same as an absent key.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void ModelSettings::setSerialPort(const QString& port) { settings_.setValue(serialPortKey, port); }

void ModelSettings::removeSerialPort() { settings_.remove(serialPortKey); }

double ModelSettings::parkingRadius() const {
    const auto text = storedText(settings_, parkingRadiusKey);
    // Absent text is passed on as nullopt, so StoredModelSettings applies its default; a
    // wrong-typed value is passed on as empty text.
    return StoredModelSettings::parkingRadius(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

void ModelSettings::setParkingRadius(double metres) { settings_.setValue(parkingRadiusKey, metres); }

std::optional<core::GuardProfile> ModelSettings::guardProfile() const {
    const QVariant value = settings_.value(guardProfileKey);
    // Only a string is parsed; StoredModelSettings decides which texts name a profile.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return StoredModelSettings::guardProfile(value.toString().toStdString());
}

void ModelSettings::setGuardProfile(core::GuardProfile profile) {
    // Written as the enum's raw-value text, the form guardProfile() parses back.
    settings_.setValue(guardProfileKey, QString::fromUtf8(core::rawValue(profile)));
}

std::optional<std::uint32_t> ModelSettings::guardedNode() const {
    const auto text = storedText(settings_, guardedNodeKey);
    return text ? StoredModelSettings::nodeNumber(*text) : std::nullopt;
}

// True for any stored value, even one guardedNode() cannot parse, so an unusable guardedNode still
// blocks the bikeNode takeover.
bool ModelSettings::hasGuardedNode() const { return settings_.contains(guardedNodeKey); }

void ModelSettings::setGuardedNode(std::uint32_t number) {
    // Stored as quint32, so within the session it reads back as UInt, and storedText turns it into
    // decimal text.
    settings_.setValue(guardedNodeKey, static_cast<quint32>(number));
}

void ModelSettings::removeGuardedNode() { settings_.remove(guardedNodeKey); }

std::optional<std::uint32_t> ModelSettings::legacyBikeNode() const {
    const auto text = storedText(settings_, bikeNodeKey);
    return text ? StoredModelSettings::nodeNumber(*text) : std::nullopt;
}

std::optional<core::MeshPosition> ModelSettings::parkedPosition() const {
    const QVariant value = settings_.value(parkedPositionKey);
    if (!value.isValid()) return std::nullopt;
    // The string_view points into bytes and is valid only during this call, so the decoder must
    // not keep it.
    const QByteArray bytes = value.toByteArray();
    return StoredModelSettings::decodeParkedPosition(std::string_view(bytes.constData(), bytes.size()));
}

void ModelSettings::setParkedPosition(const core::MeshPosition& position) {
    // When encoding fails, any previously stored value stays as it was.
    if (const auto bytes = StoredModelSettings::encodeParkedPosition(position)) {
        settings_.setValue(parkedPositionKey, QByteArray::fromStdString(*bytes));
    }
}

void ModelSettings::removeParkedPosition() { settings_.remove(parkedPositionKey); }

}  // namespace valdrun

/*
 * Declares four Q_GADGET value types, for a position, a node, a message and the radio settings.
 * Each wraps one core record and exposes its fields as CONSTANT read-only properties for QML. The
 * record sits in a std::optional so that the type can be default-constructed, which the meta-type
 * declarations at the end require, while the explicit constructors always fill it. The gadgets
 * reach QML inside QVariants, and record() gives C++ callers the underlying record back.
 */
#pragma once

// The mesh records as QML reads them: each gadget holds one core record and
// shows its fields as read-only properties. An absent optional field reads as
// undefined, an instant as a date.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#ifndef Q_MOC_RUN
#include "core/MeshMessage.h"
#include "core/MeshNode.h"
#include "core/MeshPosition.h"
#include "core/RadioSettings.h"

#include <optional>
#endif

namespace valdrun {

// The properties are CONSTANT because nothing changes the record after construction, so they need
// no notify signal and QML never re-reads them.
class MeshPositionValue {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(uint nodeNumber READ nodeNumber CONSTANT)
    Q_PROPERTY(double latitude READ latitude CONSTANT)
    Q_PROPERTY(double longitude READ longitude CONSTANT)
    Q_PROPERTY(QVariant altitude READ altitude CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ timestamp CONSTANT)

public:
    // A default-made gadget reads zero, empty or undefined from every property.
    MeshPositionValue() = default;
    // explicit keeps a bare record from turning into a gadget implicitly; the record is taken by
    // value and moved in.
    explicit MeshPositionValue(core::MeshPosition record) : record_(std::move(record)) {}

    // Returned by reference, and valid only as long as the gadget lives.
    const std::optional<core::MeshPosition>& record() const { return record_; }

    QString id() const;
    uint nodeNumber() const;
    double latitude() const;
    double longitude() const;
    // An invalid QVariant when the record has no altitude.
    QVariant altitude() const;
    QDateTime timestamp() const;

private:
    std::optional<core::MeshPosition> record_;  // absent only when default-made
};

class MeshNodeValue {
    Q_GADGET
    Q_PROPERTY(uint number READ number CONSTANT)
    Q_PROPERTY(QString longName READ longName CONSTANT)
    Q_PROPERTY(QString shortName READ shortName CONSTANT)
    Q_PROPERTY(QString hardware READ hardware CONSTANT)
    Q_PROPERTY(QVariant batteryLevel READ batteryLevel CONSTANT)
    Q_PROPERTY(QVariant voltage READ voltage CONSTANT)
    Q_PROPERTY(QVariant signalToNoise READ signalToNoise CONSTANT)
    Q_PROPERTY(QVariant hopsAway READ hopsAway CONSTANT)
    Q_PROPERTY(QVariant lastSeen READ lastSeen CONSTANT)
    Q_PROPERTY(QVariant position READ position CONSTANT)

public:
    MeshNodeValue() = default;
    // Fills the record; only the default constructor leaves it empty.
    explicit MeshNodeValue(core::MeshNode record) : record_(std::move(record)) {}

    const std::optional<core::MeshNode>& record() const { return record_; }

    uint number() const;
    QString longName() const;
    QString shortName() const;
    QString hardware() const;
    QVariant batteryLevel() const;
    QVariant voltage() const;
    QVariant signalToNoise() const;
    QVariant hopsAway() const;
    QVariant lastSeen() const;
    QVariant position() const;  // a MeshPositionValue

private:
    std::optional<core::MeshNode> record_;
};

class MeshMessageValue {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(uint packetID READ packetID CONSTANT)
    Q_PROPERTY(uint sender READ sender CONSTANT)
    Q_PROPERTY(uint recipient READ recipient CONSTANT)
    Q_PROPERTY(uint channel READ channel CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ timestamp CONSTANT)
    Q_PROPERTY(bool isOutgoing READ isOutgoing CONSTANT)

public:
    MeshMessageValue() = default;
    // Same pattern as the other gadgets: the record is taken by value and moved in.
    explicit MeshMessageValue(core::MeshMessage record) : record_(std::move(record)) {}

    const std::optional<core::MeshMessage>& record() const { return record_; }

    QString id() const;
    uint packetID() const;
    uint sender() const;
    uint recipient() const;
    uint channel() const;
    QString text() const;
    QDateTime timestamp() const;
    bool isOutgoing() const;

private:
    std::optional<core::MeshMessage> record_;
};

// region and modemPreset are exposed as text rather than as enum values, so QML works with
// strings.
class RadioSettingsValue {
    Q_GADGET
    Q_PROPERTY(bool usePreset READ usePreset CONSTANT)
    Q_PROPERTY(QString region READ region CONSTANT)
    Q_PROPERTY(QString modemPreset READ modemPreset CONSTANT)
    Q_PROPERTY(uint hopLimit READ hopLimit CONSTANT)
    Q_PROPERTY(uint channelNum READ channelNum CONSTANT)
    Q_PROPERTY(bool txEnabled READ txEnabled CONSTANT)
    Q_PROPERTY(int txPower READ txPower CONSTANT)
    Q_PROPERTY(bool rxBoostedGain READ rxBoostedGain CONSTANT)
    Q_PROPERTY(bool overrideDutyCycle READ overrideDutyCycle CONSTANT)
    Q_PROPERTY(float overrideFrequency READ overrideFrequency CONSTANT)

public:
    RadioSettingsValue() = default;
    explicit RadioSettingsValue(core::RadioSettings record) : record_(std::move(record)) {}

    const std::optional<core::RadioSettings>& record() const { return record_; }

    bool usePreset() const;
    QString region() const;       // its raw value, "eu868"
    QString modemPreset() const;  // its raw value, "longFast"
    uint hopLimit() const;
    uint channelNum() const;
    bool txEnabled() const;
    int txPower() const;
    bool rxBoostedGain() const;
    bool overrideDutyCycle() const;
    float overrideFrequency() const;

private:
    std::optional<core::RadioSettings> record_;
};

}  // namespace valdrun

// Declares each gadget to Qt's meta-type system, so it can travel inside a QVariant, as a node's
// nested position does.
Q_DECLARE_METATYPE(valdrun::MeshPositionValue)
Q_DECLARE_METATYPE(valdrun::MeshNodeValue)
Q_DECLARE_METATYPE(valdrun::MeshMessageValue)
Q_DECLARE_METATYPE(valdrun::RadioSettingsValue)

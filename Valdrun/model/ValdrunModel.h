#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// moc (Qt 6.4) cannot parse the C++20 standard headers that the records pull
// in, and needs nothing from them.
#ifndef Q_MOC_RUN
#include "Valdrun/platform/Utf8Text.h"

#include "core/ConnectionStatusTexts.h"
#include "core/GuardProfile.h"
#include "core/GuardStatusTexts.h"
#include "core/MeshChannelNames.h"
#include "core/MeshMessage.h"
#include "core/MeshNode.h"
#include "core/MeshPosition.h"
#include "core/RadioSettings.h"
#include "core/RadioSettingsStatusTexts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#endif

namespace valdrun {

class BluetoothTrackerManager;
class LocalNetworkBrowser;
struct ValdrunServices;

// The application's one state object for the Meshtastic side: serial ports,
// the connection to the base radio, the mesh's nodes and their position
// history, messages, channels, the base radio's LoRa settings and the guarded
// device. It owns the two nearby-device monitors (which the main window
// starts and stops), the client of the Tarnwick bridge and the two stores.
//
// Main thread only; waiting work (store reads and writes, bridge requests)
// runs in coroutines that resume on the main thread.
//
// The error alert (errorMessage) shows what the start told of the stores'
// files (one kept aside, one that could not be read) until the user
// dismisses it, followed by the latest passing alert (a failed save or
// request), which the model itself clears again, as each connection attempt
// does; see core::ErrorAlertText.
//
// Every assignment of one of the 21 observable properties emits its change
// signal, also when the value stays the same. The guarded node is not held in
// memory: guardedNodeID() reads the settings on every call, and the operations
// that change it emit guardedNodeChanged().
//
// C++ presenters read the state through the const accessors (the lists by
// reference, without copies); QML reads the same state through the properties,
// where lists of records are lists of the gadgets of MeshRecordValues.h and an
// absent optional value is undefined.
class ValdrunModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList nodes READ nodeValues NOTIFY nodesChanged)
    Q_PROPERTY(QVariantList history READ historyValues NOTIFY historyChanged)
    Q_PROPERTY(QString connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(QVariant connectedPort READ connectedPortValue NOTIFY connectedPortChanged)
    Q_PROPERTY(QStringList availablePorts READ availablePorts NOTIFY availablePortsChanged)
    Q_PROPERTY(QVariantMap knownBaseNames READ knownBaseNamesValue NOTIFY knownBaseNamesChanged)
    Q_PROPERTY(QString selectedPort READ selectedPort NOTIFY selectedPortChanged)
    Q_PROPERTY(QVariant selectedNodeID READ selectedNodeIDValue WRITE setSelectedNodeIDValue NOTIFY selectedNodeIDChanged)
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue WRITE setErrorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(double parkingRadius READ parkingRadius WRITE setParkingRadius NOTIFY parkingRadiusChanged)
    Q_PROPERTY(QVariant parkedPosition READ parkedPositionValue NOTIFY parkedPositionChanged)
    Q_PROPERTY(QString parkingStatus READ parkingStatus NOTIFY parkingStatusChanged)
    // "general" or "bicycle"; any other text written is ignored.
    Q_PROPERTY(QString guardProfile READ guardProfileText WRITE setGuardProfileText NOTIFY guardProfileChanged)
    Q_PROPERTY(QVariant localNodeID READ localNodeIDValue NOTIFY localNodeIDChanged)
    Q_PROPERTY(QVariantList messages READ messageValues NOTIFY messagesChanged)
    // Channel names by index, ascending: maps with "index" and "name".
    Q_PROPERTY(QVariantList channels READ channelValues NOTIFY channelsChanged)
    Q_PROPERTY(QVariant messageRecipient READ messageRecipientValue WRITE setMessageRecipientValue NOTIFY messageRecipientChanged)
    Q_PROPERTY(uint messageChannel READ messageChannel WRITE setMessageChannel NOTIFY messageChannelChanged)
    Q_PROPERTY(QVariant loraConfig READ loraConfigValue NOTIFY loraConfigChanged)
    Q_PROPERTY(QString radioSettingsState READ radioSettingsState NOTIFY radioSettingsStateChanged)
    Q_PROPERTY(SettingsTab selectedSettingsTab READ selectedSettingsTab WRITE setSelectedSettingsTab NOTIFY selectedSettingsTabChanged)
    // Not one of the observable properties: read from the settings on every
    // use, announced by the operations that change it.
    Q_PROPERTY(QVariant guardedNodeID READ guardedNodeIDValue NOTIFY guardedNodeChanged)

public:
    // The settings window's tabs.
    enum class SettingsTab { general, base, about };
    Q_ENUM(SettingsTab)

    // Creates the monitors (starting neither), the radio client and the stores,
    // reads the settings, and starts the start-up task: load the stored history
    // and messages, list the ports, and connect to the port of the last
    // successful connection when it is listed.
    explicit ValdrunModel(ValdrunServices services, QObject* parent = nullptr);
    ~ValdrunModel() override;

    BluetoothTrackerManager& bluetoothTrackers() const;
    LocalNetworkBrowser& localNetwork() const;

    // Observable state.
    // In display order: the guarded node first, the others by long name.
    const std::vector<core::MeshNode>& nodes() const;
    // Oldest first.
    const std::vector<core::MeshPosition>& history() const { return history_; }
    const QString& connectionState() const { return connectionState_; }
    // Whether a connection attempt runs: from connect() until its outcome,
    // and at launch until the start-up has chosen whether to connect.
    bool isConnecting() const { return connecting_; }
    const std::optional<QString>& connectedPort() const { return connectedPort_; }
    const QStringList& availablePorts() const { return availablePorts_; }
    // Device path → long name of the base radio last seen there.
    const QMap<QString, QString>& knownBaseNames() const { return knownBaseNames_; }
    const QString& selectedPort() const { return selectedPort_; }
    std::optional<std::uint32_t> selectedNodeID() const { return selectedNodeID_; }
    void setSelectedNodeID(std::optional<std::uint32_t> number);
    // What the error alert shows: the start's notices, then the latest
    // passing alert, as paragraphs; absent when there is nothing.
    const std::optional<QString>& errorMessage() const;
    // The latest passing alert; none clears it, and it alone.
    void setErrorMessage(std::optional<QString> message);
    // The user dismissed the alert: the start's notices go too.
    Q_INVOKABLE void dismissErrorMessage();
    // The guard's state, held by the guarded device (GuardedDevice.h).
    double parkingRadius() const;
    // Also stores the radius in the settings.
    void setParkingRadius(double metres);
    const std::optional<core::MeshPosition>& parkedPosition() const;
    const QString& parkingStatus() const;
    core::GuardProfile guardProfile() const;
    // Also stores the profile in the settings.
    void setGuardProfile(core::GuardProfile profile);
    std::optional<std::uint32_t> localNodeID() const { return localNodeID_; }
    // Oldest first.
    const std::vector<core::MeshMessage>& messages() const { return messages_; }
    // Channel names by channel index.
    const std::map<std::uint32_t, QString>& channels() const { return channels_; }
    // None means everyone.
    std::optional<std::uint32_t> messageRecipient() const { return messageRecipient_; }
    void setMessageRecipient(std::optional<std::uint32_t> number);
    std::uint32_t messageChannel() const { return messageChannel_; }
    void setMessageChannel(std::uint32_t channel);
    const std::optional<core::RadioSettings>& loraConfig() const { return loraConfig_; }
    const QString& radioSettingsState() const { return radioSettingsState_; }
    SettingsTab selectedSettingsTab() const { return selectedSettingsTab_; }
    void setSelectedSettingsTab(SettingsTab tab);

    // The guarded node, read from the settings.
    std::optional<std::uint32_t> guardedNodeID() const;

    // Connection management.
    // Lists the ports again and keeps the selected port consistent with them.
    Q_INVOKABLE void refreshPorts();
    // Connects to `port`, or to the selected port when none is given.
    void connect(std::optional<QString> port = std::nullopt);
    // Stops the bridge and forgets the connection, also for the next start.
    Q_INVOKABLE void disconnect();

    // Messages and radio settings.
    // Sends the text, trimmed, to the chosen recipient on the chosen channel.
    Q_INVOKABLE void sendMessage(const QString& text);
    // The same; `failed` runs, after the failure is shown, when the radio did
    // not take the message, so that the sender can offer the text again.
    void sendMessage(const QString& text, std::function<void()> failed);
    Q_INVOKABLE void requestRadioSettings();
    // Applies the settings and reads them back from the radio 3 s later.
    void applyRadioSettings(const core::RadioSettings& settings);

    // The guarded device: the guard itself is GuardedDevice, which these
    // operations drive.
    void setGuarded(const core::MeshNode& node);
    Q_INVOKABLE void setGuarded(quint32 nodeNumber);
    // Marks the guarded node's current position and arms the guard.
    Q_INVOKABLE void markGuardedPosition();
    Q_INVOKABLE void clearParking();
    Q_INVOKABLE void clearGuardedDevice();

    // "Everyone", the long name, the short name or "!%08x".
    Q_INVOKABLE QString displayName(quint32 number) const;
    // The sidebar's two lists, in display order, without the base radio and
    // the guarded node: nodes heard directly within the last hour, and all
    // the others.
    std::vector<core::MeshNode> directlyHeardNodes() const;
    std::vector<core::MeshNode> otherMeshNodes() const;

signals:
    void nodesChanged();
    void historyChanged();
    void connectionStateChanged();
    void connectingChanged();
    void connectedPortChanged();
    void availablePortsChanged();
    void knownBaseNamesChanged();
    void selectedPortChanged();
    void selectedNodeIDChanged();
    void errorMessageChanged();
    void parkingRadiusChanged();
    void parkedPositionChanged();
    void parkingStatusChanged();
    void guardProfileChanged();
    void localNodeIDChanged();
    void messagesChanged();
    void channelsChanged();
    void messageRecipientChanged();
    void messageChannelChanged();
    void loraConfigChanged();
    void radioSettingsStateChanged();
    void selectedSettingsTabChanged();
    // The guarded node was set or cleared: read guardedNodeID() again.
    void guardedNodeChanged();

private:
    class Impl;

    // The QML forms of the state.
    QVariantList nodeValues() const;
    QVariantList historyValues() const;
    QVariant connectedPortValue() const;
    QVariantMap knownBaseNamesValue() const;
    QVariant selectedNodeIDValue() const;
    void setSelectedNodeIDValue(const QVariant& value);
    QVariant errorMessageValue() const;
    void setErrorMessageValue(const QVariant& value);
    QVariant parkedPositionValue() const;
    QString guardProfileText() const;
    void setGuardProfileText(const QString& text);
    QVariant localNodeIDValue() const;
    QVariantList messageValues() const;
    QVariantList channelValues() const;
    QVariant messageRecipientValue() const;
    void setMessageRecipientValue(const QVariant& value);
    QVariant loraConfigValue() const;
    QVariant guardedNodeIDValue() const;

    // Observable state. The nodes are the node table's, and the guard's state
    // is the guarded device's, both in Impl.
    std::vector<core::MeshPosition> history_;
    QString connectionState_ = qText(core::ConnectionTexts::connecting);
    bool connecting_ = true;
    std::optional<QString> connectedPort_;
    QStringList availablePorts_;
    QMap<QString, QString> knownBaseNames_;
    QString selectedPort_;
    std::optional<std::uint32_t> selectedNodeID_;
    std::optional<std::uint32_t> localNodeID_;
    std::vector<core::MeshMessage> messages_;
    std::map<std::uint32_t, QString> channels_{{0, qText(core::primaryChannelName)}};
    std::optional<std::uint32_t> messageRecipient_;
    std::uint32_t messageChannel_ = 0;
    std::optional<core::RadioSettings> loraConfig_;
    QString radioSettingsState_ = qText(core::RadioSettingsTexts::waitingForRadio);
    SettingsTab selectedSettingsTab_ = SettingsTab::general;

    // Everything else: services, monitors, radio client, stores, node table,
    // the guarded device.
    std::unique_ptr<Impl> impl_;
};

}  // namespace valdrun

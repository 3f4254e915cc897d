#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "Valdrun/panes/WindowSections.h"
#include "Valdrun/panes/maps/MeshMapWindowState.h"
#include "core/LocalNetworkDevice.h"
#include "core/MeshNode.h"
#include "jsonwire/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#endif

class QSettings;

namespace valdrun {

class BluetoothTrackerManager;
class LocalNetworkBrowser;
class ValdrunModel;

// The state of one main window that all its panes share, and the rules that
// keep it: which section is shown (kept in the settings), Map or Messages,
// the Bluetooth and local-network selections, the message draft, and what
// the window keeps for its mesh map (`map()`: the first fit, the node whose
// movement path is drawn, the region kept in the settings, the fit requests).
//
// It also starts and stops the two monitors as sections come and go (at most
// one of them runs because of the window) and keeps the sidebar selections
// valid when the tracked devices change.
//
// Pane presenters read and write it through its C++ interface; QML reads the
// few properties the frame needs. Each main window has its own; a new window
// starts from the initial values (and the section kept in the settings).
class ContentViewState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A main window's state is made with the window.")
    Q_PROPERTY(int sectionIndex READ sectionIndex WRITE setSectionIndex NOTIFY networkChanged)
    Q_PROPERTY(QStringList sectionTitles READ sectionTitles CONSTANT)
    Q_PROPERTY(bool isBluetooth READ isBluetooth NOTIFY networkChanged)
    Q_PROPERTY(bool isLocalNetwork READ isLocalNetwork NOTIFY networkChanged)
    Q_PROPERTY(bool isMeshtastic READ isMeshtastic NOTIFY networkChanged)
    // The sidebar column's title.
    Q_PROPERTY(QString sidebarTitle READ sidebarTitle NOTIFY networkChanged)
    Q_PROPERTY(int meshtasticSectionIndex READ meshtasticSectionIndex WRITE setMeshtasticSectionIndex NOTIFY
                   meshtasticSectionChanged)
    Q_PROPERTY(QStringList meshtasticSectionTitles READ meshtasticSectionTitles CONSTANT)
    // The Meshtastic section shows its messages (else its map).
    Q_PROPERTY(bool showsMessages READ showsMessages NOTIFY meshtasticSectionChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)

public:
    ContentViewState(ValdrunModel& model, BluetoothTrackerManager& bluetoothTrackers,
                     LocalNetworkBrowser& localNetwork, QSettings& defaults, QObject* parent = nullptr);

    ValdrunModel& model() const { return model_; }
    BluetoothTrackerManager& bluetoothTrackers() const { return bluetoothTrackers_; }
    LocalNetworkBrowser& localNetwork() const { return localNetwork_; }

    // Run once the window is on screen: starts the section's monitor and
    // checks its selection; from then on section changes and changes of the
    // tracked devices are followed.
    void windowShown();

    // The section shown; kept in the setting "main.selectedNetwork".
    NetworkSection network() const { return network_; }
    void setNetwork(NetworkSection network);

    MeshtasticSection meshtasticSection() const { return meshtasticSection_; }
    void setMeshtasticSection(MeshtasticSection section);

    // Written by the Bluetooth sidebar; a live device and its tracked record
    // share one identifier.
    const std::optional<jsonwire::Uuid>& selectedBluetoothID() const { return selectedBluetoothID_; }
    void setSelectedBluetoothID(std::optional<jsonwire::Uuid> id);

    // Written by the local-network sidebar.
    const std::optional<std::string>& selectedLocalNetworkID() const { return selectedLocalNetworkID_; }
    void setSelectedLocalNetworkID(std::optional<std::string> id);
    // The first listed device with the selected id, if any.
    std::optional<core::LocalNetworkDevice> selectedLocalNetworkDevice() const;

    // The first of the model's nodes with the selected node number, if any.
    std::optional<core::MeshNode> selectedNode() const;

    // The message composer's text.
    const QString& draft() const { return draft_; }
    void setDraft(const QString& draft);

    // What the window keeps for its mesh map. Choosing another node clears
    // its movement node.
    MeshMapWindowState& map() const { return *map_; }

    // Starts the section's monitor unless it already runs (nothing for Meshtastic).
    void activateScanning(NetworkSection section);
    // Stops the section's monitor (the finder, if it runs, rather than only the
    // scan); leaving Bluetooth always switches the finder sound off.
    void deactivateScanning(NetworkSection section);
    // Keeps a Bluetooth selection that is tracked or heard in this scan;
    // otherwise selects the first tracked device, or none.
    void selectFirstTrackedBluetoothDeviceIfNeeded();
    // Keeps a local-network selection that is listed at all; otherwise selects
    // the first tracked device, or none.
    void selectFirstTrackedLocalNetworkDeviceIfNeeded();

    // For QML.
    int sectionIndex() const { return static_cast<int>(network_); }
    void setSectionIndex(int index);
    static QStringList sectionTitles();
    bool isBluetooth() const { return network_ == NetworkSection::bluetooth; }
    bool isLocalNetwork() const { return network_ == NetworkSection::localNetwork; }
    bool isMeshtastic() const { return network_ == NetworkSection::meshtastic; }
    QString sidebarTitle() const;
    int meshtasticSectionIndex() const { return static_cast<int>(meshtasticSection_); }
    void setMeshtasticSectionIndex(int index);
    static QStringList meshtasticSectionTitles();
    bool showsMessages() const { return isMeshtastic() && meshtasticSection_ == MeshtasticSection::messages; }

signals:
    void networkChanged();
    void meshtasticSectionChanged();
    void selectedBluetoothIDChanged();
    void selectedLocalNetworkIDChanged();
    void draftChanged();

private:
    std::vector<jsonwire::Uuid> trackedBluetoothIDs() const;
    std::vector<std::string> trackedLocalNetworkIDs() const;
    void trackedBluetoothDevicesChanged();
    void localNetworkDevicesChanged();
    void selectedNodeChanged();

    ValdrunModel& model_;
    BluetoothTrackerManager& bluetoothTrackers_;
    LocalNetworkBrowser& localNetwork_;
    QSettings& defaults_;

    bool shown_ = false;
    NetworkSection network_ = NetworkSection::meshtastic;
    MeshtasticSection meshtasticSection_ = MeshtasticSection::map;
    std::optional<jsonwire::Uuid> selectedBluetoothID_;
    std::optional<std::string> selectedLocalNetworkID_;
    QString draft_;
    // A child of this object.
    MeshMapWindowState* map_;

    // What the change observers compare with: the values last seen.
    std::vector<jsonwire::Uuid> lastTrackedBluetoothIDs_;
    std::vector<std::string> lastTrackedLocalNetworkIDs_;
    std::optional<std::uint32_t> lastSelectedNodeID_;
};

}  // namespace valdrun

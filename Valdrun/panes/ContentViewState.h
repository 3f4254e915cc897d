#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "Valdrun/panes/WindowSections.h"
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
// keep it: which section is shown (kept in the user defaults), Map or
// Messages, the Bluetooth and local-network selections, the message draft,
// the map's first fit, the node whose movement path is drawn and the map
// region saved in the user defaults.
//
// It also starts and stops the two monitors as sections come and go (at most
// one of them runs because of the window) and keeps the sidebar selections
// valid when the tracked devices change.
//
// Pane presenters read and write it through its C++ interface; QML reads the
// few properties the frame needs. Each main window has its own; a new window
// starts from the initial values (and the section kept in the user defaults).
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

    // The section shown; kept in the user default "main.selectedNetwork".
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

    // The map's automatic first fit has happened in this window.
    bool hasFittedMeshtasticDevices() const { return hasFittedMeshtasticDevices_; }
    void setHasFittedMeshtasticDevices(bool fitted);

    // The node whose movement path the map draws; choosing another node clears it.
    std::optional<std::uint32_t> movementNodeID() const { return movementNodeID_; }
    void setMovementNodeID(std::optional<std::uint32_t> node);

    // The map region kept in the user defaults ("map.*").
    bool hasSavedMapRegion() const { return hasSavedMapRegion_; }
    double savedMapLatitude() const { return savedMapLatitude_; }
    double savedMapLongitude() const { return savedMapLongitude_; }
    double savedMapLatitudeDelta() const { return savedMapLatitudeDelta_; }
    double savedMapLongitudeDelta() const { return savedMapLongitudeDelta_; }
    // Keeps a region the map has settled on: centre, spans, then the flag.
    void saveMapRegion(double latitude, double longitude, double latitudeDelta, double longitudeDelta);

    // The toolbar's fit button: the map answers by fitting its camera to the
    // positioned nodes (minimum span 0.02°).
    void fitMeshtasticDevices() { emit fitMeshtasticDevicesRequested(); }
    // Moves the map's camera, animated, to frame `positions` with spans of at
    // least `minimumSpan` degrees; the map answers.
    void fitPositions(const std::vector<core::MeshPosition>& positions, double minimumSpan) {
        emit fitPositionsRequested(positions, minimumSpan);
    }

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
    void hasFittedMeshtasticDevicesChanged();
    void movementNodeIDChanged();
    void savedMapRegionChanged();
    void fitMeshtasticDevicesRequested();
    void fitPositionsRequested(const std::vector<core::MeshPosition>& positions, double minimumSpan);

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
    bool hasFittedMeshtasticDevices_ = false;
    std::optional<std::uint32_t> movementNodeID_;
    bool hasSavedMapRegion_ = false;
    double savedMapLatitude_ = 0;
    double savedMapLongitude_ = 0;
    double savedMapLatitudeDelta_ = 0.1;
    double savedMapLongitudeDelta_ = 0.1;

    // What the change observers compare with: the values last seen.
    std::vector<jsonwire::Uuid> lastTrackedBluetoothIDs_;
    std::vector<std::string> lastTrackedLocalNetworkIDs_;
    std::optional<std::uint32_t> lastSelectedNodeID_;
};

}  // namespace valdrun

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "Valdrun/platform/Clock.h"
#include "core/RadioSettings.h"

#include <memory>
#include <optional>
#include <vector>
#endif

namespace valdrun {

class ValdrunModel;

// The settings window's Base tab: the bridge's install state, the base
// radio's connection and status, the USB ports, and an editor of the radio's
// LoRa settings.
//
// The editor changes a working copy; nothing reaches the radio until the user
// asks to apply it and confirms the summary of the changes. Each new
// `loraConfig` of the model replaces the working copy while the tab is shown,
// and the USB ports are listed again every 2 s while it is shown.
class RadioSettingsPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base radio settings are made with their window.")
    // Set by the view: the tab is on screen.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

    Q_PROPERTY(QString bridgeStatus READ bridgeStatus NOTIFY connectionChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectionChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY connectionChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY connectionChanged)
    Q_PROPERTY(QString portCountText READ portCountText NOTIFY connectionChanged)
    Q_PROPERTY(QString portCountSymbol READ portCountSymbol NOTIFY connectionChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY connectionChanged)

    Q_PROPERTY(bool hasWorkingCopy READ hasWorkingCopy NOTIFY workingCopyChanged)
    Q_PROPERTY(QStringList regionLabels READ regionLabels CONSTANT)
    // -1 while the working copy's region is not a choice (unset).
    Q_PROPERTY(int regionIndex READ regionIndex WRITE setRegionIndex NOTIFY workingCopyChanged)
    Q_PROPERTY(QStringList presetLabels READ presetLabels CONSTANT)
    Q_PROPERTY(int presetIndex READ presetIndex WRITE setPresetIndex NOTIFY workingCopyChanged)
    Q_PROPERTY(int hopLimit READ hopLimit WRITE setHopLimit NOTIFY workingCopyChanged)
    Q_PROPERTY(QString hopLimitLabel READ hopLimitLabel NOTIFY workingCopyChanged)
    Q_PROPERTY(int channelNum READ channelNum WRITE setChannelNum NOTIFY workingCopyChanged)
    Q_PROPERTY(QString frequencySlotLabel READ frequencySlotLabel NOTIFY workingCopyChanged)
    Q_PROPERTY(bool txEnabled READ txEnabled WRITE setTxEnabled NOTIFY workingCopyChanged)
    Q_PROPERTY(bool rxBoostedGain READ rxBoostedGain WRITE setRxBoostedGain NOTIFY workingCopyChanged)
    Q_PROPERTY(int txPower READ txPower WRITE setTxPower NOTIFY workingCopyChanged)
    Q_PROPERTY(QString transmitPowerLabel READ transmitPowerLabel NOTIFY workingCopyChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY workingCopyChanged)
    Q_PROPERTY(QString changeSummary READ changeSummary NOTIFY workingCopyChanged)
    Q_PROPERTY(bool showingConfirmation READ showingConfirmation NOTIFY showingConfirmationChanged)

public:
    // The refresh timer comes from `clock`.
    RadioSettingsPresenter(ValdrunModel& model, Clock& clock, QObject* parent = nullptr);
    ~RadioSettingsPresenter() override;

    bool shown() const { return shown_; }
    // Shown: lists the ports, asks the radio for its settings, takes the
    // settings already known as the working copy and starts the 2 s port
    // refresh. Hidden: stops the refresh.
    void setShown(bool shown);

    QString bridgeStatus() const;
    bool isConnected() const;
    // The connected port's path, or "Not connected".
    QString connectionText() const;
    QString statusText() const;
    // Shown only while no port is connected.
    QString portCountText() const;
    QString portCountSymbol() const;
    QString caption() const;

    Q_INVOKABLE void scanAgain();
    Q_INVOKABLE void readFromRadio();
    Q_INVOKABLE void disconnect();

    const std::optional<core::RadioSettings>& workingCopy() const { return workingCopy_; }
    bool hasWorkingCopy() const { return workingCopy_.has_value(); }
    static QStringList regionLabels();
    int regionIndex() const;
    void setRegionIndex(int index);
    static QStringList presetLabels();
    int presetIndex() const;
    void setPresetIndex(int index);
    int hopLimit() const;
    void setHopLimit(int hops);
    QString hopLimitLabel() const;
    int channelNum() const;
    void setChannelNum(int slot);
    QString frequencySlotLabel() const;
    bool txEnabled() const;
    void setTxEnabled(bool enabled);
    bool rxBoostedGain() const;
    void setRxBoostedGain(bool enabled);
    int txPower() const;
    void setTxPower(int dBm);
    QString transmitPowerLabel() const;

    bool hasChanges() const;
    QString changeSummary() const;
    Q_INVOKABLE void applyRecommended();

    // "Apply to Radio" asks for confirmation; "Apply" sends the working copy,
    // "Cancel" only closes the question.
    bool showingConfirmation() const { return showingConfirmation_; }
    Q_INVOKABLE void requestApply();
    Q_INVOKABLE void confirmApply();
    Q_INVOKABLE void cancelApply();

signals:
    void shownChanged();
    void connectionChanged();
    void workingCopyChanged();
    void showingConfirmationChanged();

private:
    template <class F>
    void edit(F change);
    void setWorkingCopy(std::optional<core::RadioSettings> settings);
    void loraConfigChanged();
    void setShowingConfirmation(bool showing);

    ValdrunModel& model_;
    std::unique_ptr<Timer> portRefresh_;
    bool shown_ = false;
    std::optional<core::RadioSettings> workingCopy_;
    bool showingConfirmation_ = false;
};

}  // namespace valdrun

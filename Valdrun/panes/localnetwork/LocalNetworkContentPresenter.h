#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class ContentViewState;
class DisplayClock;
class LocalNetworkBrowser;

// The Local Network content column: the selected device as a large summary
// with a button that tracks it, or an empty state that says whether browsing
// runs.
class LocalNetworkContentPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Local Network content is made with its window.")
    // Else the empty state.
    Q_PROPERTY(bool showsDevice READ showsDevice NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyDescription READ emptyDescription NOTIFY changed)
    Q_PROPERTY(QString kindSymbol READ kindSymbol NOTIFY changed)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString availability READ availability NOTIFY changed)
    // Empty when the device announced no service.
    Q_PROPERTY(QString serviceSummary READ serviceSummary NOTIFY changed)
    Q_PROPERTY(bool isTracked READ isTracked NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)

public:
    // The display clock advances on every signal of the monitor.
    LocalNetworkContentPresenter(LocalNetworkBrowser& monitor, ContentViewState& state, DisplayClock& clock,
                                 QObject* parent = nullptr);

    bool showsDevice() const;
    QString emptyTitle() const;
    QString emptyDescription() const;
    QString kindSymbol() const;
    bool isOnline() const;
    QString name() const;
    // "Available on this network" or "Not currently available".
    QString availability() const;
    QString serviceSummary() const;
    bool isTracked() const;
    QString note() const;

    Q_INVOKABLE void track();

signals:
    void changed();

private:
    LocalNetworkBrowser& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
};

}  // namespace valdrun

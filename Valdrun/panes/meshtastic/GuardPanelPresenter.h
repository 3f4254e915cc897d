#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/panes/meshtastic/CoalescedRefresh.h"

#include <optional>

namespace valdrun {

class ContentViewState;
class DisplayClock;

// The guard panel of the guarded node's inspector: its profile, whether its
// latest position lies in the marked area (with the distance and the alarm
// status), the radius of that area, and marking, clearing and ending the
// guard. Everything is the model's; the panel keeps nothing.
class GuardPanelPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The guard panel is made with its window.")
    Q_PROPERTY(QStringList profileTitles READ profileTitles CONSTANT)
    Q_PROPERTY(QStringList profileSymbols READ profileSymbols CONSTANT)
    Q_PROPERTY(int profileIndex READ profileIndex WRITE setProfileIndex NOTIFY changed)
    Q_PROPERTY(bool showsPositionCheck READ showsPositionCheck NOTIFY changed)
    Q_PROPERTY(bool isInside READ isInside NOTIFY changed)
    Q_PROPERTY(QString checkText READ checkText NOTIFY changed)
    Q_PROPERTY(QString checkSymbol READ checkSymbol NOTIFY changed)
    Q_PROPERTY(QString checkColour READ checkColour NOTIFY changed)
    Q_PROPERTY(QString distance READ distance NOTIFY changed)
    Q_PROPERTY(QString alarm READ alarm NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QString radiusText READ radiusText NOTIFY changed)
    Q_PROPERTY(double minimumRadius READ minimumRadius CONSTANT)
    Q_PROPERTY(double maximumRadius READ maximumRadius CONSTANT)
    Q_PROPERTY(double radiusStep READ radiusStep CONSTANT)
    Q_PROPERTY(QString markButtonTitle READ markButtonTitle NOTIFY changed)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)

public:
    GuardPanelPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent = nullptr);

    static QStringList profileTitles();
    static QStringList profileSymbols();
    int profileIndex() const;
    void setProfileIndex(int index);

    // A position is marked and the inspected node has a position.
    bool showsPositionCheck() const;
    bool isInside() const;
    QString checkText() const;
    QString checkSymbol() const;
    QString checkColour() const;
    QString distance() const;
    QString alarm() const;

    double radius() const;
    void setRadius(double metres);
    QString radiusText() const;
    static double minimumRadius();
    static double maximumRadius();
    static double radiusStep();

    QString markButtonTitle() const;
    bool showsClear() const;

    Q_INVOKABLE void mark();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void stopGuarding();

signals:
    void changed();

private:
    // Metres from the marked position to the inspected node's latest one
    // that can lie on Earth.
    std::optional<double> markedDistance() const;

    ContentViewState& state_;
    CoalescedRefresh announce_{*this, [this] { emit changed(); }};
};

}  // namespace valdrun

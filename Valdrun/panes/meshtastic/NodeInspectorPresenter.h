#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/panes/meshtastic/CoalescedRefresh.h"

namespace valdrun {

class ContentViewState;
class DisplayClock;

// The Meshtastic inspector: the selected node's header, its status facts,
// whether it shows the guard panel (the guarded node) or the Message and
// Guard This Device buttons, its latest position and the control that shows
// its path of the last 24 hours on the map.
//
// Without a selected node (or one no longer listed) `hasNode` is false and
// every text is empty.
class NodeInspectorPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inspector is made with its window.")
    Q_PROPERTY(bool hasNode READ hasNode NOTIFY changed)
    Q_PROPERTY(QString iconSymbol READ iconSymbol NOTIFY changed)
    Q_PROPERTY(QString iconColour READ iconColour NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString lastSeen READ lastSeen NOTIFY changed)
    Q_PROPERTY(QString power READ power NOTIFY changed)
    Q_PROPERTY(QString signal READ signal NOTIFY changed)
    Q_PROPERTY(QString hops READ hops NOTIFY changed)
    Q_PROPERTY(QString connection READ connection NOTIFY changed)
    Q_PROPERTY(QString hardware READ hardware NOTIFY changed)
    Q_PROPERTY(bool isGuarded READ isGuarded NOTIFY changed)
    Q_PROPERTY(bool showsGuardButton READ showsGuardButton NOTIFY changed)
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)
    Q_PROPERTY(QString latitude READ latitude NOTIFY changed)
    Q_PROPERTY(QString longitude READ longitude NOTIFY changed)
    Q_PROPERTY(QString received READ received NOTIFY changed)
    Q_PROPERTY(QString recordedPoints READ recordedPoints NOTIFY changed)
    Q_PROPERTY(QString recentPoints READ recentPoints NOTIFY changed)
    Q_PROPERTY(QString movementButtonTitle READ movementButtonTitle NOTIFY changed)
    Q_PROPERTY(bool canToggleMovement READ canToggleMovement NOTIFY changed)
    Q_PROPERTY(QString movementToolTip READ movementToolTip NOTIFY changed)

public:
    NodeInspectorPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent = nullptr);

    bool hasNode() const;
    QString iconSymbol() const;
    QString iconColour() const;
    QString title() const;
    QString subtitle() const;
    QString lastSeen() const;
    QString power() const;
    QString signal() const;
    QString hops() const;
    QString connection() const;
    QString hardware() const;
    // The guard panel shows instead of the buttons.
    bool isGuarded() const;
    // The base radio cannot guard itself.
    bool showsGuardButton() const;
    bool hasPosition() const;
    QString latitude() const;
    QString longitude() const;
    QString received() const;
    QString recordedPoints() const;
    QString recentPoints() const;
    QString movementButtonTitle() const;
    bool canToggleMovement() const;
    QString movementToolTip() const;

    Q_INVOKABLE void message();
    Q_INVOKABLE void guardDevice();
    // Hides the node's path, or shows it and moves the map to frame it.
    Q_INVOKABLE void toggleMovement();

signals:
    void changed();

private:
    std::size_t recentPositionCount() const;

    ContentViewState& state_;
    DisplayClock& clock_;
    CoalescedRefresh announce_{*this, [this] { emit changed(); }};
};

}  // namespace valdrun

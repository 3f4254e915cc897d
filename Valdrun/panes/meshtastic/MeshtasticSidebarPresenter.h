#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/panes/meshtastic/CoalescedRefresh.h"

namespace valdrun {

class ContentViewState;
class DisplayClock;
class MeshSidebarListModel;

// The Meshtastic sidebar: the notice that no USB radio is listed, the USB
// devices to verify and connect, or the node list in its sections with the
// row of each node; and the connection footer. Selecting a row selects the
// node in the model; the rows' context menus message or guard a node.
//
// Every text follows the model, once per turn of the event loop however many
// changes it announced, and is measured against the display clock's "now"
// (when a node was last heard, whether it was heard directly).
class MeshtasticSidebarPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sidebar is made with its window.")
    Q_PROPERTY(Content content READ content NOTIFY changed)
    // The listed USB devices: maps with "path", "title" and "fileName".
    Q_PROPERTY(QVariantList ports READ ports NOTIFY changed)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY changed)
    Q_PROPERTY(valdrun::MeshSidebarListModel* nodeList READ nodeList CONSTANT)
    // The selected node's number; undefined while none is selected.
    Q_PROPERTY(QVariant selectedNodeID READ selectedNodeID NOTIFY changed)
    // The first row showing the selected node; -1 when none does.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)
    Q_PROPERTY(QString connectionState READ connectionState NOTIFY changed)
    // The connected port's path; empty while none is connected.
    Q_PROPERTY(QString connectedPort READ connectedPort NOTIFY changed)

public:
    // Upper case, as QML reads enumerations.
    enum class Content { NoPorts, Ports, Nodes };
    Q_ENUM(Content)

    MeshtasticSidebarPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent = nullptr);
    ~MeshtasticSidebarPresenter() override;

    Content content() const;
    QVariantList ports() const;
    // Every "Verify & Connect" waits while a connection attempt runs.
    bool canVerify() const;
    MeshSidebarListModel* nodeList() const { return rows_; }
    MeshSidebarListModel& rows() const { return *rows_; }
    QVariant selectedNodeID() const;
    int selectedRow() const;
    QString connectionState() const;
    QString connectedPort() const;

    // "Scan Again" and "Scan": lists the ports again.
    Q_INVOKABLE void scan();
    Q_INVOKABLE void verifyAndConnect(const QString& port);
    Q_INVOKABLE void disconnectBase();
    Q_INVOKABLE void select(quint32 number);
    // Selects the node row `step` rows from the selected one (the first node
    // row when none is selected), for the arrow keys.
    Q_INVOKABLE void selectNext(int step);
    Q_INVOKABLE void message(quint32 number);
    Q_INVOKABLE void guardDevice(quint32 number);

    // The title of a USB device: the name of the base radio last seen there,
    // else the port's own label.
    QString portTitle(const QString& port) const;

signals:
    void changed();

private:
    void refresh();

    ContentViewState& state_;
    DisplayClock& clock_;
    MeshSidebarListModel* rows_;
    CoalescedRefresh refreshSoon_{*this, [this] { refresh(); }};
};

}  // namespace valdrun

#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/ui/RowListModel.h"

#ifndef Q_MOC_RUN
#include "core/MeshSidebarRules.h"

#include <vector>
#endif

namespace valdrun {

// The rows of the Meshtastic sidebar's node list, as the list view reads them:
// the base station's port, the nodes section by section, and the notice of an
// empty mesh. The sidebar's presenter computes the rows; this model hands
// them to the view and announces what changed.
class MeshSidebarListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The node list is made by the sidebar's presenter.")

public:
    // What a row shows; upper case, as QML reads enumerations.
    enum class Kind { BaseStation, Node, Notice };
    Q_ENUM(Kind)

    enum Role {
        SectionRole = Qt::UserRole + 1,  // the section's title ("" for the notice)
        KindRole,                        // a Kind
        NodeNumberRole,
        TitleRole,     // the node's name; the port's title
        SubtitleRole,  // when the node was last heard; the port's file name
        BatteryRole,   // "· 87%", or ""
        SymbolRole,    // the leading symbol's name
        SymbolColourRole,  // a theme colour's name
        BadgesRole,    // the badge, if any, as the device rows' badges: maps of symbol, colour and tooltip
        HasMenuRole,   // a node row other than the base radio's own
    };

    struct Row {
        core::MeshSidebarRow place;
        QString title;
        QString subtitle;
        QString battery;
        QString symbol;
        QString symbolColour;
        QVariantList badges;

        friend bool operator==(const Row&, const Row&) = default;
    };

    using RowListModel::RowListModel;

    const std::vector<Row>& rows() const { return rows_; }
    // Shows `rows`, following them row by row.
    void setRows(std::vector<Row> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Row> rows_;
};

}  // namespace valdrun

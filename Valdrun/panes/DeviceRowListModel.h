#pragma once

#include "Valdrun/platform/Utf8Text.h"

#include "Valdrun/ui/RowListModel.h"

#include "core/PaneSymbols.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace valdrun {

// One row of a device sidebar, as drawn: everything is computed by the
// sidebar's presenter, the row only lays it out.
struct DeviceRow {
    QString id;             // the device's identifier, as text
    QString section;        // the title of the section the row belongs to
    QString name;           // as the device announced it, for display (shownName): plain text
    QString subtitle;
    QString symbol;         // name of the leading symbol
    QString symbolColour;   // theme colour name of that symbol
    QVariantList badges;    // maps of symbol, colour and tooltip, in order

    void setSymbol(const core::ColouredSymbol& coloured) {
        symbol = qText(coloured.symbol);
        symbolColour = qText(coloured.colour);
    }

    friend bool operator==(const DeviceRow&, const DeviceRow&) = default;
};

// The rows of a device sidebar for a ListView with sections; `setRows`
// follows a new list row by row.
class DeviceRowListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Device rows are made by a sidebar's presenter.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SectionRole,
        NameRole,
        SubtitleRole,
        SymbolRole,
        SymbolColourRole,
        BadgesRole,
    };

    explicit DeviceRowListModel(QObject* parent = nullptr);

    const std::vector<DeviceRow>& rows() const { return rows_; }
    void setRows(std::vector<DeviceRow> rows);
    int count() const { return static_cast<int>(rows_.size()); }
    // The row of the device with this id, or -1.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<DeviceRow> rows_;
};

}  // namespace valdrun

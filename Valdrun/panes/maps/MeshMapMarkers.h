#pragma once

#include "Valdrun/ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "core/MeshMapContent.h"

#include <vector>
#endif

namespace valdrun {

// The mesh map's node markers, one row per node with a position, keyed by the
// node number. `setMarkers` follows a new list row by row (inserted, changed,
// removed) while the kept nodes stay in order, so a position report moves one
// marker and leaves the others alone; anything else resets the list.
class MeshMapMarkers : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The markers are made by the mesh map's presenter.")

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        TitleRole,
        LatitudeRole,
        LongitudeRole,
        ColourRole,
        SymbolRole,
    };

    explicit MeshMapMarkers(QObject* parent = nullptr);

    const std::vector<core::MeshMapMarker>& markers() const { return markers_; }
    void setMarkers(std::vector<core::MeshMapMarker> markers);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<core::MeshMapMarker> markers_;
};

}  // namespace valdrun

#pragma once

#include <QAbstractListModel>

#ifndef Q_MOC_RUN
#include "jsonwire/Uuid.h"

#include <vector>
#endif

namespace valdrun {

class DisplayClock;
class ValdrunModel;

// The model's messages as the messages view lists them, oldest first, one
// bubble each: the text, who sent it, the channel's name, the header's parts
// and the time. Names are looked up when a bubble is drawn; a new message
// arrives as an inserted row, so the list keeps its place.
class MessageListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        MessageIDRole = Qt::UserRole + 1,
        TextRole,
        SenderRole,   // the sender's display name
        ChannelRole,  // the name the channel is shown under; "" when it is not in the table
        ShowsSenderRole,
        ShowsChannelRole,
        IsOutgoingRole,
        TimeRole,  // the short time of day
    };

    MessageListModel(ValdrunModel& model, DisplayClock& clock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void messagesChanged();
    void namesChanged();

    ValdrunModel& model_;
    DisplayClock& clock_;
    std::vector<jsonwire::Uuid> shown_;  // the messages' ids, as the view knows them
};

}  // namespace valdrun

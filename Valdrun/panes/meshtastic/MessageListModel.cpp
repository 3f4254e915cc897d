/*
 * Mirrors the model's messages as list rows for the messages view. shown_ keeps the ids the view
 * has been told about. When the messages change, a pure append becomes a row insertion and any
 * other difference resets the whole list. Texts are read from the model each time data is asked
 * for, so renamed nodes or channels only need a dataChanged on the name roles.
 */
#include "Valdrun/panes/meshtastic/MessageListModel.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/MeshChannelNames.h"
#include "core/MessagesViewRules.h"

#include <algorithm>

namespace valdrun {

namespace {

// Collects the messages' ids in the same order, for comparing against shown_.
std::vector<jsonwire::Uuid> idsOf(const std::vector<core::MeshMessage>& messages) {
    std::vector<jsonwire::Uuid> ids;
    ids.reserve(messages.size());
    for (const auto& message : messages) ids.push_back(message.id());
    return ids;
}

}  // namespace

MessageListModel::MessageListModel(ValdrunModel& model, DisplayClock& clock, QObject* parent)
    : QAbstractListModel(parent), model_(model), clock_(clock), shown_(idsOf(model.messages())) {
    // Node and channel changes only touch names. Message changes may add or replace rows.
    connect(&model_, &ValdrunModel::messagesChanged, this, &MessageListModel::messagesChanged);
    connect(&model_, &ValdrunModel::nodesChanged, this, &MessageListModel::namesChanged);
    connect(&model_, &ValdrunModel::channelsChanged, this, &MessageListModel::namesChanged);
}

void MessageListModel::messagesChanged() {
    const auto& messages = model_.messages();
    // An append needs more messages than shown and every shown id to match the start of the list.
    // Shown [a, b] with messages [a, b, c] inserts row 2. Messages [b, c, d] reset the list.
    const bool appended = messages.size() > shown_.size() &&
                          std::equal(shown_.begin(), shown_.end(), messages.begin(),
                                     [](const jsonwire::Uuid& id, const core::MeshMessage& m) { return id == m.id(); });
    if (!appended) {
        // Ids that are the same and in the same order emit nothing. A shorter or reordered list
        // resets.
        if (idsOf(messages) == shown_) return;
        beginResetModel();
        shown_ = idsOf(messages);
        endResetModel();
        return;
    }
    // The first new row is the old count: 2 shown and 5 messages insert rows 2 to 4. shown_ grows
    // between begin and end, as Qt's insertion protocol requires.
    const int first = static_cast<int>(shown_.size());
    beginInsertRows(QModelIndex(), first, static_cast<int>(messages.size()) - 1);
    for (std::size_t i = shown_.size(); i < messages.size(); ++i) shown_.push_back(messages[i].id());
    endInsertRows();
}

void MessageListModel::namesChanged() {
    // With no rows there is no valid range; index(-1) would be invalid.
    if (shown_.empty()) return;
    emit dataChanged(index(0), index(rowCount() - 1), {SenderRole, ChannelRole, ShowsChannelRole});
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto& messages = model_.messages();
    const auto row = static_cast<std::size_t>(index.row());
    // Returns nothing for a row beyond the model's current list.
    if (row >= messages.size()) return {};
    const core::MeshMessage& message = messages[row];
    const auto& channels = model_.channels();
    const auto channel = channels.find(message.channel());
    // The header parts depend on whether the message's channel is in the model's table.
    const auto header = core::MessagesView::bubbleHeader(message, channel != channels.end());
    switch (role) {
    case MessageIDRole: return QString::fromStdString(message.id().toString());
    case TextRole: return QString::fromStdString(message.text());
    case SenderRole: return model_.displayName(message.sender());
    case ChannelRole:
        return channel != channels.end()
                   ? QString::fromStdString(core::shownChannelName(channel->first, channel->second.toStdString()))
                   : QString();
    case ShowsSenderRole: return header.showsSender;
    case ShowsChannelRole: return header.showsChannel;
    case IsOutgoingRole: return message.isOutgoing();
    case TimeRole: return clock_.timeText(message.timestamp());
    default: return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{MessageIDRole, "messageID"},     {TextRole, "text"},
            {SenderRole, "sender"},           {ChannelRole, "channel"},
            {ShowsSenderRole, "showsSender"}, {ShowsChannelRole, "showsChannel"},
            {IsOutgoingRole, "isOutgoing"},   {TimeRole, "time"}};
}

}  // namespace valdrun

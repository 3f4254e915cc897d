#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/panes/meshtastic/CoalescedRefresh.h"

class QAbstractItemModel;

namespace valdrun {

class ContentViewState;
class DisplayClock;
class MessageListModel;

// The messages view: the recipient and channel pickers (the model's choices),
// the list of messages, and the composer, whose text is the window's draft.
//
// The composer sends only while its text, trimmed of white space and line
// breaks, is not empty; the send button also needs a radio, Return does not
// (the model then reports in its alert that nothing was sent). It clears its
// field at once; should the radio not take the message, the text comes back
// to the field unless something new was typed meanwhile.
class MessagesPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The messages view is made with its window.")
    Q_PROPERTY(QAbstractItemModel* messageList READ messageList CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    // "Everyone", a divider, then one entry per node but the base radio's own,
    // and last the chosen node when the mesh no longer lists it (shown by its
    // number): maps with "title" and "divider".
    Q_PROPERTY(QVariantList recipientEntries READ recipientEntries NOTIFY changed)
    // The entry of the chosen recipient; -1 when the choice is not listed.
    Q_PROPERTY(int recipientIndex READ recipientIndex NOTIFY changed)
    // One entry per channel, by ascending index, the chosen channel among
    // them also when the radio did not report it ("Channel 2"): maps with
    // "title", the name the channel is shown under.
    Q_PROPERTY(QVariantList channelEntries READ channelEntries NOTIFY changed)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY changed)
    // A direct message has no channel to choose.
    Q_PROPERTY(bool canChooseChannel READ canChooseChannel NOTIFY changed)
    // The draft holds more than white space.
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

public:
    MessagesPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent = nullptr);

    QAbstractItemModel* messageList() const;
    bool isEmpty() const;
    QVariantList recipientEntries() const;
    int recipientIndex() const;
    QVariantList channelEntries() const;
    int channelIndex() const;
    bool canChooseChannel() const;
    bool hasText() const;
    bool canSend() const;

    // By entry index; the divider chooses nothing.
    Q_INVOKABLE void chooseRecipient(int index);
    Q_INVOKABLE void chooseChannel(int index);
    // The send button and Return.
    Q_INVOKABLE void sendDraft();

signals:
    void changed();

private:
    ContentViewState& state_;
    MessageListModel* messages_;
    CoalescedRefresh announce_{*this, [this] { emit changed(); }};
};

}  // namespace valdrun

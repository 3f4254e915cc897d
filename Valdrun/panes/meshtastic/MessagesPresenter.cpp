#include "Valdrun/panes/meshtastic/MessagesPresenter.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/meshtastic/MessageListModel.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/MeshChannelNames.h"
#include "core/MessagesViewRules.h"

#include <QPointer>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace valdrun {

namespace {

// "Everyone" and the divider come before the nodes.
constexpr int firstNodeEntry = 2;

QVariantMap entry(const QString& title, bool divider = false) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("divider"), divider}};
}

// The nodes a message can go to, and after them the stored recipient when
// the mesh no longer lists it (a node of a radio used before): the picker
// always shows where the next message goes.
std::vector<std::uint32_t> recipientNodes(const ValdrunModel& model) {
    auto nodes = core::MessagesView::recipientChoices(model.nodes(), model.localNodeID());
    const auto recipient = model.messageRecipient();
    if (recipient && std::find(nodes.begin(), nodes.end(), *recipient) == nodes.end()) nodes.push_back(*recipient);
    return nodes;
}

// The channels the radio reported, by index, and the stored channel when it
// is not among them (channel names of a radio used before).
std::map<std::uint32_t, QString> channelChoices(const ValdrunModel& model) {
    std::map<std::uint32_t, QString> channels;
    for (const auto& [index, name] : model.channels()) {
        channels.emplace(index, QString::fromStdString(core::shownChannelName(index, name.toStdString())));
    }
    channels.try_emplace(model.messageChannel(),
                         QString::fromStdString(core::shownChannelName(model.messageChannel(), {})));
    return channels;
}

}  // namespace

MessagesPresenter::MessagesPresenter(ContentViewState& state, DisplayClock& clock, QObject* parent)
    : QObject(parent), state_(state), messages_(new MessageListModel(state.model(), clock, this)) {
    // A burst of changes (the node table at connection) is announced once.
    const auto announce = [this] { announce_.request(); };
    ValdrunModel& model = state_.model();
    connect(&model, &ValdrunModel::messagesChanged, this, announce);
    connect(&model, &ValdrunModel::nodesChanged, this, announce);
    connect(&model, &ValdrunModel::localNodeIDChanged, this, announce);
    connect(&model, &ValdrunModel::channelsChanged, this, announce);
    connect(&model, &ValdrunModel::messageRecipientChanged, this, announce);
    connect(&model, &ValdrunModel::messageChannelChanged, this, announce);
    connect(&model, &ValdrunModel::connectedPortChanged, this, announce);
    // The composer's own text is announced at once: the send button follows
    // every keystroke.
    connect(&state_, &ContentViewState::draftChanged, this, &MessagesPresenter::changed);
}

QAbstractItemModel* MessagesPresenter::messageList() const { return messages_; }

bool MessagesPresenter::isEmpty() const { return state_.model().messages().empty(); }

QVariantList MessagesPresenter::recipientEntries() const {
    const ValdrunModel& model = state_.model();
    QVariantList entries{entry(QStringLiteral("Everyone")), entry(QString(), true)};
    for (const auto number : recipientNodes(model)) entries.append(entry(model.displayName(number)));
    return entries;
}

int MessagesPresenter::recipientIndex() const {
    const ValdrunModel& model = state_.model();
    const auto recipient = model.messageRecipient();
    if (!recipient) return 0;
    const auto choices = recipientNodes(model);
    const auto found = std::find(choices.begin(), choices.end(), *recipient);
    return found == choices.end() ? -1 : firstNodeEntry + static_cast<int>(found - choices.begin());
}

QVariantList MessagesPresenter::channelEntries() const {
    QVariantList entries;
    for (const auto& [index, title] : channelChoices(state_.model())) entries.append(entry(title));
    return entries;
}

int MessagesPresenter::channelIndex() const {
    const auto channels = channelChoices(state_.model());
    const auto found = channels.find(state_.model().messageChannel());
    return found == channels.end() ? -1 : static_cast<int>(std::distance(channels.begin(), found));
}

bool MessagesPresenter::canChooseChannel() const { return !state_.model().messageRecipient().has_value(); }

bool MessagesPresenter::hasText() const { return !state_.draft().trimmed().isEmpty(); }

bool MessagesPresenter::canSend() const { return hasText() && state_.model().connectedPort().has_value(); }

void MessagesPresenter::chooseRecipient(int index) {
    ValdrunModel& model = state_.model();
    if (index == 0) {
        model.setMessageRecipient(std::nullopt);
        return;
    }
    const auto choices = recipientNodes(model);
    const int node = index - firstNodeEntry;
    if (node < 0 || node >= static_cast<int>(choices.size())) return;
    model.setMessageRecipient(choices[static_cast<std::size_t>(node)]);
}

void MessagesPresenter::chooseChannel(int index) {
    const auto channels = channelChoices(state_.model());
    if (index < 0 || index >= static_cast<int>(channels.size())) return;
    state_.model().setMessageChannel(std::next(channels.begin(), index)->first);
}

void MessagesPresenter::sendDraft() {
    // Nothing but white space leaves the text where it is. Without a radio
    // the model is asked all the same: its alert says why nothing was sent.
    if (!hasText()) return;
    const QString text = state_.draft();
    state_.setDraft(QString());
    // The model trims the text again. Should the radio not take it, the user
    // gets it back to edit or resend, unless the field has been used since.
    QPointer<ContentViewState> state(&state_);
    state_.model().sendMessage(text, [state, text] {
        if (state && state->draft().isEmpty()) state->setDraft(text);
    });
}

}  // namespace valdrun

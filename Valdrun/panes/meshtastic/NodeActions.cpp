#include "Valdrun/panes/meshtastic/NodeActions.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"

namespace valdrun::NodeActions {

void message(ContentViewState& state, std::uint32_t number) {
    state.model().setMessageRecipient(number);
    state.setMeshtasticSection(MeshtasticSection::messages);
}

void guard(ContentViewState& state, std::uint32_t number) { state.model().setGuarded(number); }

}  // namespace valdrun::NodeActions

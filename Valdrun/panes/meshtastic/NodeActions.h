#pragma once

#include <cstdint>

namespace valdrun {

class ContentViewState;

// The actions a node offers in its sidebar row's context menu and as the
// inspector's buttons.
namespace NodeActions {

// Makes the node the message recipient and switches the content column to
// the messages.
void message(ContentViewState& state, std::uint32_t number);

// Makes the node the guarded device (and selects it).
void guard(ContentViewState& state, std::uint32_t number);

}  // namespace NodeActions

}  // namespace valdrun

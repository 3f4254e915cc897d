#pragma once

// The bridge's service: turns each request into exactly one reply. Its
// operations run one at a time on the executor it is given.
//
// For now no radio is attached: `disconnect` succeeds and every other command
// fails with an error reply.

#include "BridgeProtocol.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

namespace tarnwick {

class BridgeService {
public:
    BridgeService(asio::any_io_executor executor, EmitFunction emit);

    // Emits exactly one reply carrying the request's requestID, then returns.
    asio::awaitable<void> handle(BridgeRequest request);

private:
    asio::any_io_executor executor_;
    EmitFunction emit_;
};

}  // namespace tarnwick

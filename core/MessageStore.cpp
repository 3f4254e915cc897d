#include "core/MessageStore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace valdrun::core {

MessageStore::MessageStore(std::filesystem::path file) : file_(std::move(file)) {}

std::future<std::vector<MeshMessage>> MessageStore::load() {
    return worker_.submit([this] { return file_.records(); });
}

std::future<void> MessageStore::append(MeshMessage message, std::int64_t maximumCount) {
    return worker_.submit([this, message = std::move(message), maximumCount] {
        if (maximumCount < 0) throw std::invalid_argument("The number of messages to keep must not be negative.");
        // A packet seen again (through another route, or resent) is one message.
        file_.append(message, static_cast<std::size_t>(maximumCount), [&](const std::vector<MeshMessage>& stored) {
            return message.packetID() != 0 && std::any_of(stored.begin(), stored.end(), [&](const MeshMessage& m) {
                       return m.packetID() == message.packetID() && m.sender() == message.sender();
                   });
        });
    });
}

}  // namespace valdrun::core

#include "core/PositionStore.h"

#include <stdexcept>
#include <utility>

namespace valdrun::core {

PositionStore::PositionStore(std::filesystem::path file) : file_(std::move(file)) {}

std::future<std::vector<MeshPosition>> PositionStore::load() {
    return worker_.submit([this] { return file_.records(); });
}

std::future<void> PositionStore::append(MeshPosition position, std::int64_t maximumCount) {
    return worker_.submit([this, position = std::move(position), maximumCount] {
        if (maximumCount < 0) throw std::invalid_argument("The number of positions to keep must not be negative.");
        // A node that has not moved since its last report adds nothing; only
        // the very last entry counts, whichever node it belongs to.
        file_.append(position, static_cast<std::size_t>(maximumCount), [&](const std::vector<MeshPosition>& stored) {
            if (stored.empty()) return false;
            const auto& last = stored.back();
            return last.nodeNumber() == position.nodeNumber() && last.latitude() == position.latitude() &&
                   last.longitude() == position.longitude();
        });
    });
}

}  // namespace valdrun::core

#pragma once

#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/SoundPlayer.h"

#include <vector>

namespace valdrun::testing {

// Records when each sound was played, by the given clock.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    explicit RecordingSoundPlayer(const Clock& clock) : clock_(clock) {}
    void play() override { playedAt.push_back(clock_.now()); }

    std::vector<Instant> playedAt;

private:
    const Clock& clock_;
};

}  // namespace valdrun::testing

#pragma once

namespace valdrun {

// Plays the finder's short guidance sound. Silent when it cannot be played.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play() = 0;
};

}  // namespace valdrun

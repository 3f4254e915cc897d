#include "Valdrun/platform/QtSoundPlayer.h"

namespace valdrun {

QtSoundPlayer::QtSoundPlayer() {
    effect_.setSource(soundUrl());
    effect_.setVolume(0.8f);
}

void QtSoundPlayer::play() {
    // A sound still playing is cut off by the next one; at the shortest
    // spacing (0.5 s) the 70 ms blip has long finished.
    if (effect_.status() == QSoundEffect::Error) return;
    effect_.play();
}

}  // namespace valdrun

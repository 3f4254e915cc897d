#pragma once

#include "Valdrun/platform/SoundPlayer.h"

#include <QSoundEffect>

namespace valdrun {

// Plays the bundled finder sound (qrc:/sounds/finder-tick.wav) through
// QtMultimedia. Without an audio device nothing is heard and nothing fails.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    void play() override;
    // True once the sound has been read (or could not be).
    bool isLoaded() const { return effect_.status() != QSoundEffect::Loading; }

    static QUrl soundUrl() { return QUrl("qrc:/sounds/finder-tick.wav"); }

private:
    QSoundEffect effect_;
};

}  // namespace valdrun

#pragma once

#include "platform/SoundPlayer.h"

#include <QSoundEffect>

namespace valdrun {

// Plays the bundled finder sound (qrc:/sounds/finder-tick.wav) through
// QtMultimedia. Without an audio device nothing is heard and nothing fails.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    void play() override;

    static QUrl soundUrl() { return QUrl("qrc:/sounds/finder-tick.wav"); }

private:
    QSoundEffect effect_;
};

}  // namespace valdrun

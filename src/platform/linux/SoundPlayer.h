#pragma once

#include <QString>

namespace tw {

// One asynchronous WAV player: a new sound stops the one playing.
class SoundPlayer {
public:
    void play(const QString& fileName);
};

} // namespace tw

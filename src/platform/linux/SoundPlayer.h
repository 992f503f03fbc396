#pragma once

#include <QString>
#include <memory>

class QSoundEffect;

namespace tw {

// One asynchronous WAV player: a new sound stops the one playing. play()
// returns at once; a missing file is never handed to the player and a file it
// cannot play stays silent.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // A name relative to the working directory; links are followed.
    void play(const QString& fileName);

    // The player behind it, created at the first sound (null before).
    QSoundEffect* effect() const { return effect_.get(); }

private:
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tw {

class SoundWorker;

// One asynchronous WAV player: a new sound stops the one playing. play()
// returns at once: stopping a sound waits for the audio server, so the
// player lives on a thread of its own. A missing file is never handed to the
// player and a file it cannot play stays silent.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // A name relative to the working directory; links are followed.
    void play(const QString& fileName);
    // 0 to 1 as a person hears it (a logarithmic scale); applies to the sound
    // playing and every later one.
    void setVolume(double volume);

    // What the player thread holds once it has taken every sound so far (for
    // tests): the file handed over (empty: none) and whether it failed to load.
    struct Snapshot {
        QUrl source;
        bool loaded = false;
        bool failed = false;
        double volume = 1.0; // the effect's linear gain
    };
    Snapshot snapshot() const;

private:
    std::atomic<std::uint64_t> latest_{0};
    QThread thread_;
    std::unique_ptr<SoundWorker> worker_;
};

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundPlayer.h"

#include <QAudio>
#include <QFileInfo>
#include <QSoundEffect>
#include <algorithm>

namespace tw {

// Lives on the player thread; every call reaches it queued.
class SoundWorker final : public QObject {
public:
    explicit SoundWorker(const std::atomic<std::uint64_t>& latest) : latest_(latest) {}

    void play(const QUrl& source, std::uint64_t request) {
        // A newer sound is on its way: this one would be stopped at once.
        if (request != latest_.load())
            return;
        // A fresh effect per sound: re-pointing a used one at a new file can
        // start it before the new file is loaded, and then it stays silent.
        // Destroying the old one stops the sound still playing.
        effect_.reset();
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(source);
        effect_->setVolume(gain_);
        // Loading runs in the background; the sound starts once it is ready.
        effect_->play();
    }

    void setGain(float gain) {
        gain_ = gain;
        if (effect_)
            effect_->setVolume(gain_);
    }

    SoundPlayer::Snapshot snapshot() const {
        if (!effect_)
            return {};
        return {effect_->source(), effect_->status() == QSoundEffect::Ready,
                effect_->status() == QSoundEffect::Error, effect_->volume()};
    }

    void release() { effect_.reset(); }

private:
    const std::atomic<std::uint64_t>& latest_;
    std::unique_ptr<QSoundEffect> effect_;
    float gain_ = 1.0F;
};

SoundPlayer::SoundPlayer() : worker_(std::make_unique<SoundWorker>(latest_)) {
    thread_.setObjectName(QStringLiteral("SoundPlayer"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

SoundPlayer::~SoundPlayer() {
    // The effect belongs to the player thread and ends there.
    SoundWorker* worker = worker_.get();
    QMetaObject::invokeMethod(
        worker, [worker] { worker->release(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void SoundPlayer::play(const QString& fileName) {
    const QFileInfo info(fileName);
    // canonicalFilePath() follows links and is empty when the target is missing.
    const QString path = info.canonicalFilePath();
    if (path.isEmpty() || !info.isFile())
        return;
    const std::uint64_t request = ++latest_;
    SoundWorker* worker = worker_.get();
    QMetaObject::invokeMethod(
        worker,
        [worker, source = QUrl::fromLocalFile(path), request] { worker->play(source, request); },
        Qt::QueuedConnection);
}

void SoundPlayer::setVolume(double volume) {
    // The slider moves as the ear hears; the effect takes a linear gain.
    const float gain =
        QAudio::convertVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)),
                              QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
    SoundWorker* worker = worker_.get();
    QMetaObject::invokeMethod(
        worker, [worker, gain] { worker->setGain(gain); }, Qt::QueuedConnection);
}

SoundPlayer::Snapshot SoundPlayer::snapshot() const {
    Snapshot result;
    SoundWorker* worker = worker_.get();
    QMetaObject::invokeMethod(
        worker, [worker, &result] { result = worker->snapshot(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace tw

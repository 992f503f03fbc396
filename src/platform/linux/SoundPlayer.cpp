#include "SoundPlayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace tw {

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const QString& fileName) {
    const QFileInfo info(fileName);
    // canonicalFilePath() follows links and is empty when the target is missing.
    const QString path = info.canonicalFilePath();
    if (path.isEmpty() || !info.isFile())
        return;
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    const QUrl source = QUrl::fromLocalFile(path);
    effect_->stop();
    // Loading runs in the background; play() starts the sound once it is ready.
    effect_->setSource(source);
    effect_->play();
}

} // namespace tw

#include "SoundPlayer.h"

namespace tw {

void SoundPlayer::play(const QString& fileName) { Q_UNUSED(fileName); }

} // namespace tw

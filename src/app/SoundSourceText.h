#pragma once

#include "SoundLookup.h"

#include <QString>
#include <string_view>

namespace tw {

// What a "Play" button says about a sound: the folder its file came from
// ("Level3Bull.wav from ~/.local/share/tidewatch/sounds"), or where none was
// found. Folders under `home` are written from "~".
QString soundSourceText(std::string_view name, const SoundFolders& folders, const QString& home);

} // namespace tw

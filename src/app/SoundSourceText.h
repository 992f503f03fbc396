// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundLookup.h"

#include <QString>
#include <string_view>

namespace tw {

// What a "Play" button says about a sound: the folder its file came from
// ("Level3Bull.wav from ~/.local/share/tidewatch/sounds"), or where none was
// found. Folders under `home` are written from "~".
QString soundSourceText(std::string_view name, const SoundFolders& folders, const QString& home);

// The "Play" note: where the sound came from and, when sounds cannot play
// (the platform's reason), that it was not heard.
QString playNote(const QString& source, const QString& outputProblem);
// The status bar's word on it, for its tooltip and a screen reader.
QString soundOutputText(const QString& outputProblem);

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSourceText.h"

#include <QStringList>

namespace tw {

namespace {

QString shown(const std::filesystem::path& folder, const QString& home) {
    const QString path = QString::fromStdString(folder.lexically_normal().string());
    if (!home.isEmpty() && (path == home || path.startsWith(home + u'/')))
        return u'~' + path.mid(home.size());
    return path;
}

} // namespace

QString soundSourceText(std::string_view name, const SoundFolders& folders, const QString& home) {
    const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (const auto match = locateSound(name, folders)) {
        if (match->folder == folders.workingDir)
            return file % u" from the working directory (" % shown(match->folder, home) % u')';
        return file % u" from " % shown(match->folder, home);
    }
    QStringList places{QStringLiteral("the working directory")};
    for (const std::filesystem::path& folder : {folders.user, folders.installed})
        if (!folder.empty())
            places << shown(folder, home);
    const QString last = places.takeLast();
    const QString where = places.isEmpty() ? last : places.join(u", ") % u" or " % last;
    return u"No " % file % u" found in " % where;
}

QString playNote(const QString& source, const QString& outputProblem) {
    if (outputProblem.isEmpty())
        return source;
    return source % u". " % soundOutputText(outputProblem);
}

QString soundOutputText(const QString& outputProblem) {
    return u"Sounds cannot play: " % outputProblem % u'.';
}

} // namespace tw

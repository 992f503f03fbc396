// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

class QLocalServer;

namespace tw {

// One running Tidewatch per settings file, window or headless. The first
// start serves a local socket named after the file; a later start with the
// same file learns from it which face runs (and a window shows itself) and
// ends. A socket left by a crashed copy is taken over.
class RunningCopy final : public QObject {
public:
    enum class Face { Window, Headless };

    RunningCopy(const std::filesystem::path& settingsFile, Face face, QObject* parent = nullptr);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // Where the socket goes: in the user's runtime folder when it is the
    // user's own and closed to others, else in a folder of mode 0700 the user
    // owns in the temporary folder. problem says in one line why there is no
    // usable place (the path is still filled when one is known).
    struct Location {
        QString path;
        QString problem;
    };
    static Location locate(const std::filesystem::path& settingsFile);
    static QString socketPath(const std::filesystem::path& settingsFile) {
        return locate(settingsFile).path;
    }

    enum class Claim { Ours, ShownThere, HeadlessThere, RunningThere, Failed };
    // What a later start asks of the running copy: to show its window, or
    // nothing (a start that cannot hand over only learns that one runs).
    enum class Ask { Show, Nothing };
    // Ours: this process serves the file from now on. ShownThere: a running
    // window took the request to show itself. HeadlessThere: a headless copy
    // runs and cannot show a window. RunningThere: with Ask::Nothing, a copy
    // serves the socket (runningFace() says which). Failed: no socket could
    // be had, or a copy holds it without answering; problem() says why in
    // one line, and this start runs unguarded.
    Claim claim(Ask ask = Ask::Show);

    Face runningFace() const { return runningFace_; }
    // The running copy's process id when it told it, else 0.
    qint64 runningPid() const { return runningPid_; }
    const QString& problem() const { return problem_; }

    // Runs for each later start that asks a window to show, once the event
    // loop turns.
    void setShowRequest(std::function<void()> show) { show_ = std::move(show); }

private:
    enum class Answer { NoCopy, Shown, Running, Silent };
    Answer askRunningCopy(Ask ask);
    void serveClient();
    QByteArray answerTo(const QByteArray& request);

    Face face_;
    Location location_;
    QLocalServer* server_ = nullptr;
    std::function<void()> show_;
    Face runningFace_ = Face::Window;
    qint64 runningPid_ = 0;
    QString problem_;
};

} // namespace tw

#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

class QLocalServer;

namespace tw {

// One running Tidewatch per settings file. The first start serves a local
// socket named after the file; a later start with the same file asks it to
// show its window and ends. A socket left by a crashed copy is taken over.
class RunningCopy final : public QObject {
public:
    explicit RunningCopy(const std::filesystem::path& settingsFile, QObject* parent = nullptr);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // In the user's runtime folder (private to the user), else the temporary
    // folder with the user's id in the name.
    static QString socketPath(const std::filesystem::path& settingsFile);

    enum class Claim { Ours, ShownThere, RunningThere, Failed };
    // What a later start asks of the running copy: to show its window, or
    // nothing (a start that needs a copy of its own only learns that one runs).
    enum class Ask { Show, Nothing };
    // Ours: this process serves the file from now on. ShownThere: a running
    // copy took the request to show itself. RunningThere: with Ask::Nothing,
    // a copy serves the socket. Failed: no socket could be had, or a copy
    // holds it without answering; this start runs unguarded.
    Claim claim(Ask ask = Ask::Show);

    // Runs for each later start once the event loop turns.
    void setShowRequest(std::function<void()> show) { show_ = std::move(show); }

private:
    enum class Answer { NoCopy, Shown, Running, Silent };
    Answer askRunningCopy(Ask ask) const;
    void serveClient();

    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> show_;
};

} // namespace tw

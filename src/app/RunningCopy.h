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

    enum class Claim { Ours, ShownThere, Failed };
    // Ours: this process serves the file from now on. ShownThere: a running
    // copy took the request to show itself. Failed: no socket could be had,
    // or a copy holds it without answering; this start runs unguarded.
    Claim claim();

    // Runs for each later start once the event loop turns.
    void setShowRequest(std::function<void()> show) { show_ = std::move(show); }

private:
    enum class Answer { NoCopy, Shown, Silent };
    Answer askRunningCopy() const;
    void serveClient();

    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> show_;
};

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundOutput.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tw {

namespace {

// The name PulseAudio (and PipeWire's server for its clients) gives the
// output it makes up when no real one is there.
constexpr const char* DummyOutput = "auto_null";

// Where a PulseAudio or PipeWire server for this user listens, unless
// PULSE_SERVER names another.
bool serverSocketThere() {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        const QString server = qEnvironmentVariable("PULSE_SERVER");
        // A local socket can be looked for; a remote server is taken on trust.
        if (server.startsWith(u"unix:"))
            return QFileInfo::exists(server.mid(5));
        return !server.startsWith(u'/') || QFileInfo::exists(server);
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

} // namespace

QString soundOutputProblem(const std::vector<AudioOutputInfo>& outputs, bool serverSocket) {
    if (outputs.empty())
        return serverSocket ? QStringLiteral("the sound server offers no output device")
                            : QStringLiteral("no sound server is running (PipeWire or PulseAudio)");
    const bool onlyDummy = std::all_of(outputs.begin(), outputs.end(),
                                       [](const auto& output) { return output.id == DummyOutput; });
    if (onlyDummy)
        return QStringLiteral("the sound server has only its dummy output (no sound card or "
                              "output device)");
    return {};
}

SoundOutput::SoundOutput() {
    connect(&devices_, &QMediaDevices::audioOutputsChanged, this, [this] {
        if (handler_)
            handler_();
    });
}

QString SoundOutput::problem() const {
    std::vector<AudioOutputInfo> outputs;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        outputs.push_back({device.id(), device.isDefault()});
    return soundOutputProblem(outputs, serverSocketThere());
}

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoDisplay.h"

#include <cstdio>
#include <cstdlib>

namespace tw {

// Swaps in handle() as the process-wide Qt message handler, which queues ordinary messages until
// opened() restores the former handler and replays them in order. Qt takes a plain function
// pointer, so the queue and the former handler are static, and two of these objects must not be
// alive at once.
DisplayStart::DisplayStart() {
    held_.clear();
    previous_ = qInstallMessageHandler(&DisplayStart::handle);
}

// If opened() was already called, active_ is false and this does nothing.
DisplayStart::~DisplayStart() {
    opened();
}

void DisplayStart::opened() {
    if (!active_)
        return;
    active_ = false;
    // Restored before the replay, so a message raised meanwhile is not added to the list being
    // walked.
    qInstallMessageHandler(previous_);
    for (const Held& message : held_) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        previous_(message.type, context, message.message);
    }
    held_.clear();
}

void DisplayStart::handle(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        // Qt's own lines about the display and the plugin say nothing a user can act on.
        std::fprintf(stderr, "%s\n", NoDisplayMessage);
        // Ends the process before Qt can abort, without running static destructors or exit
        // handlers.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        previous_(type, context, message);
        return;
    }
    // The context holds bare pointers that may not outlive this call, so its texts are copied.
    held_.push_back({type, QByteArray(context.file), QByteArray(context.function),
                     QByteArray(context.category), context.line, message});
}

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace tw {

// The one line said when no display can be opened.
inline constexpr char NoDisplayMessage[] =
    "No display found; Tidewatch needs an X11 display. Run `tidewatch --headless` to run "
    "without one.";

// Spans the start of the application object. When Qt cannot start its
// platform plugin (no display, or one nobody serves), the program says
// NoDisplayMessage on stderr and exits with status 1, instead of Qt's abort
// with its advice to reinstall. Qt's messages meanwhile are held back, and
// go out as usual once opened() says the display is there.
class DisplayStart {
public:
    DisplayStart();
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;

    void opened();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString message;
    };
    static inline std::vector<Held> held_;
    static inline QtMessageHandler previous_ = nullptr;
    bool active_ = true;
};

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time generator: fills the man page's source from the option table.
#include "ManPage.h"

#include <QFile>
#include <cstdio>

// Reads the page source, has manPage() fill it and writes the result; exits with 2 for a wrong
// argument count and 1 for a file error.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: tw_man_page SOURCE OUTPUT\n", stderr);
        return 2;
    }
    QFile source(QFile::decodeName(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tw_man_page: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString page = tw::manPage(QString::fromUtf8(source.readAll()), u"" TW_VERSION);
    QFile output(QFile::decodeName(argv[2]));
    // QFile buffers writes, so a full disk may show up first at flush().
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(page.toUtf8()) < 0 || !output.flush()) {
        std::fprintf(stderr, "tw_man_page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

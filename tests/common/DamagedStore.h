// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A history store of many pages, one of them overwritten after the store was
// closed (so all of it is in the main file), as a failing disk leaves it.

#include "HistoryStore.h"

#include <QFile>
#include <QString>
#include <QTest>

namespace tw::test {

enum class DamagedPage { None, Middle, Newest };

inline constexpr int ManyPageRows = 3000;

inline void writeManyPageStore(const QString& path, DamagedPage damage) {
    {
        history::HistoryStore store;
        QVERIFY(!store.open(path));
        for (int i = 0; i < ManyPageRows; ++i)
            QVERIFY(store.append(i, QString(300, QChar(u'a' + i % 26)), {QStringLiteral("x")},
                                 history::RowKind::Notice));
    }
    if (damage == DamagedPage::None)
        return;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    constexpr qint64 PageSize = 4096; // SQLite's default
    const qint64 pages = f.size() / PageSize;
    QVERIFY(pages > 100);
    const qint64 page = damage == DamagedPage::Middle ? pages / 2 : pages - 1;
    QVERIFY(f.seek(page * PageSize));
    f.write(QByteArray(PageSize, '\xA5'));
}

} // namespace tw::test

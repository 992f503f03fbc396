// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of the settings file: what it does not own stays (comments,
// unknown sections and keys, the spelling of keys), a change made by hand
// since start is kept, and a failed write is one text naming the file and
// the reason, with the file and the model as they were.

#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestSettingsWriter : public QObject {
    Q_OBJECT
private slots:
    void write_data();
    void write();
};

void TestSettingsWriter::write_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // the file once written; empty: unchanged
    QTest::addColumn<QString>("failure");  // how the failure starts; empty: written
    const QByteArray own = "; my notes\n[Default]\nStayOnTop=0\n[mine]\nx = 1 ; keep\n";
    QTest::newRow("comments, unknown keys and spelling kept")
        << "plain" << own
        << QByteArray("; my notes\n[Default]\nStayOnTop=1\n[mine]\nx = 1 ; keep\n") << QString();
    QTest::newRow("a change by hand since start kept")
        << "edited meanwhile" << own
        << QByteArray("; my notes\n[Default]\nStayOnTop=1\n[mine]\nx = 1 ; keep\n[hand]\nk=v\n")
        << QString();
    QTest::newRow("folder cannot be made")
        << "blocked" << own << QByteArray() << "Unable to write to %1: ";
    QTest::newRow("a folder where the file was")
        << "folder" << QByteArray() << QByteArray()
        << "Unable to write to %1: it cannot be read (a folder), so it is left as it is";
}

void TestSettingsWriter::write() {
    QFETCH(QString, situation);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("whales.ini"));
    if (situation == u"blocked") {
        // A folder nobody can make, whoever runs the test: one below a file.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("blocker")), {}));
        path = dir.filePath(QStringLiteral("blocker/whales.ini"));
    } else if (situation == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("whales.ini")));
    } else {
        QVERIFY(writeFile(path, before));
    }

    tw::SettingsFile settings(path.toStdString());
    if (situation == u"edited meanwhile")
        QVERIFY(writeFile(path, before + "[hand]\nk=v\n"));
    const auto result =
        settings.write([](tw::IniFile& ini) { ini.setValue("default", "stayontop", "1"); });

    if (failure.isEmpty()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(contents(path), after);
        // The model is what was written.
        QCOMPARE(QByteArray::fromStdString(settings.ini().text()), after);
        return;
    }
    QVERIFY(result);
    QVERIFY2(result->startsWith(failure.arg(path)), qPrintable(*result));
    QVERIFY(!result->contains(u'\n'));
    QCOMPARE(tw::SettingsFile::failureRow(*result),
             (QStringList{QStringLiteral("Settings error"), QString(), QString(), *result}));
    QVERIFY(!settings.ini().value("default", "stayontop") ||
            *settings.ini().value("default", "stayontop") == "0");
    if (situation == u"folder")
        QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(TestSettingsWriter)
#include "tst_settings_writer.moc"

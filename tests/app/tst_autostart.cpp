// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's autostart entry: its Exec line as the Desktop Entry rules
// quote it, read back by GLib as a session would, checked by
// desktop-file-validate, and written, read and removed in a folder of the test.

#include "Autostart.h"
#include "FileContents.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text goes over as UTF-8, which a path on Linux takes byte for byte, so names outside ASCII
// survive.
std::filesystem::path pathOf(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

// What a GLib-based session runs for the entry: the Exec string as GLib's
// key file reads it, %% made %, split as a shell would (GLib's own steps).
QStringList argvGLibRuns(const QString& file) {
    // The Exec line is unpacked in two layers, and both take backslashes away. Four backslashes in
    // the file become two when the key file is read and one when the line is split, so a quoting
    // mistake in either layer shows up as a wrong argument.
    QProcess python;
    // The file name travels as an argument after the script and arrives as sys.argv[1], so blanks
    // or quotes in it need no escaping inside the Python text.
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import gi, json, sys\n"
                  u"gi.require_version('GLib', '2.0')\n"
                  u"from gi.repository import GLib\n"
                  u"entry = GLib.KeyFile()\n"
                  u"entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
                  u"line = entry.get_string('Desktop Entry', 'Exec')\n"
                  u"line = line.replace('%%', '%')\n"
                  u"print(json.dumps(GLib.shell_parse_argv(line)[1]))\n"_s,
                  file});
    // A Python that cannot start ends here too, since waitForFinished then returns false. The
    // error text comes back as a single argument, so the caller's comparison fails and prints the
    // reason.
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return {u"(python failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u')'};
    // JSON keeps the borders between arguments and any blanks, quotes or backslashes in them,
    // which plain printed lines would not show.
    QStringList argv;
    for (const QJsonValue& v : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        argv << v.toString();
    return argv;
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void execLine_data();
    void execLine();
    void entryIsValid();
    void writeReadAndRemove();
    void switchedOffByTheDesktop_data();
    void switchedOffByTheDesktop();
    void aFolderInItsPlaceIsNotReplaced();
};

void TestAutostart::execLine_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << u"/usr/bin/tidewatch"_s << u"/home/u/.config/tidewatch/whales.ini"_s
                           << u"/usr/bin/tidewatch --config /home/u/.config/tidewatch/whales.ini"_s;
    // Quoting is decided for each argument by itself: the program has a blank and is quoted, the
    // settings path has none and stays bare.
    QTest::newRow("a blank") << u"/opt/Tide watch/tidewatch"_s << u"/home/u/w.ini"_s
                             << u"\"/opt/Tide watch/tidewatch\" --config /home/u/w.ini"_s;
    // In the file each double quote and the dollar stand behind two backslashes. Reading the key
    // file leaves one, and the shell split then takes the character literally. Single quotes mean
    // nothing inside double quotes and stay as they are.
    QTest::newRow("quotes and a dollar")
        << u"/usr/bin/tidewatch"_s << u"/home/u/my \"$HOME\" 'set'.ini"_s
        << u"/usr/bin/tidewatch --config \"/home/u/my \\\\\"\\\\$HOME\\\\\" 'set'.ini\""_s;
    // The path holds one backslash and the file holds four: doubled once for the shell quoting and
    // once more for the key file's own escapes.
    QTest::newRow("a backslash") << u"/usr/bin/tidewatch"_s << u"/home/u/a\\b.ini"_s
                                 << u"/usr/bin/tidewatch --config \"/home/u/a\\\\\\\\b.ini\""_s;
    // A single % would begin a field code such as %f, so it is doubled. That alone does not call
    // for quotes around the argument.
    QTest::newRow("a percent sign") << u"/usr/bin/tidewatch"_s << u"/home/u/100%.ini"_s
                                    << u"/usr/bin/tidewatch --config /home/u/100%%.ini"_s;
    // The backquote is escaped the way the dollar is. The semicolon needs no backslash, but it
    // would end a shell command if the argument were not quoted.
    QTest::newRow("a backquote and a semicolon")
        << u"/usr/bin/tidewatch"_s << u"/tmp/`x`;y.ini"_s
        << u"/usr/bin/tidewatch --config \"/tmp/\\\\`x\\\\`;y.ini\""_s;
}

void TestAutostart::execLine() {
    QFETCH(QString, program);
    QFETCH(QString, settings);
    QFETCH(QString, exec);
    const std::string entry = tw::autostartEntry(program, settings, false);
    // The line breaks on both sides pin the whole line, so an argument too many at the end fails
    // as surely as a wrong one.
    QVERIFY2(entry.find("\nExec=" + exec.toStdString() + "\n") != std::string::npos, entry.c_str());
    // The session runs exactly these arguments.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"tidewatch.desktop"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(entry.data(), static_cast<qint64>(entry.size()));
    // Closing flushes the text to disk, and the Python process would otherwise read an empty or
    // cut file.
    f.close();
    QCOMPARE(argvGLibRuns(file), (QStringList{program, u"--config"_s, settings}));
}

void TestAutostart::entryIsValid() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"tidewatch.desktop"_s);
    // The result tests false on success and holds a message on failure, hence the negation here
    // and in the tests below.
    QVERIFY(!tw::applyAutostart(pathOf(file), {true, true}, u"/usr/bin/tidewatch"_s,
                                u"/home/u/my settings.ini"_s));
    QProcess validate;
    // The tool is looked up on the PATH. Where it is not installed the wait fails, and so does the
    // test; it is not skipped.
    validate.start(u"desktop-file-validate"_s, {file});
    QVERIFY(validate.waitForFinished(10000));
    const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
    // Warnings count as failures: the tool may print one and still exit with 0, so its output must
    // be empty as well.
    QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());
    // The blank in the settings path must not split it, and the tray choice adds its switch as the
    // last argument.
    QCOMPARE(argvGLibRuns(file), (QStringList{u"/usr/bin/tidewatch"_s, u"--config"_s,
                                              u"/home/u/my settings.ini"_s, u"--tray"_s}));
}

void TestAutostart::writeReadAndRemove() {
    QTemporaryDir config;
    const std::filesystem::path file = tw::autostartFileFor(config.path());
    QCOMPARE(QString::fromStdString(file.string()),
             config.filePath(u"autostart/tidewatch.desktop"_s));
    // Nothing has been written yet, and a missing file reads as the default state, the same one
    // that removes the entry further down.
    QCOMPARE(tw::readAutostart(file), tw::AutostartState{});
    // The folder is made when missing.
    QVERIFY(!tw::applyAutostart(file, {true, false}, u"/usr/bin/tidewatch"_s, u"/w.ini"_s));
    QCOMPARE(tw::readAutostart(file), (tw::AutostartState{true, false}));
    // This call meets an existing entry and must rewrite it, or the old Exec line without the tray
    // switch would be read back.
    QVERIFY(!tw::applyAutostart(file, {true, true}, u"/usr/bin/tidewatch"_s, u"/w.ini"_s));
    QCOMPARE(tw::readAutostart(file), (tw::AutostartState{true, true}));
    // Switching off deletes the file; no entry marked as hidden is left behind.
    QVERIFY(!tw::applyAutostart(file, {}, u"/usr/bin/tidewatch"_s, u"/w.ini"_s));
    QVERIFY(!QFile::exists(QString::fromStdString(file.string())));
    // Removing what is not there is no failure.
    QVERIFY(!tw::applyAutostart(file, {}, u"/usr/bin/tidewatch"_s, u"/w.ini"_s));
    // Without a configuration folder there is no place for an entry, which the empty path says.
    QVERIFY(tw::autostartFileFor(QString()).empty());
}

void TestAutostart::switchedOffByTheDesktop_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("tray");
    // The rows add their own lines to this head, except the one that has to lack the group line.
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tidewatch\n";
    QTest::newRow("ours") << head + "Exec=/usr/bin/tidewatch --config /w.ini\n" << true << false;
    QTest::newRow("ours, tray") << head + "Exec=tidewatch --tray\n" << true << true;
    QTest::newRow("hidden") << head + "Exec=tidewatch\nHidden=true\n" << false << false;
    // Once the desktop has switched the entry off, the tray switch in its Exec line no longer
    // counts either, so both values are false.
    QTest::newRow("switched off in GNOME")
        << head + "Exec=tidewatch --tray\nX-GNOME-Autostart-enabled=false\n"
        << false << false;
    // The Exec key stands outside any group here, so the text is read as no entry at all.
    QTest::newRow("not a desktop entry") << QByteArray("Exec=tidewatch\n") << false << false;
    // The letters --tray occur inside the file name /a--tray.ini. They count only as an argument
    // of their own, not as a piece of one.
    QTest::newRow("a file named like a tray") << head + "Exec=tidewatch --config /a--tray.ini\n"
                                              << true << false;
}

void TestAutostart::switchedOffByTheDesktop() {
    QFETCH(QByteArray, text);
    QFETCH(bool, on);
    QFETCH(bool, tray);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"tidewatch.desktop"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    f.close();
    QCOMPARE(tw::readAutostart(pathOf(file)), (tw::AutostartState{on, tray}));
}

void TestAutostart::aFolderInItsPlaceIsNotReplaced() {
    QTemporaryDir dir;
    // mkpath makes a folder at the very path the entry should have, so the write cannot succeed,
    // whoever runs the test.
    QVERIFY(QDir(dir.path()).mkpath(u"autostart/tidewatch.desktop"_s));
    const std::filesystem::path file = tw::autostartFileFor(dir.path());
    const auto failure =
        tw::applyAutostart(file, {true, false}, u"/usr/bin/tidewatch"_s, u"/w.ini"_s);
    QVERIFY(failure);
    QVERIFY2(failure->find("cannot write") != std::string::npos, failure->c_str());
    // The failed write must leave the folder standing, neither removed nor swapped for a file.
    QVERIFY(QFileInfo(QString::fromStdString(file.string())).isDir());
}

// No widget is used, so the test runs without a display.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, parsed in-process and answered by the real program in an
// environment without any display.

#include "CommandLine.h"
#include "FileContents.h"
#include "FormFixture.h"
#include "HeadlessRun.h"
#include "NoDisplay.h"
#include "Unprivileged.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

using tw::test::fileContents;

// TW_PROGRAM has to be a string literal set by the build, as QStringLiteral turns it into a
// QString at compile time.
const QString Program = QStringLiteral(TW_PROGRAM);

// Replaces what the file held. The text is on disk once f goes out of scope, so callers may read
// the path right after the call. A failed open is recorded as a test failure, but the return
// leaves only this helper and the calling test goes on.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

using tw::test::Run;

// Adds nothing to the environment; noDisplayIsOneLine calls runHeadless itself because it has
// variables to pass.
Run runProgram(const QStringList& arguments, const QString& workingDir) {
    return tw::test::runHeadless(Program, arguments, workingDir);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of the _data slot of the same name. Some slots start the real program and look at its exit code,
// output and folder; others only parse, and two pass the parsed path on to a form to see what is
// loaded and saved.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void qtOptionsPassThrough();
    void noDisplayIsOneLine_data();
    void noDisplayIsOneLine();
    void recordAndReplayOptions_data();
    void recordAndReplayOptions();
    void relativeConfigIsMadeAbsolute();
    void settingsReadFromAndSavedToConfigFile();
    void missingConfigFileIsAFirstRun();
    void unusableConfigFileIsRefused_data();
    void unusableConfigFileIsRefused();
};

// The columns out and err hold fragments that must occur, and an empty one means that the stream
// must stay silent. Exit code 0 goes with an answer, 1 with a line that cannot be parsed (unknown
// option, stray argument, missing value), 2 with options that parse but have a bad value or do not
// go together.
void TestCommandLine::answersWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("--config <FILE>")
                            << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("Usage: tidewatch [options]")
                        << QByteArray();
    // The version is pasted in between the literals by the compiler, so this row follows the build
    // and needs no edit at a release.
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("tidewatch " TW_VERSION "\n") << QByteArray();
    // The fragment spans the line break, which pins the hint to the line right after the error.
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 1 << QByteArray()
        << QByteArray("tidewatch: Unknown option 'bogus'.\nTry 'tidewatch --help'");
    QTest::newRow("stray argument") << QStringList{"whales.ini"} << 1 << QByteArray()
                                    << QByteArray("unexpected argument 'whales.ini'");
    QTest::newRow("--config without a file") << QStringList{"--config"} << 1 << QByteArray()
                                             << QByteArray("Missing value after '--config'.");
    QTest::newRow("--speed without --replay") << QStringList{"--speed", "2"} << 2 << QByteArray()
                                              << QByteArray("tidewatch: --speed needs --replay\n");
    // The -1 must be taken as the value of --speed although it begins with a dash; the message
    // quotes it back as such.
    QTest::newRow("--speed below 0")
        << QStringList{"--replay", "x.txt", "--speed", "-1"} << 2 << QByteArray()
        << QByteArray("--speed needs a number of 0 or more, not '-1'");
    QTest::newRow("--speed not a number") << QStringList{"--replay", "x.txt", "--speed", "fast"}
                                          << 2 << QByteArray() << QByteArray("not 'fast'");
    // Values that overflow a timer or mean nothing.
    for (const char* speed : {"nan", "inf", "-inf", "1e400", "-0.5", "0x10", ""})
        QTest::addRow("--speed '%s'", speed)
            << QStringList{"--replay", "x.txt", "--speed", speed} << 2 << QByteArray()
            << QByteArray("tidewatch: --speed needs a number of 0 or more, not '") + speed + "'\n";
    // Options that cannot work together are refused, never dropped.
    for (const char* other : {"--record", "--replay", "--speed"})
        QTest::addRow("--export-history with %s", other)
            << QStringList{"--export-history", "out.csv", other, "x"} << 2 << QByteArray()
            << QByteArray("tidewatch: --export-history cannot be used with ") + other + "\n";
    // The message names the option without its value: "--export-history=out.csv" is cut at the
    // equals sign, so "--export-history" is expected.
    for (const char* other : {"--headless", "--export-history=out.csv"})
        QTest::addRow("--tray with %s", other)
            << QStringList{"--tray", other} << 2 << QByteArray()
            << QByteArray("tidewatch: --tray cannot be used with ") +
                   QByteArray(other).split('=').first() + "\n";
    QTest::newRow("--help lists --tray")
        << QStringList{"--help"} << 0 << QByteArray("--tray") << QByteArray();
    QTest::newRow("--record and --replay")
        << QStringList{"--record", "a.txt", "--replay", "b.txt"} << 2 << QByteArray()
        << QByteArray("--record and --replay cannot be used together");
    QTest::newRow("--export-history without a file")
        << QStringList{"--export-history"} << 1 << QByteArray()
        << QByteArray("Missing value after '--export-history'.");
    QTest::newRow("--help lists the new options")
        << QStringList{"--help"} << 0 << QByteArray("--replay <FILE>") << QByteArray();
}

// Runs each line twice, first through the program and then through parseCommandLine here, so that
// both must agree on the exit code. The texts are compared only for the program.
void TestCommandLine::answersWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    // Started in the empty folder, so that a file named by a relative path, such as out.csv, would
    // turn up there.
    const Run run = runProgram(arguments, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    // Empty needs its own branch: contains() is true for an empty fragment whatever was printed.
    if (out.isEmpty())
        QCOMPARE(run.out, QByteArray());
    else
        QVERIFY2(run.out.contains(out), run.out.constData());
    if (err.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(run.err.contains(err), run.err.constData());
    // Nothing is written where it was started.
    QVERIFY(QDir(dir.path()).isEmpty());

    // The same answer in-process.
    const tw::CommandLine parsed = tw::parseCommandLine(QStringList{"tidewatch"} + arguments);
    // An exit code that is set means the program answers and ends; one that is not set means it
    // goes on to start. QCOMPARE wants the same type on both sides, hence the optional.
    QCOMPARE(parsed.exitCode, std::optional<int>(exitCode));
}

// An empty variable name stands for an environment to which nothing is added.
void TestCommandLine::noDisplayIsOneLine_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("no DISPLAY") << QString() << QString();
    QTest::newRow("a display nobody serves") << "DISPLAY"
                                             << ":4711";
    QTest::newRow("X11 asked for, no DISPLAY") << "QT_QPA_PLATFORM"
                                               << "xcb";
}

// With no arguments the command line has nothing to answer, so the program gets as far as needing
// a display.
void TestCommandLine::noDisplayIsOneLine() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QTemporaryDir dir;
    // Both folders lie inside the temporary one, so settings or data written too early would be
    // found by the last check and the user's own are not touched.
    std::vector<std::pair<QString, QString>> env{{"XDG_CONFIG_HOME", dir.filePath("config")},
                                                 {"XDG_DATA_HOME", dir.filePath("data")}};
    if (!variable.isEmpty())
        env.emplace_back(variable, value);
    const Run run = tw::test::runHeadless(Program, {}, dir.path(), env);
    QCOMPARE(run.exitCode, 1); // not Qt's abort
    QCOMPARE(run.out, QByteArray());
    // The whole stream is compared, not a fragment: an extra line from Qt about its platform
    // plugins would fail here.
    QCOMPARE(run.err, QByteArray(tw::NoDisplayMessage) + '\n');
    QVERIFY(QDir(dir.path()).isEmpty()); // nothing written before the display
}

// The words offscreen and Fusion must be taken as values of the options before them. Read as stray
// arguments they would give exit code 1, as whales.ini does in the rows above.
void TestCommandLine::qtOptionsPassThrough() {
    // Qt's application object reads these itself.
    const tw::CommandLine parsed = tw::parseCommandLine(
        {"tidewatch", "-platform", "offscreen", "-style", "Fusion", "--reverse"});
    QVERIFY(!parsed.exitCode);
    QVERIFY(parsed.configFile.empty());
}

// An empty string is expected for a file that was not given, and 1.0 is the speed when --speed is
// absent.
void TestCommandLine::recordAndReplayOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("replay");
    QTest::addColumn<double>("speed");
    QTest::newRow("record") << QStringList{"--record", "s.txt"} << "s.txt"
                            << "" << 1.0;
    QTest::newRow("replay") << QStringList{"--replay", "s.txt"} << ""
                            << "s.txt" << 1.0;
    // Zero is the lowest speed accepted; -0.5 and -1 are refused above.
    QTest::newRow("fast") << QStringList{"--replay", "s.txt", "--speed", "0"} << ""
                          << "s.txt" << 0.0;
    // Here --speed comes before --replay, so whether it has its --replay can be judged only after
    // the whole line is read.
    QTest::newRow("slow") << QStringList{"--speed=0.5", "--replay=s.txt"} << ""
                          << "s.txt" << 0.5;
    QTest::newRow("in the tray") << QStringList{"--tray", "--replay", "s.txt"} << ""
                                 << "s.txt" << 1.0;
}

void TestCommandLine::recordAndReplayOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, record);
    QFETCH(QString, replay);
    QFETCH(double, speed);
    const tw::CommandLine parsed = tw::parseCommandLine(QStringList{"tidewatch"} + arguments);
    QVERIFY2(!parsed.exitCode, qPrintable(parsed.message));
    QCOMPARE(QString::fromStdString(parsed.recordFile.string()), record);
    QCOMPARE(QString::fromStdString(parsed.replayFile.string()), replay);
    QCOMPARE(parsed.replaySpeed, speed);
    // Expected from the arguments themselves, so a row needs no column for it.
    QCOMPARE(parsed.tray, arguments.contains("--tray"));
}

void TestCommandLine::relativeConfigIsMadeAbsolute() {
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // The working directory belongs to the whole process and is shared with the other tests.
    QDir::setCurrent(dir.path());
    const tw::CommandLine parsed = tw::parseCommandLine({"tidewatch", "--config", "mine.ini"});
    // Put back before the checks, since a failing one returns from the function at once. The path
    // must therefore have been made absolute during parsing.
    QDir::setCurrent(old);
    QVERIFY(!parsed.exitCode);
    QCOMPARE(QString::fromStdString(parsed.configFile.string()), dir.filePath("mine.ini"));
}

void TestCommandLine::settingsReadFromAndSavedToConfigFile() {
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath("portable.ini");
    // A first run has autoconnect on, as missingConfigFileIsAFirstRun checks, so finding it off
    // below shows that the file was read.
    writeFile(file, "[default]\nautoconnect=0\nStayOnTop=1\nnoaudio=1\n");
    const tw::CommandLine parsed = tw::parseCommandLine({"tidewatch", "--config", file});
    QVERIFY(!parsed.exitCode);

    FormOptions options;
    options.settingsPath = parsed.configFile;
    FormFixture fx(options);
    QVERIFY(fx.control<tw::TCheckBox>("chkStayOnTop")->isChecked());
    QVERIFY(fx.control<tw::TCheckBox>("chkNoAudioAlert")->isChecked());
    QVERIFY(!fx.control<tw::TCheckBox>("chkAutoconnect")->isChecked());

    // One setting is changed and another left as loaded; the save must write the new value of the
    // first and keep the second.
    fx.control<tw::TCheckBox>("chkNoAudioAlert")->setChecked(false);
    fx->RzButton1Click(fx.control<QPushButton>("RzButton1"));
    const QByteArray saved = fileContents(file);
    // The line breaks around the key make it match a whole line, not the tail of a longer key or
    // the start of a longer value.
    QVERIFY2(saved.contains("\nnoaudio=0\n"), saved.constData());
    QVERIFY(saved.contains("\nStayOnTop=1\n"));
    // The usual file is left alone.
    QVERIFY(!QFile::exists(fx.settingsPath()));
}

void TestCommandLine::missingConfigFileIsAFirstRun() {
    QTemporaryDir elsewhere;
    // Neither new nor folder exists: parsing has to accept that, and the first save has to create
    // both.
    const QString file = elsewhere.filePath("new/folder/tidewatch.ini");
    const tw::CommandLine parsed = tw::parseCommandLine({"tidewatch", "--config", file});
    QVERIFY(!parsed.exitCode);

    FormOptions options;
    options.settingsPath = parsed.configFile;
    FormFixture fx(options);
    // The defaults of a first run, and nothing created before the first save.
    QVERIFY(fx.control<tw::TCheckBox>("chkAutoconnect")->isChecked());
    QVERIFY(!fx.control<tw::TCheckBox>("chkNotifications")->isChecked());
    QVERIFY(!QFile::exists(file));

    fx->RzButton1Click(fx.control<QPushButton>("RzButton1"));
    const QByteArray saved = fileContents(file);
    QVERIFY(saved.startsWith("[default]\nautoconnect=1\nPriceTaskbar=0\n"));
    // The section header and 20 lines after it. A line added to or dropped from the saved settings
    // changes this number.
    QCOMPARE(saved.count('\n'), 21);
}

void TestCommandLine::unusableConfigFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a folder") << "folder" << QByteArray("it is a folder");
    QTest::newRow("no permission") << "unreadable" << QByteArray("permission denied");
    // This is the system's own wording for ENOTDIR.
    QTest::newRow("below a file") << "below a file" << QByteArray("Not a directory");
    QTest::newRow("named pipe") << "named pipe" << QByteArray("it is not a regular file");
    QTest::newRow("device") << "device" << QByteArray("it is not a regular file");
}

// The kind picks how the target is built; one without a branch of its own falls into the last,
// which builds the path below a file. Each target must then be refused by the parser and by the
// program, with the folder left as it was.
void TestCommandLine::unusableConfigFileIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QString target;
    // Declared after the folder, so root is back before it is removed.
    std::optional<tw::test::Unprivileged> user;
    if (kind == "folder") {
        target = dir.filePath("settings.d");
        QVERIFY(QDir(dir.path()).mkdir("settings.d"));
    } else if (kind == "unreadable") {
        target = dir.filePath("locked.ini");
        writeFile(target, "[default]\nnoaudio=1\n");
        // Order matters here: the text is written while the file can still be opened, then reading
        // is taken away, then file and folder are handed over, and only then does the process
        // change its user.
        QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
        // Root reads every file: check it as an ordinary user would.
        tw::test::Unprivileged::giveAway(target.toStdString());
        // The folder goes too, because a temporary folder is open to its owner alone and the
        // checks below still have to list it.
        tw::test::Unprivileged::giveAway(dir.path().toStdString());
        user.emplace();
        QVERIFY(user->ok());
    } else if (kind == "named pipe") {
        // Nobody writes it: reading it would wait for ever.
        target = dir.filePath("settings.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (kind == "device") {
        // A copy of /dev/null where root may make one: a fault must not write into /dev.
        target = dir.filePath("null");
        if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            target = "/dev/null";
    } else {
        // A plain file stands where a folder would be needed, so this path cannot be created by
        // saving, unlike the merely missing folders of missingConfigFileIsAFirstRun.
        writeFile(dir.filePath("plain"), "x");
        target = dir.filePath("plain/whales.ini");
    }
    // Taken once the target is in place, so that what the setup made does not count as a change.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const tw::CommandLine parsed = tw::parseCommandLine({"tidewatch", "--config", target});
    QCOMPARE(parsed.exitCode, std::optional<int>(1));
    QVERIFY(parsed.message.contains(target));

    // Also before an export, which needs no display.
    for (const QStringList& extra : {QStringList{}, QStringList{"--export-history", "out.csv"}}) {
        const Run run = runProgram(QStringList{"--config", target} + extra, dir.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("tidewatch: "), run.err.constData());
        // The program's error stream is bytes in the local encoding, so the path is converted
        // before the search.
        QVERIFY2(run.err.contains(target.toLocal8Bit()), run.err.constData());
        QVERIFY2(run.err.contains(message), run.err.constData());
    }
    // Nothing written: no new file, and a folder stays empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The listing above covers only the top level and would not show a file put inside the target
    // folder.
    if (kind == "folder")
        QVERIFY(QDir(target).isEmpty());
}

// Creates the application object that the form's widgets need before the slots run. The include
// after it brings in the meta-object code for Q_OBJECT, which a class defined in a .cpp needs.
QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"

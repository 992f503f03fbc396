/*
 * Turns the program's arguments into a CommandLine, holding either the chosen files and speed or
 * an exit code with a message to print. Both parseCommandLine functions bring the arguments into
 * one form, Latin-1 text with one character for each byte, and pass them to parseLatin1. That
 * function stops at the first problem, or at help or version, and returns through exitWith; the
 * options are stored only after the combinations have been checked. File names go back to their
 * original bytes, while messages show them decoded.
 */
#include "CommandLine.h"

#include "RegularFile.h"

#include <QCommandLineParser>
#include <QFile>
#include <cmath>

namespace tw {

namespace {

const QString ProgramName = QStringLiteral("tidewatch");

QString helpText(const QCommandLineParser& parser) {
    // Without an application object the parser knows no program name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), ProgramName);
    return text;
}

// Options Qt's own application object reads (-platform xcb, -style ...):
// accepted here and left in argv for it.
void addQtOptions(QCommandLineParser& parser) {
    // These are declared as taking a value so that the word after them is consumed too. Otherwise
    // the "xcb" of "-platform xcb" would be left as a positional argument and refused.
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "style",
          "stylesheet", "qwindowgeometry", "geometry", "qwindowtitle", "qwindowicon", "session"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // These are plain switches. Declared with a value, they would swallow the argument that
    // follows.
    for (const char* name : {"reverse", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Sets only the code and the message; the file names and the speed keep their defaults.
CommandLine exitWith(int code, QString message) {
    CommandLine result;
    result.exitCode = code;
    result.message = std::move(message);
    return result;
}

} // namespace

QString displayName(const std::filesystem::path& file) {
    return QFile::decodeName(file.c_str());
}

// Returns an empty string when the file can be used, otherwise the sentence to show. The file type
// is checked before the trial read, so a folder or a device is named as such and is never opened
// here.
QString settingsFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A file that is not there yet is a first run; a path through a file is not.
    if (status.type() == std::filesystem::file_type::not_found && ec != std::errc::not_a_directory)
        return {};
    const QString name = displayName(file);
    // A path such as notes.txt/whales.ini, where notes.txt is a plain file, is let through by the
    // test above and reported here with the system's own wording.
    if (ec)
        return QStringLiteral("cannot use %1 as settings file: %2")
            .arg(name, QString::fromStdString(ec.message()));
    if (status.type() == std::filesystem::file_type::directory)
        return QStringLiteral("cannot use %1 as settings file: it is a folder").arg(name);
    if (status.type() != std::filesystem::file_type::regular)
        return QStringLiteral("cannot use %1 as settings file: it is not a regular file").arg(name);
    // The file type says nothing about access rights, so the file is actually read once to find
    // out.
    if (readRegularFile(file).status != FileRead::Status::Read)
        return QStringLiteral("cannot read settings file %1: permission denied").arg(name);
    return {};
}

namespace {

// Every argument was read as Latin-1, one character a byte, so that the
// bytes of a file name come back unchanged; messages show them decoded.
std::filesystem::path bytesOf(const QString& latin1) {
    // Latin-1 maps the characters 0 to 255 to the same byte values, so the byte C3, read as the
    // character U+00C3, comes back as C3 even if the name is not valid in the user's encoding.
    return latin1.toLatin1().toStdString();
}

// For messages only: under a UTF-8 locale the two characters made from the bytes C3 A9 become a
// single é again.
QString shown(const QString& latin1) {
    return QString::fromLocal8Bit(latin1.toLatin1());
}

CommandLine parseLatin1(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Watches the XBTUSD trade stream for whale orders and alerts on them."));
    // "-platform xcb" is one option, as Qt's own parser reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Read and save the settings in FILE instead of whales.ini beside the "
                       "program or in ~/.config/tidewatch/. A missing FILE is created at the "
                       "first save."),
        QStringLiteral("FILE"));
    const QCommandLineOption exportHistory(
        QStringLiteral("export-history"),
        QStringLiteral("Write the stored event history to FILE as CSV and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Append every message received from the exchange to FILE, one per line "
                       "after its receive time, for --replay."),
        QStringLiteral("FILE"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Play FILE (a recording, or one message per line) through the whale "
                       "alerts instead of connecting to the exchange."),
        QStringLiteral("FILE"));
    const QCommandLineOption speed(
        QStringLiteral("speed"),
        QStringLiteral("Play --replay X times as fast as recorded; 0 plays as fast as possible. "
                       "Default 1."),
        QStringLiteral("X"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(config);
    parser.addOption(exportHistory);
    parser.addOption(record);
    parser.addOption(replay);
    parser.addOption(speed);
    // Has to come before parse(), which reports any option it has not been told about as an error.
    addQtOptions(parser);

    // The order of these checks decides what wins. Help and version come ahead of the positional
    // and combination checks, so "--help --speed 2" prints the help, but an unknown option fails
    // before either of them.
    if (!parser.parse(arguments))
        return exitWith(1, ProgramName % u": " % shown(parser.errorText()) %
                               u"\nTry 'tidewatch --help' for more information.\n");
    if (parser.isSet(help))
        return exitWith(0, helpText(parser));
    if (parser.isSet(version))
        return exitWith(0, ProgramName % u' ' % QStringLiteral(TW_VERSION) % u'\n');
    if (!parser.positionalArguments().isEmpty())
        return exitWith(1, ProgramName % u": unexpected argument '" %
                               shown(parser.positionalArguments().constFirst()) %
                               u"'\nTry 'tidewatch --help' for more information.\n");

    // Options that would be dropped without a word are refused.
    const auto refuse = [](const QString& why) {
        return exitWith(UsageExitCode, ProgramName % u": " % why % u'\n');
    };
    // Exporting writes the file and exits, so recording, replaying or a speed would have no effect
    // beside it. The message names the first conflicting option in the order of this list.
    if (parser.isSet(exportHistory))
        for (const auto* option : {&record, &replay, &speed})
            if (parser.isSet(*option))
                return refuse(u"--export-history cannot be used with --" %
                              option->names().constFirst());
    if (parser.isSet(record) && parser.isSet(replay))
        return refuse(QStringLiteral("--record and --replay cannot be used together"));
    if (parser.isSet(speed) && !parser.isSet(replay))
        return refuse(QStringLiteral("--speed needs --replay"));

    CommandLine result;
    if (parser.isSet(config)) {
        const QString value = parser.value(config);
        if (value.isEmpty())
            return exitWith(1, ProgramName % u": --config needs a file name\n");
        std::error_code ec;
        // Made absolute now, so that a later change of the working folder cannot point the
        // settings at another file. If that fails, the name is kept as it was typed.
        result.configFile = std::filesystem::absolute(bytesOf(value), ec);
        if (ec)
            result.configFile = bytesOf(value);
        if (const QString problem = settingsFileProblem(result.configFile); !problem.isEmpty())
            return exitWith(1, ProgramName % u": " % problem % u'\n');
    }
    // An option can be set and still have an empty value, as in "--record=". That is caught here
    // because an empty path in the result would look the same as an option not given.
    for (const auto* option : {&exportHistory, &record, &replay}) {
        if (!parser.isSet(*option))
            continue;
        if (parser.value(*option).isEmpty())
            return exitWith(1, ProgramName % u": --" % option->names().constFirst() %
                                   u" needs a file name\n");
    }
    // For an option that was not given the parser returns an empty value, which becomes an empty
    // path.
    result.exportHistoryFile = bytesOf(parser.value(exportHistory));
    result.recordFile = bytesOf(parser.value(record));
    result.replayFile = bytesOf(parser.value(replay));
    if (parser.isSet(speed)) {
        bool ok = false;
        const double value = parser.value(speed).toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0.0)
            return refuse(u"--speed needs a number of 0 or more, not '" %
                          shown(parser.value(speed)) % u'\'');
        result.replaySpeed = value;
    }
    return result;
}

} // namespace

// These arguments are already decoded, so they are first turned back into bytes of the local
// encoding and then read as Latin-1, the form that the argv version produces directly.
CommandLine parseCommandLine(const QStringList& arguments) {
    QStringList latin1;
    latin1.reserve(arguments.size());
    for (const QString& argument : arguments)
        latin1 << QString::fromLatin1(argument.toLocal8Bit());
    return parseLatin1(latin1);
}

// Reads argv byte for byte without decoding it, so a file name that is invalid in the user's
// encoding still reaches bytesOf intact.
CommandLine parseCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLatin1(argv[i]);
    return parseLatin1(arguments);
}

} // namespace tw

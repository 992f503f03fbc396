// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "CommandLineOptions.h"
#include "RegularFile.h"

#include <QCommandLineParser>
#include <QFile>
#include <cmath>

namespace tw {

namespace {

// Turns the program's arguments into a CommandLine, which holds either the choices to start with
// or an exit code and message that end the run. Both parseCommandLine overloads bring the
// arguments to one Latin-1 character a byte and pass them to parseLatin1. That fills a
// QCommandLineParser from the option table, then tests the result step by step, and the first test
// that fails decides the message. Nothing here prints or exits; the caller acts on exitCode.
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
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "style",
          "stylesheet", "qwindowgeometry", "geometry", "qwindowtitle", "qwindowicon", "session"}) {
        // The value name makes the parser take the next argument too. Without it, the xcb of
        // "-platform xcb" would count as a positional argument and be refused.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// An empty shortName is left out because Qt rejects an empty option name: the help row gives "h"
// and "help", the config row only "config". An empty valueName makes the option a switch.
QCommandLineOption parserOption(const CommandLineOption& row) {
    QStringList names;
    if (!row.shortName.empty())
        names << fromView(row.shortName);
    names << fromView(row.longName);
    return QCommandLineOption(names, fromView(row.help), fromView(row.valueName));
}

// The description, then the forms the program is called in.
QString applicationDescription() {
    QString text = fromView(commandLineDescription()) % u'\n';
    for (const std::string_view usage : commandLineUsages())
        text += u"\n  " % ProgramName % u' ' % fromView(usage);
    return text;
}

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

QString settingsFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A file that is not there yet is a first run; a path through a file is not.
    if (status.type() == std::filesystem::file_type::not_found && ec != std::errc::not_a_directory)
        return {};
    const QString name = displayName(file);
    // A file that merely does not exist has returned above, so this is a path that leads through a
    // file, or a lookup that failed otherwise.
    if (ec)
        return QStringLiteral("cannot use %1 as settings file: %2")
            .arg(name, QString::fromStdString(ec.message()));
    if (status.type() == std::filesystem::file_type::directory)
        return QStringLiteral("cannot use %1 as settings file: it is a folder").arg(name);
    if (status.type() != std::filesystem::file_type::regular)
        return QStringLiteral("cannot use %1 as settings file: it is not a regular file").arg(name);
    // Reading comes last, once folders, pipes and devices are ruled out. The content is dropped;
    // only the status counts.
    if (readRegularFile(file).status != FileRead::Status::Read)
        return QStringLiteral("cannot read settings file %1: permission denied").arg(name);
    return {};
}

namespace {

// Every argument was read as Latin-1, one character a byte, so that the
// bytes of a file name come back unchanged; messages show them decoded.
std::filesystem::path bytesOf(const QString& latin1) {
    // Lossless only for text made by fromLatin1, where each character is below 256. A UTF-8 é
    // arrives as two characters, C3 and A9, and leaves as the same two bytes.
    return latin1.toLatin1().toStdString();
}

QString shown(const QString& latin1) {
    return QString::fromLocal8Bit(latin1.toLatin1());
}

CommandLine parseLatin1(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(applicationDescription());
    // "-platform xcb" is one option, as Qt's own parser reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const CommandLineOption& row : commandLineOptions())
        parser.addOption(parserOption(row));
    addQtOptions(parser);

    // parse() only reports a failure, whereas process() would print and end the program itself. An
    // unknown option therefore wins even over --help.
    if (!parser.parse(arguments))
        return exitWith(1, ProgramName % u": " % shown(parser.errorText()) %
                               u"\nTry 'tidewatch --help' for more information.\n");
    // Long names of the option table's rows.
    const QString help = QStringLiteral("help"), version = QStringLiteral("version"),
                  config = QStringLiteral("config"),
                  exportHistory = QStringLiteral("export-history"),
                  record = QStringLiteral("record"), replay = QStringLiteral("replay"),
                  speed = QStringLiteral("speed"), headless = QStringLiteral("headless"),
                  tray = QStringLiteral("tray");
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
    // The loop names the first clash in list order. Since this runs before the --speed test below,
    // --export-history with --speed is reported as a clash, not as a missing --replay.
    if (parser.isSet(exportHistory))
        for (const QString& name : {record, replay, speed})
            if (parser.isSet(name))
                return refuse(u"--export-history cannot be used with --" % name);
    if (parser.isSet(record) && parser.isSet(replay))
        return refuse(QStringLiteral("--record and --replay cannot be used together"));
    if (parser.isSet(speed) && !parser.isSet(replay))
        return refuse(QStringLiteral("--speed needs --replay"));
    if (parser.isSet(tray))
        for (const QString& name : {headless, exportHistory})
            if (parser.isSet(name))
                return refuse(u"--tray cannot be used with --" % name);

    CommandLine result;
    if (parser.isSet(config)) {
        const QString value = parser.value(config);
        // An empty configFile means the usual place, so "--config=" would otherwise be ignored
        // silently.
        if (value.isEmpty())
            return exitWith(1, ProgramName % u": --config needs a file name\n");
        std::error_code ec;
        // Fixes a relative name to the present working directory; the file need not exist. If that
        // directory cannot be found out, the name stays as given.
        result.configFile = std::filesystem::absolute(bytesOf(value), ec);
        if (ec)
            result.configFile = bytesOf(value);
        if (const QString problem = settingsFileProblem(result.configFile); !problem.isEmpty())
            return exitWith(1, ProgramName % u": " % problem % u'\n');
    }
    for (const QString& name : {exportHistory, record, replay}) {
        if (parser.isSet(name) && parser.value(name).isEmpty())
            return exitWith(1, ProgramName % u": --" % name % u" needs a file name\n");
    }
    // An option that was not given yields an empty value and so an empty path, which is why empty
    // names were refused just above. These names stay relative, unlike configFile.
    result.exportHistoryFile = bytesOf(parser.value(exportHistory));
    result.headless = parser.isSet(headless);
    result.tray = parser.isSet(tray);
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

// The first item must be the program name, since the parser skips it. Encoding to local bytes
// first gives parseLatin1 the same form as the argv overload.
CommandLine parseCommandLine(const QStringList& arguments) {
    QStringList latin1;
    latin1.reserve(arguments.size());
    for (const QString& argument : arguments)
        latin1 << QString::fromLatin1(argument.toLocal8Bit());
    return parseLatin1(latin1);
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLatin1(argv[i]);
    return parseLatin1(arguments);
}

} // namespace tw

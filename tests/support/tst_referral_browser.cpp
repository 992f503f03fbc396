// SPDX-License-Identifier: GPL-3.0-or-later
// The referral buttons through the real desktop layer: Qt hands the address
// to xdg-open, which starts $BROWSER. Here that is a script that writes down
// its argument.

#include "DesktopPlatform.h"
#include "SupportValues.h"
#include "unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Points to the directory that main() owns; not owned here. It has to be set before recordPath()
// is first called, which uses it without a check.
QTemporaryDir* scratch = nullptr;

QString recordPath() {
    return scratch->filePath(u"opened.txt"_s);
}

// Before the application exists: no desktop session, no registered handler
// for https, and a browser that records instead of browsing.
void prepareEnvironment(QTemporaryDir& dir) {
    // The script writes to a temporary name and then renames it within the same directory, so
    // readRecord() finds either no record or a whole one. printf adds no line break, which lets
    // the text be compared with the address as it is.
    const QString script = dir.filePath(u"browser.sh"_s);
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the browser script");
    QByteArray body = "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"";
    body += QFile::encodeName(dir.filePath(u"opened.txt"_s));
    body += "\"\n";
    f.write(body);
    // Closed before anything can start it: the text must be on disk, and Linux refuses to execute
    // a file still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("BROWSER", QFile::encodeName(script));
    // xdg-open reads such variables to pick a desktop's own opener. Without them it takes its
    // generic path, which honours $BROWSER.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
        qunsetenv(name);
    // All four search paths lead to one empty directory, so no handler installed on the machine
    // can be found ahead of the script.
    const QByteArray empty = QFile::encodeName(dir.filePath(u"xdg"_s));
    QDir().mkpath(dir.filePath(u"xdg"_s));
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        qputenv(name, empty);
}

// A missing file reads as empty text, so this can be polled before the script has run.
QString readRecord() {
    QFile f(recordPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestReferralBrowser : public QObject {
    Q_OBJECT

private slots:
    void opensSignUpPage_data();
    void opensSignUpPage();
};

void TestReferralBrowser::opensSignUpPage_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("url");

    // The expected address is built from the build's own codes, so the rows hold with or without a
    // referral code.
    const tw::SupportValues built = tw::builtInSupportValues();
    QTest::newRow("ByBit") << "Button7"
                           << tw::referralUrl(u"https://www.bybit.com/app/register"_s,
                                              built.bybitRef);
    QTest::newRow("Binance") << "Button8"
                             << tw::referralUrl(u"https://www.binance.com/en/register"_s,
                                                built.binanceRef);
}

void TestReferralBrowser::opensSignUpPage() {
    QFETCH(QString, button);
    QFETCH(QString, url);

    QTemporaryDir work;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(work.path());
    // Removes the record of the row before, so that what is read later comes from this click.
    QFile::remove(recordPath());

    const std::unique_ptr<tw::Platform> platform = tw::createDesktopPlatform();
    tw::AppConfig config;
    config.settingsPath = work.filePath(u"whales.ini"_s).toStdString();
    {
        // Port 0 lets the system choose a free one. The inner block closes the probe again before
        // the form is created, so that nothing accepts a connection there.
        QTcpServer probe; // a loopback port nobody listens on, for autoconnect
        probe.listen(QHostAddress::LocalHost, 0);
        config.stream.host = u"127.0.0.1"_s;
        config.stream.port = probe.serverPort();
    }
    {
        // The form's own block ends it before the working directory is restored and removed; the
        // platform, declared earlier, outlives it.
        TfrmMain form(*platform, nullptr, config);
        auto* b = form.findChild<QPushButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        // The address passes through other processes, so the record appears some time after the
        // click. This keeps reading it for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(readRecord(), url, 20000);
    }
    QDir::setCurrent(oldCwd);
}

// Written out instead of using a QTest macro because the environment must be ready before
// QApplication is created. The directory is declared first and so is destroyed last, after the
// application and the test that use it.
int main(int argc, char* argv[]) {
    QTemporaryDir dir;
    scratch = &dir;
    prepareEnvironment(dir);
    QApplication app(argc, argv);
    TestReferralBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_referral_browser.moc"

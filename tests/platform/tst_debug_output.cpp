// SPDX-License-Identifier: GPL-3.0-or-later
// The debugger output of both faces: one logging category that stays silent
// unless the user turns it on, the same lines from the desktop layer and
// from --headless.

#include "HeadlessPlatform.h"
#include "LinuxPlatform.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

// One message as the handler received it. Each data row installs capture(), sends fixed lines
// through one of the two platforms, removes the handler and then filters the recorded entries by
// category, so the category has to be kept beside the text.
struct Captured {
    QtMsgType type;
    QString category;
    QString text;
};
// At file scope because a Qt message handler is a plain function and can carry no state of its
// own. It is shared by the rows, so cleanup() has to empty it.
QList<Captured> captured;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    captured.append({type, QString::fromUtf8(context.category), text});
}

} // namespace

class TestDebugOutput : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void linesReachTheCategoryOnlyWhenOn_data();
    void linesReachTheCategoryOnlyWhenOn();
};

// Qt Test runs this after each data row, also after one that a failed QCOMPARE left early. Handler
// and filter rules are process-wide and would otherwise leak into the next row.
void TestDebugOutput::cleanup() {
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
    captured.clear();
}

void TestDebugOutput::linesReachTheCategoryOnlyWhenOn_data() {
    QTest::addColumn<bool>("headless");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    for (const bool headless : {false, true}) {
        const char* face = headless ? "headless" : "window";
        QTest::addRow("%s, default", face) << headless << QString() << false;
        QTest::addRow("%s, turned on", face)
            << headless << QStringLiteral("tidewatch.debugger=true") << true;
        QTest::addRow("%s, all debug on", face)
            << headless << QStringLiteral("*.debug=true") << true;
        QTest::addRow("%s, turned off", face)
            << headless << QStringLiteral("tidewatch.debugger=false") << false;
    }
}

void TestDebugOutput::linesReachTheCategoryOnlyWhenOn() {
    QFETCH(bool, headless);
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    // The rules have to be in place before the first line is sent, as a disabled category drops
    // its messages at the moment of logging.
    QLoggingCategory::setFilterRules(rules);
    qInstallMessageHandler(capture);
    std::unique_ptr<tw::Platform> platform;
    if (headless)
        platform = std::make_unique<tw::HeadlessPlatform>();
    else
        platform = std::make_unique<tw::LinuxPlatform>();
    const QStringList lines{
        QStringLiteral("I am \"host\""), QStringLiteral("IP: 127.0.0.1\r\n10.0.0.2\r\n"),
        QStringLiteral("Signal listener: refused 127.0.0.2, not in the allow-list")};
    for (const QString& line : lines)
        platform->debugOutput(line);
    qInstallMessageHandler(nullptr);

    QStringList texts;
    for (const Captured& c : std::as_const(captured)) {
        // Under "*.debug=true" other categories may log as well; their messages are not what is
        // tested.
        if (c.category != QLatin1String("tidewatch.debugger"))
            continue;
        QCOMPARE(c.type, QtDebugMsg);
        texts << c.text;
    }
    // Comparing whole lists checks number, order and exact text at once: three calls must give
    // three messages, with quotes and CR LF unchanged.
    QCOMPARE(texts, shown ? lines : QStringList());
}

QTEST_MAIN(TestDebugOutput)
#include "tst_debug_output.moc"

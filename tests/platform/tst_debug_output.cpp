// The desktop layer's debugger output: a logging category that stays silent
// unless the user turns it on.

#include "LinuxPlatform.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

struct Captured {
    QtMsgType type;
    QString category;
    QString text;
};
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

void TestDebugOutput::cleanup() {
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
    captured.clear();
}

void TestDebugOutput::linesReachTheCategoryOnlyWhenOn_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    QTest::newRow("default") << QString() << false;
    QTest::newRow("turned on") << QStringLiteral("tidewatch.debugger=true") << true;
    QTest::newRow("all debug on") << QStringLiteral("*.debug=true") << true;
    QTest::newRow("turned off") << QStringLiteral("tidewatch.debugger=false") << false;
}

void TestDebugOutput::linesReachTheCategoryOnlyWhenOn() {
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    QLoggingCategory::setFilterRules(rules);
    qInstallMessageHandler(capture);
    tw::LinuxPlatform platform;
    const QStringList lines{QStringLiteral("I am \"host\""),
                            QStringLiteral("IP: 127.0.0.1\r\n10.0.0.2\r\n")};
    for (const QString& line : lines)
        platform.debugOutput(line);
    qInstallMessageHandler(nullptr);

    QStringList texts;
    for (const Captured& c : std::as_const(captured)) {
        if (c.category != QLatin1String("tidewatch.debugger"))
            continue;
        QCOMPARE(c.type, QtDebugMsg);
        texts << c.text;
    }
    QCOMPARE(texts, shown ? lines : QStringList());
}

QTEST_MAIN(TestDebugOutput)
#include "tst_debug_output.moc"

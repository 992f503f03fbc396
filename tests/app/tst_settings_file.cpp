#include "FormFixture.h"
#include "SettingsKeys.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool boxChecked(const TfrmMain& form, std::string_view name) {
    auto* box =
        form.findChild<QCheckBox*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return box && box->isChecked();
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void firstRunAppliesTheDefaults();
    void firstSaveWritesTheTwentyKeysInSaveOrder();
    void valueForms_data();
    void valueForms();
    void onlyAutoconnectOffDoesNotConnect();
    void keyInOtherCaseAndUnknownContentSurvive();
    void resetOptionRestoresHalfTheGauge();
    void failedWriteReportsAndStillReturns();
    void unsavedChangesAreLost();
};

void TestSettingsFile::firstRunAppliesTheDefaults() {
    FormFixture fx;
    for (const tw::SettingsKey& key : tw::SettingsKeys)
        QVERIFY2(boxChecked(*fx, key.checkBox) == key.defaultValue, key.key.data());
    // Autoconnect is on by default: the attempt starts during creation.
    QVERIFY(!fx->btnConnect->isEnabled());
    QVERIFY(!fx->TxtMarketPrice->isHidden());
    QVERIFY(!QFile::exists(fx.settingsPath()));
}

void TestSettingsFile::firstSaveWritesTheTwentyKeysInSaveOrder() {
    FormFixture fx;
    fx->Button3Click(fx->Button3);
    fx->RzButton1Click(fx->RzButton1);
    QCOMPARE(fx->MainPageControl->currentIndex(), 0);
    const QByteArray expected = "[default]\n"
                                "autoconnect=1\nPriceTaskbar=0\nStayOnTop=0\ntransparency=0\n"
                                "marketprice=1\ntogglesentiment=0\nresetsentiment=0\nnocolors=0\n"
                                "winnotifications=0\nOnlyPumps=0\nnoaudio=0\nHideOnMinimize=0\n"
                                "TaskbarSentiment=1\nalert1=1\nalert2=1\nalert3=1\nalert4=1\n"
                                "alert5=1\nalertLong=1\nalertShort=1\n";
    QCOMPARE(readAll(fx.settingsPath()), expected);
}

void TestSettingsFile::valueForms_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("checked");
    // "transparency" defaults to off, "alert1" to on: a value that is not an
    // integer shows the default.
    const char* forms[][3] = {{"yes", "0", "1"}, {"true", "0", "1"}, {"2", "1", "1"},
                              {"-1", "1", "1"},  {"0x10", "1", "1"}, {"$1F", "1", "1"},
                              {"0", "0", "0"},   {"00", "0", "0"},   {"", "0", "1"}};
    for (const auto& form : forms) {
        QTest::addRow("transparency=%s", form[0])
            << QByteArray("transparency") << QByteArray(form[0]) << (form[1][0] == '1');
        QTest::addRow("alert1=%s", form[0])
            << QByteArray("alert1") << QByteArray(form[0]) << (form[2][0] == '1');
    }
}

void TestSettingsFile::valueForms() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, checked);
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n" + key + "=" + value + "\n";
    FormFixture fx(options);
    const std::string name = key == "alert1" ? "ChkLevel1" : "chkTransparency";
    QCOMPARE(boxChecked(*fx, name), checked);
}

void TestSettingsFile::onlyAutoconnectOffDoesNotConnect() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    FormFixture fx(options);
    QVERIFY(!fx->chkAutoconnect->isChecked());
    QVERIFY(fx->btnConnect->isEnabled());
    QVERIFY(fx->chkDontDisplayMarketPrice->isChecked());
    QVERIFY(fx->chkLongAlert->isChecked());
}

void TestSettingsFile::keyInOtherCaseAndUnknownContentSurvive() {
    FormOptions options;
    options.iniText = "[DEFAULT]\nautoconnect=0\nSTAYONTOP=1\ncolour=blue\n\n"
                      "[stream]\nhost=127.0.0.1\n";
    FormFixture fx(options);
    QVERIFY(fx->chkStayOnTop->isChecked());
    QVERIFY(fx->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    fx->chkStayOnTop->setChecked(false);
    fx->RzButton1Click(fx->RzButton1);
    const QByteArray saved = readAll(fx.settingsPath());
    QVERIFY(saved.startsWith("[DEFAULT]\nautoconnect=0\nStayOnTop=0\ncolour=blue\n"));
    QVERIFY(saved.endsWith("alertShort=1\n\n[stream]\nhost=127.0.0.1\n"));
    QCOMPARE(saved.count("\n[stream]\n"), 1);
}

void TestSettingsFile::resetOptionRestoresHalfTheGauge() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\nresetsentiment=1\n";
    FormFixture fx(options);
    QVERIFY(fx->chkResetSentimentIndicator->isChecked());
    QCOMPARE(fx->BullBuy, 500);
}

void TestSettingsFile::failedWriteReportsAndStillReturns() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    FormFixture fx(options);
    // A folder nobody can write to, whoever runs the test: one below a file.
    QFile blocker(fx.dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = fx.dir.filePath(QStringLiteral("blocker/whales.ini"));
    fx.config.settingsPath = target.toStdString();
    TfrmMain form(fx.platform, fx.data.get(), fx.config);
    QStringList errors;
    form.ErrorBox = [&](const QString& message) { errors << message; };
    form.Button3Click(form.Button3);
    form.chkStayOnTop->setChecked(true);
    form.RzButton1Click(form.RzButton1);
    QCOMPARE(form.MainPageControl->currentIndex(), 0);
    QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to ") + target});
    QVERIFY(form.chkStayOnTop->isChecked());
}

void TestSettingsFile::unsavedChangesAreLost() {
    const QByteArray text = "[default]\nautoconnect=0\nStayOnTop=0\n";
    FormOptions options;
    options.iniText = text;
    FormFixture fx(options);
    fx->show();
    fx->chkStayOnTop->setChecked(true);
    fx->close();
    fx.form.reset();
    // The next window reads the very file the first one would have saved to.
    QCOMPARE(readAll(fx.settingsPath()), text);
    TfrmMain again(fx.platform, fx.data.get(), fx.config);
    QVERIFY(!again.chkStayOnTop->isChecked());
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"

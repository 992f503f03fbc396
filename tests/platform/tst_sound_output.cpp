// SPDX-License-Identifier: GPL-3.0-or-later
// Whether sounds can play, as the desktop's sound server answers: the rule
// on its list of outputs, and the real thing with no server (TW_TEST_SOUND
// "none") and with a PulseAudio server of the test's own ("server").

#include "PulseServer.h"
#include "SoundOutput.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSoundOutput : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void desktop();

private:
    tw::test::PulseServer pulse_;
};

void TestSoundOutput::rule_data() {
    QTest::addColumn<QList<QByteArray>>("outputs");
    QTest::addColumn<bool>("socket");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no server") << QList<QByteArray>{} << false
                               << u"no sound server is running (PipeWire or PulseAudio)"_s;
    QTest::newRow("a server without outputs")
        << QList<QByteArray>{} << true << u"the sound server offers no output device"_s;
    QTest::newRow("only the dummy output")
        << QList<QByteArray>{"auto_null"} << true
        << u"the sound server has only its dummy output (no sound card or output device)"_s;
    QTest::newRow("a sound card") << QList<QByteArray>{"alsa_output.pci-0000_00_1f.3.analog-stereo"}
                                  << true << QString();
    QTest::newRow("a card beside the dummy")
        << QList<QByteArray>{"auto_null", "bluez_sink.00_11"} << true << QString();
}

void TestSoundOutput::rule() {
    QFETCH(QList<QByteArray>, outputs);
    QFETCH(bool, socket);
    QFETCH(QString, problem);
    std::vector<tw::AudioOutputInfo> list;
    for (const QByteArray& id : outputs)
        list.push_back({id, list.empty()});
    QCOMPARE(tw::soundOutputProblem(list, socket), problem);
}

void TestSoundOutput::desktop() {
    const QByteArray mode = qgetenv("TW_TEST_SOUND");
    if (mode == "none") {
        // Nothing listens where PULSE_SERVER points.
        qputenv("PULSE_SERVER", "unix:/nonexistent/tidewatch-test/native");
        tw::SoundOutput output;
        QCOMPARE(output.problem(), u"no sound server is running (PipeWire or PulseAudio)"_s);
    } else if (mode == "server") {
        QVERIFY(pulse_.start());
        QTRY_VERIFY_WITH_TIMEOUT(pulse_.ready(), 10000);
        qputenv("PULSE_SERVER", pulse_.server().toUtf8());
        tw::SoundOutput output;
        // Its null sink is a real output as far as a player can tell.
        QTRY_COMPARE(output.problem(), QString());
    } else {
        QSKIP("TW_TEST_SOUND names no desktop");
    }
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestSoundOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sound_output.moc"

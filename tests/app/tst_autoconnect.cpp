// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventListModel.h"
#include "FormFixture.h"
#include "StreamSession.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tw::test;

namespace {

// An upper limit in milliseconds; the waits end as soon as their condition holds.
constexpr int LongWait = 30000;

} // namespace

// The window's autoconnect against a closed port: rows, retry and controls.
class TestAutoconnect : public QObject {
    Q_OBJECT

private slots:
    void refusedPortGivesOneRowAndARetry();
    void autoconnectWaitsForTheFirstPaint();
};

void TestAutoconnect::refusedPortGivesOneRowAndARetry() {
    FormFixture fx; // autoconnect is on by default; the port is closed
    QTRY_COMPARE_WITH_TIMEOUT(fx->streamSession()->attemptActive(), false, LongWait);
    QCOMPARE(fx->eventList().row(0).caption, QStringLiteral("Disconnected..."));
    QCOMPARE(fx->eventList().row(0).subItems,
             (QStringList{QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("..."),
                          QStringLiteral("...")}));
    // Counts over the whole list, since looking at row 0 alone would miss a duplicate.
    int rows = 0;
    for (int i = 0; i < fx->eventList().rowCount(); ++i)
        rows += fx->eventList().row(i).caption == QStringLiteral("Disconnected...");
    QCOMPARE(rows, 1);
    QVERIFY(fx->BitmexReconnect->isActive());
    QCOMPARE(fx->BitmexReconnect->interval(), 10000);
    QVERIFY(fx.control<QPushButton>("btnConnect")->isEnabled());
    QVERIFY(!fx.control<tw::TComboBox>("txtCOuples")->readOnly());
    QVERIFY(!fx->CanReceiveJson);
    QVERIFY(!fx->streamSession()->reading());
    QCOMPARE(fx.platform.beeps, 0);
    QCOMPARE(fx->TradeCouple, QStringLiteral("wss://127.0.0.1/realtime?subscribe=trade:XBTUSD"));

    // Every tick makes exactly one attempt, and every failure one row.
    fx->BitmexReconnectTimer(fx->BitmexReconnect);
    // The handler must stop the timer before it returns. The wait below relies on this: the timer
    // running again then marks the end of the second attempt.
    QVERIFY(!fx->BitmexReconnect->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(fx->eventList().rowCount() > 0 &&
                                  fx->streamSession()->attemptActive() == false &&
                                  fx->BitmexReconnect->isActive(),
                              true, LongWait);
    rows = 0;
    for (int i = 0; i < fx->eventList().rowCount(); ++i)
        rows += fx->eventList().row(i).caption == QStringLiteral("Disconnected...");
    // The first failure's row stays and the second adds just one.
    QCOMPARE(rows, 2);
    QCOMPARE(fx.platform.beeps, 0);
}

void TestAutoconnect::autoconnectWaitsForTheFirstPaint() {
    FormOptions options;
    options.startAsPainted = false;
    FormFixture fx(options);
    // Neither the TLS library nor the system's roots before the window is on screen.
    QTest::qWait(50);
    QVERIFY(!fx->streamSession()->attemptActive());
    QCOMPARE(fx->WebSockets, nullptr);
    QVERIFY(fx.control<QPushButton>("btnConnect")->isEnabled());

    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    QTRY_VERIFY_WITH_TIMEOUT(fx->WebSockets != nullptr, LongWait);
    QCOMPARE(fx->WebSockets, &fx->streamSession()->socket());
    // The refused attempt gives its one row, as without the wait.
    QTRY_COMPARE_WITH_TIMEOUT(fx->eventList().row(0).caption, QStringLiteral("Disconnected..."),
                              LongWait);
    QVERIFY(!fx->streamSession()->contextBuilt());
}

// Unlike an appless main, this creates the application object that widgets and timers need.
QTEST_MAIN(TestAutoconnect)
#include "tst_autoconnect.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The self-painting panels: a new caption repaints only what the old and the
// new caption cover, and the screen then shows what a full paint would.

#include "Controls.h"
#include "PaintRecorder.h"
#include "TColor.h"

#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace {

// A size in pixels keeps the caption widths independent of the screen's DPI; the fixed label sizes
// below count on that.
QFont boldFont(int pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// This reads the pixels the screen holds, including any that a partial repaint failed to refresh.
// RGB32 leaves alpha out of the comparison with fullPaint.
QImage onScreen(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// grab() renders the whole widget afresh into a pixmap, so nothing left over from an earlier
// caption can be in it.
QImage fullPaint(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestCaptionPanels : public QObject {
    Q_OBJECT
private slots:
    void newCaptionRepaintsItsSpan_data();
    void newCaptionRepaintsItsSpan();
};

void TestCaptionPanels::newCaptionRepaintsItsSpan_data() {
    QTest::addColumn<bool>("statusPane");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const int centre = Qt::AlignCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("panel, longer") << false << centre << "Bulls $1,000 vs Bears $0"
                                   << "Bulls $1,000,000 vs Bears $250,000";
    QTest::newRow("panel, shorter") << false << centre << "Bulls $1,000,000 vs Bears $250,000"
                                    << "Bulls $1 vs Bears $0";
    // An empty caption covers nothing, so in this row and the next the span comes from the other
    // caption alone.
    QTest::newRow("panel, to empty") << false << centre << "Bulls $1 vs Bears $0"
                                     << "";
    QTest::newRow("panel, from empty") << false << centre << ""
                                       << "Bulls $1 vs Bears $0";
    // Here the old caption reaches further right than the new one, and its tail has to be cleared.
    QTest::newRow("pane, left aligned, shorter") << true << left << "Market Price: $31,999.5"
                                                 << "Market Price: $9";
    QTest::newRow("pane, left aligned, longer") << true << left << "Market Price: $9"
                                                << "Market Price: $31,999.5";
}

void TestCaptionPanels::newCaptionRepaintsItsSpan() {
    QFETCH(bool, statusPane);
    QFETCH(int, alignment);
    QFETCH(QString, before);
    QFETCH(QString, after);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    QLabel* label = nullptr;
    // The two panel classes are reached through one call, so the steps after the setup are the
    // same for both.
    std::function<void(const QString&)> setCaption;
    if (statusPane) {
        auto* pane = new tw::TStatusPane(before, &window);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setCaption = [pane](const QString& c) { pane->setCaption(c); };
        label = pane;
    } else {
        auto* panel = new tw::TPanel(&window);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(2);
        panel->setColor(tw::clBuyers);
        panel->setCaption(before);
        setCaption = [panel](const QString& c) { panel->setCaption(c); };
        label = panel;
    }
    label->setAlignment(static_cast<Qt::Alignment>(alignment));
    label->setFont(boldFont(statusPane ? 11 : 24));
    // The labels are much wider than their captions. A span that took in the full width could
    // otherwise not be told from a correct one.
    label->setFixedSize(statusPane ? 240 : 700, statusPane ? 17 : 41);
    column->addWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Declared after the window, the recorder is destroyed first, and Qt then drops it as an event
    // filter.
    tw::test::PaintRecorder paints;
    label->installEventFilter(&paints);
    // Paints still due from showing the window are let through and then forgotten, so the region
    // holds what the new caption caused.
    QTest::qWait(20);
    paints.clear();
    setCaption(after);
    // A repaint may come through the event loop, so the test polls for it.
    QTRY_VERIFY_WITH_TIMEOUT(!paints.region.isEmpty(), 5000);
    // A second paint, if one follows, is still collected here, and the screen gets time to show
    // the result.
    QTest::qWait(20);

    const QRect span = paints.region.boundingRect();
    // The 700 pixel panel may repaint at most 689 columns and the 240 pixel pane at most 229, so a
    // repaint of the whole label fails.
    QVERIFY2(
        span.width() < label->width() - 10,
        qPrintable(
            QStringLiteral("repainted %1 of %2 columns").arg(span.width()).arg(label->width())));
    // Too small a span fails here: remains of the old caption would be on the screen but not in
    // the fresh paint.
    QCOMPARE(onScreen(window), fullPaint(window));
}

QTEST_MAIN(TestCaptionPanels)
#include "tst_caption_panels.moc"

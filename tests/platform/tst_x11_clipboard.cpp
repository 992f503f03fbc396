// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard writes of the main window and the support dialog, read back by
// another X client (xclip).

#include "SupportValues.h"
#include "Unit2.h"
#include "tst_x11_support.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace tw::test;

// Each test builds a fresh main window without the credits file, makes it or its dialog write the
// clipboard, and reads the text back through xclip. That is a separate process, so the text has
// really passed through the X server. Where a step should copy nothing, the test expects the text
// left by the step before, so the order of steps matters.
class TestX11Clipboard : public QObject {
    Q_OBJECT

private slots:
    void autoCopy();
    void marketPricePane();
    void supportDialogCopy();
};

void TestX11Clipboard::autoCopy() {
    LinuxForm fx(false);
    fx.control<tw::TRadioGroup>("chkAutoCopy")->setItemIndex(1); // "Latest Ask"
    fx->AutoCopyPrice(u"Buy"_s, u"9123.5"_s);
    QCOMPARE(clipboardByXclip(), u"9123.5"_s);
    fx->AutoCopyPrice(u"Sell"_s, u"9000"_s); // the other side: unchanged
    QCOMPARE(clipboardByXclip(), u"9123.5"_s);
    // The side comes in lower case here and the price keeps its trailing zeros: matching must
    // ignore case, and the text must be copied as given.
    fx.control<tw::TRadioGroup>("chkAutoCopy")->setItemIndex(2); // "Latest Bid"
    fx->AutoCopyPrice(u"sell"_s, u"9000.00"_s);
    QCOMPARE(clipboardByXclip(), u"9000.00"_s);
}

void TestX11Clipboard::marketPricePane() {
    LinuxForm fx(false);
    QTest::mouseClick(fx.control<tw::TStatusPane>("TxtMarketPrice"), Qt::LeftButton);
    QCOMPARE(clipboardByXclip(), u"0"_s);
    // A value other than 0 is needed, or the second read could not tell a new copy from the first
    // one.
    fx->LastMarketPrice = 43210;
    QTest::mouseClick(fx.control<tw::TStatusPane>("TxtMarketPrice"), Qt::LeftButton);
    QCOMPARE(clipboardByXclip(), u"43210"_s);
}

void TestX11Clipboard::supportDialogCopy() {
    LinuxForm fx(false);
    tw::SupportValues values;
    values.dotAddress = u"dot-test-value-0003"_s;
    TfrmSupport dialog(fx.operator->(), fx.platform(), values);
    QTest::mouseClick(dialog.btndot, Qt::LeftButton);
    QCOMPARE(clipboardByXclip(), u"dot-test-value-0003"_s);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton); // unset: copies nothing
    QCOMPARE(clipboardByXclip(), u"dot-test-value-0003"_s);
}

QTEST_MAIN(TestX11Clipboard)
#include "tst_x11_clipboard.moc"

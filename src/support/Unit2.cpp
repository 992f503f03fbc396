// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit2.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// Builds a fixed-size support dialog: three read-only address fields, each with a button that
// copies it, a contact line and a close button. The constructor places every widget by pixel and
// connects the buttons to the click methods. The fields show what shownValue makes of Values_,
// while copyAddress tests the raw entry, so a placeholder can be on screen without reaching the
// clipboard.
constexpr int ClientWidth = 723;
constexpr int ClientHeight = 284;

QFont tahoma(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    // Pixels rather than points keep the text in step with the pixel geometries, whatever the
    // screen's DPI.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Returns the widget under its own type, so a call can wrap the new expression. The parent given
// there owns the widget.
template <typename W> W* placed(W* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry,
              int fontPixels) {
    auto* l = placed(new QLabel(text, parent), name, geometry);
    // Must come before the resize, because sizeHint measures the text in the current font.
    l->setFont(tahoma(fontPixels, true));
    // Sized to their text, like the labels they stand for: where Tahoma is
    // missing the substitute font runs wider, and a long e-mail address too.
    l->resize(std::max(geometry.width(), l->sizeHint().width()), geometry.height());
    return l;
}

QLineEdit* addressEdit(QWidget* parent, const char* name, const QString& value, QRect geometry) {
    auto* e = placed(new QLineEdit(tw::shownValue(value), parent), name, geometry);
    e->setFont(tahoma(19, true));
    e->setReadOnly(true);
    // Shows the start of an address that is longer than its field.
    e->setCursorPosition(0);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    return placed(new QPushButton(caption, parent), name, geometry);
}

} // namespace

// The values parameter is moved from here, so the body must read Values_.
TfrmSupport::TfrmSupport(QWidget* owner, tw::Platform& platform, tw::SupportValues values)
    : QDialog(owner), Platform_(platform), Values_(std::move(values)) {
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Tidewatch"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // The main window is hidden while this shows; closing this one is not
    // closing the program's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(tahoma(11));
    setFixedSize(ClientWidth, ClientHeight);

    const QString clipboard = QStringLiteral("Clipboard");
    Label1 = label(this, "Label1", QStringLiteral("Ethereum - ETH / ETC or other binance tokens."),
                   {24, 16, 450, 23}, 19);
    txteth = addressEdit(this, "txteth", Values_.ethAddress, {24, 45, 505, 31});
    Button1 = button(this, "Button1", clipboard, {535, 45, 75, 25});
    Label2 = label(this, "Label2", QStringLiteral("Bitcoin"), {24, 82, 67, 23}, 19);
    txtbtc = addressEdit(this, "txtbtc", Values_.btcAddress, {24, 111, 505, 31});
    btnbtc = button(this, "btnbtc", clipboard, {535, 111, 75, 25});
    Label4 = label(this, "Label4", QStringLiteral("Polkadot"), {24, 148, 84, 23}, 19);
    txtdot = addressEdit(this, "txtdot", Values_.dotAddress, {24, 177, 609, 31});
    btndot = button(this, "btndot", clipboard, {640, 177, 75, 23});
    Label3 = label(this, "Label3",
                   QStringLiteral("Other coins can contact me for address at ") +
                       tw::shownValue(Values_.contactEmail),
                   {24, 214, 342, 13}, 11);

    RzPanel2 = placed(new QFrame(this), "RzPanel2", {3, 234, 717, 47});
    RzPanel2->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // Placed relative to the panel: 552 + 3 puts it at x = 555 in the dialog.
    Button2 = button(RzPanel2, "Button2", QStringLiteral("Close"), {552, 5, 160, 37});

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(btnbtc, &QPushButton::clicked, this, [this] { btnbtcClick(btnbtc); });
    connect(btndot, &QPushButton::clicked, this, [this] { btndotClick(btndot); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });

    // Centred over the main window, which may already be hidden at show time.
    if (owner) {
        const QRect area = owner->frameGeometry();
        // The dialog's own centre is (361, 141). Over an owner of 1000 by 800 at the origin, whose
        // centre is (499, 399), it moves to (138, 258).
        move(area.center() - QRect(0, 0, ClientWidth, ClientHeight).center());
    }
}

// The test needs the raw value, because the field itself then holds the placeholder and is not
// empty.
void TfrmSupport::copyAddress(const QLineEdit* edit, const QString& value) {
    // A build without the address shows a placeholder that must never be
    // pasted somewhere as if it were one.
    if (value.isEmpty())
        return;
    Platform_.setClipboardText(edit->text());
}

void TfrmSupport::Button1Click(QObject*) {
    copyAddress(txteth, Values_.ethAddress);
}
void TfrmSupport::btnbtcClick(QObject*) {
    copyAddress(txtbtc, Values_.btcAddress);
}
void TfrmSupport::btndotClick(QObject*) {
    copyAddress(txtdot, Values_.dotAddress);
}
void TfrmSupport::Button2Click(QObject*) {
    // Hides the dialog without deleting it, as the constructor does not set WA_DeleteOnClose.
    close();
}

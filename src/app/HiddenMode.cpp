// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradingKeys.h"
#include "unit1.h"

#include <string_view>

namespace {

using tw::BuyClickX;
using tw::LimitClickY;
using tw::MarketClickY;
using tw::SellClickX;

constexpr int AutoCopyAsk = 1;
constexpr int AutoCopyBid = 2;

// The exchange writes sides in any case; compare ASCII letters only, so that
// no locale turns another letter into one of these.
bool sideIs(const QString& side, std::string_view wanted) {
    if (static_cast<std::size_t>(side.size()) != wanted.size())
        return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        char16_t c = side.at(static_cast<qsizetype>(i)).unicode();
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<unsigned char>(wanted[i]))
            return false;
    }
    return true;
}

} // namespace

void TfrmMain::InitRiskyFunctions() {
    if (!RiskyFunctions) {
        txtLimitOrder->setVisible(false);
        return;
    }
    txtLimitOrder->setVisible(true);
    // Said where a user looks: the pane names the file, the keys and their clicks.
    ShowTradingKeysState();
    connect(chkLimit, &tw::TRadioGroup::clicked, this, [this] { ShowTradingKeysState(); });
    // The results are not looked at: a key another program holds is simply never delivered.
    id1 = Platform_.addHotkeyAtom(QStringLiteral("Hotkey1"));
    Platform_.registerHotkey(id1, tw::Platform::ModAlt, tw::TradingKeyB);
    id2 = Platform_.addHotkeyAtom(QStringLiteral("Hotkey2"));
    Platform_.registerHotkey(id2, tw::Platform::ModAlt, tw::TradingKeyS);
}

void TfrmMain::ShowTradingKeysState() {
    const QString text = tw::tradingKeysText(TradingKeysMarkerPath(), chkLimit->itemIndex());
    txtLimitOrder->setToolTip(text);
    txtLimitOrder->setAccessibleDescription(text);
    chkLimit->setToolTip(text);
    chkLimit->setAccessibleDescription(text);
}

void TfrmMain::WMHotKey(int id) {
    // The order kind is read at each press, not cached from chkLimitClick.
    const auto clickAt = [this](int x) {
        const int y = chkLimit->itemIndex() == 0 ? LimitClickY : MarketClickY;
        Platform_.clickLeftAt(x, y);
    };
    if (id == id1)
        clickAt(BuyClickX);
    if (id == id2)
        clickAt(SellClickX);
}

void TfrmMain::FormCloseQuery(QObject*, bool&) {
    if (!RiskyFunctions)
        return;
    Platform_.unregisterHotkey(id1);
    Platform_.deleteHotkeyAtom(id1 & 0xFFFF);
    Platform_.unregisterHotkey(id2);
    Platform_.deleteHotkeyAtom(id2 & 0xFFFF);
}

void TfrmMain::chkLimitClick(QObject* Sender) {
    const auto* group = qobject_cast<const tw::TRadioGroup*>(Sender);
    if (!group)
        return;
    switch (group->itemIndex()) {
    case 0:
        txtLimitOrder->setCaption(QStringLiteral("Limit order"));
        break;
    case 1:
        txtLimitOrder->setCaption(QStringLiteral("Market order"));
        break;
    default:
        break; // no item chosen
    }
}

void TfrmMain::AutoCopyPrice(const QString& Side, const QString& Price) {
    const int item = chkAutoCopy->itemIndex();
    if (item == AutoCopyAsk && sideIs(Side, "buy"))
        Platform_.setClipboardText(Price);
    if (item == AutoCopyBid && sideIs(Side, "sell"))
        Platform_.setClipboardText(Price);
}

void TfrmMain::TxtMarketPriceClick(QObject*) {
    Platform_.setClipboardText(QString::number(LastMarketPrice));
}

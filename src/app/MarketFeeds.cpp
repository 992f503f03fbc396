// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the feeds: one feed per followed venue besides
// BitMEX (whose connection is the stream's own), the market chooser in the
// contract box, and one status indicator per venue, all only when more than
// one market is followed. The Markets page changes them while running.

#include "BitmexAdapter.h"
#include "BitmexStatus.h"
#include "Controls.h"
#include "EventListModel.h"
#include "LiquidationRows.h"
#include "MarketsPage.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueFeeds.h"
#include "unit1.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>

namespace {

// Keeps the market chooser, the extra market columns and the status panes in step with the markets
// Monitor_ follows. BuildFeeds sets up the callbacks, the timer and the saved contract list, and
// ShowMarketChoice then rebuilds the display each time ApplyMarkets changes the markets.
// RefreshFeedIndicators fills the panes by position, so it has to walk the venues in the order
// ShowMarketChoice created them: BitMEX first if followed, then Monitor_->feeds(). FeedTick_
// serves both the panes and the Markets page, so it may stop only when neither needs it.
constexpr int IndicatorTickMs = 1000;

QString shortState(tw::VenueFeed::State state) {
    switch (state) {
    case tw::VenueFeed::State::Idle:
        return QStringLiteral("off");
    case tw::VenueFeed::State::Connecting:
        return QStringLiteral("connecting");
    case tw::VenueFeed::State::Live:
        return QStringLiteral("live");
    case tw::VenueFeed::State::Waiting:
        return QStringLiteral("retrying");
    }
    return {};
}

// The length is passed along because a string_view need not end in a null byte.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TfrmMain::BuildFeeds() {
    for (const auto& feed : Monitor_->feeds())
        AttachFeed(*feed);
    // Must exist before ShowMarketChoice below, whose refresh samples it when BitMEX is followed.
    BitmexStatus_ = std::make_unique<tw::BitmexStatus>();
    FeedTick_.setInterval(IndicatorTickMs);
    connect(&FeedTick_, &QTimer::timeout, this, [this] {
        RefreshFeedIndicators();
        ShowMarketStates();
    });
    // ShowMarketChoice clears the box, so its contract texts and width are kept here to be put
    // back when only one market is left.
    for (int i = 0; i < txtCOuples->count(); ++i)
        TextCouples_ << txtCOuples->itemText(i);
    TextCouplesWidth_ = txtCOuples->maximumWidth();
    connect(txtCOuples, &QComboBox::currentIndexChanged, this, [this](int index) {
        // With one market the index is a place in the contract list and says nothing about a
        // market, so it must not reach the pipeline.
        if (Monitor_->pipeline().severalMarkets())
            txtCOuplesChange(index);
    });
    if (Monitor_->pipeline().severalMarkets())
        ShowMarketChoice();
}

void TfrmMain::AttachFeed(tw::VenueFeed& feed) {
    // A change in one feed refreshes all the panes, as a feed does not know which pane is its own.
    feed.statusChanged = [this] { RefreshFeedIndicators(); };
}

void TfrmMain::ShowMarketChoice() {
    const bool several = Monitor_->pipeline().severalMarkets();
    EventModel_->setMarketColumn(several);
    if (tw::LiquidationRows* rows = Monitor_->liquidationRows())
        rows->setMarketColumn(several);
    {
        // "All markets" and each followed market; the contract list otherwise.
        const QSignalBlocker quiet(txtCOuples);
        // Without the blocker, clearing and refilling would emit currentIndexChanged and switch
        // the shown market halfway through the rebuild.
        txtCOuples->clear();
        if (several) {
            txtCOuples->addItem(QStringLiteral("All markets"));
            // "All markets" takes index 0, so the market at position i lands at index i + 1;
            // txtCOuplesChange takes the one off again.
            for (const tw::FollowedMarket& market : Monitor_->pipeline().markets())
                txtCOuples->addItem(market.name);
        } else {
            txtCOuples->addItems(TextCouples_);
        }
        txtCOuples->setCurrentIndex(0);
    }
    txtCOuples->setFixedWidth(several ? txtCOuples->sizeHint().width() : TextCouplesWidth_);
    txtCOuples->setEnabled(several);
    txtCOuples->setReadOnly(!several && Monitor_->stream().session().attemptActive());

    // The panes are deleted at once, so the list has to be emptied before anything can refresh
    // through it.
    for (tw::TStatusPane* pane : FeedIndicators_)
        delete pane;
    FeedIndicators_.clear();
    if (!several) {
        // The Markets page gets its live states from the same timer, so the timer keeps running
        // while that page is in front.
        if (!TabMarkets || MainPageControl->currentWidget() != TabMarkets)
            FeedTick_.stop();
        return;
    }
    QHBoxLayout* row = Statusbar->row();
    const auto addIndicator = [&](const QString& venue, const QString& name) {
        auto* pane = new tw::TStatusPane(name, Statusbar);
        pane->setObjectName(QStringLiteral("txtFeed_") + venue);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // Goes in before the row's last item, which stays last: with 3 items the first pane gets
        // index 2, and the next, with 4 items, index 3. The panes thus stand in the order they
        // were added.
        row->insertWidget(row->count() - 1, pane);
        FeedIndicators_.push_back(pane);
    };
    // This order is the one RefreshFeedIndicators counts through; change both together.
    if (bitmexFollowed())
        addIndicator(latin1(tw::venues::BitmexAdapter::Id), QStringLiteral("BitMEX"));
    for (const auto& feed : Monitor_->feeds())
        addIndicator(latin1(feed->adapter().id()), latin1(feed->adapter().name()));
    FeedTick_.start();
    // Fills the new panes now instead of leaving them without a state until the first tick.
    RefreshFeedIndicators();
}

void TfrmMain::ApplyMarkets(const std::vector<tw::MarketConfig>& saved) {
    // The monitor changes first, because ShowMarketChoice reads the markets and feeds that result.
    // The feeds handed back still need their status callback.
    for (tw::VenueFeed* feed : Monitor_->applyMarkets(saved))
        AttachFeed(*feed);
    ShowMarketChoice();
}

bool TfrmMain::bitmexFollowed() const {
    return Monitor_->bitmexFollowed();
}

void TfrmMain::StartFeeds() {
    Monitor_->startFeeds();
}

void TfrmMain::txtCOuplesChange(int index) {
    // Index 0 means all markets and gives nullopt; index 3 gives market 2. A box with no selection
    // reports -1, which also gives nullopt instead of wrapping to a huge size_t.
    Monitor_->pipeline().showMarket(
        index <= 0 ? std::nullopt
                   : std::optional<std::size_t>(static_cast<std::size_t>(index - 1)));
}

QString TfrmMain::bitmexStateText() const {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    return tw::feedStateText(BitmexStatus_->sample(Monitor_->stream(), now), now);
}

void TfrmMain::RefreshFeedIndicators() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::size_t next = 0;
    const auto show = [&](const QString& name, const tw::VenueFeed::Status& status) {
        // A status callback can come while there are fewer panes than venues, for one when a
        // single market is followed and there are none; the surplus is skipped.
        if (next >= FeedIndicators_.size())
            return;
        tw::TStatusPane* pane = FeedIndicators_[next++];
        pane->setCaption(name + u": " + shortState(status.state));
        const QString tip = name + u": " + tw::feedStateText(status, now);
        // This runs every second, so an unchanged tip is not set again, which spares needless
        // change events to the widget and to accessibility tools.
        if (pane->toolTip() != tip) {
            pane->setToolTip(tip);
            pane->setAccessibleDescription(tip);
        }
    };
    if (bitmexFollowed())
        show(QStringLiteral("BitMEX"), BitmexStatus_->sample(Monitor_->stream(), now));
    for (const auto& feed : Monitor_->feeds())
        show(latin1(feed->adapter().name()), feed->status());
}

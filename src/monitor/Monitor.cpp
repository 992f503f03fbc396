// SPDX-License-Identifier: GPL-3.0-or-later
#include "Monitor.h"

#include "BitmexAdapter.h"
#include "DateTime.h"
#include "EventHistory.h"
#include "EventListModel.h"
#include "Forwarder.h"
#include "ForwardingSettings.h"
#include "IniFile.h"
#include "LiquidationPipeline.h"
#include "LiquidationRows.h"
#include "PriceContext.h"
#include "ReplayFeed.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueFeeds.h"
#include "WhaleAnalytics.h"
#include "datamod.h"

#include <QDateTime>
#include <algorithm>

namespace tw {

namespace {

// Wires the trade stream, venue feeds, pipelines, chart and history together in the constructor,
// then leaves the owner to switch on history, recording, replay, forwarding and feeds through
// separate calls. Sentences from the history, replay, secret store and forwarder return as rows
// through addRowNow, and addRow shows a row to the face before the history keeps it. Orders and
// liquidations reach the chart before the face. startFeeds does nothing in replay mode, so a
// replay has to begin first. Callbacks and sinks lent to longer-lived objects are taken back in
// the destructor.
constexpr int ChartClockMs = 1000; // the time axis moves on without trades

std::int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Keeps the order of the configured lines and merges nothing, so the first entry is the market the
// chart starts with.
std::vector<FollowedMarket> followedMarkets(const std::vector<MarketConfig>& lines) {
    std::vector<FollowedMarket> markets;
    for (const MarketConfig& market : lines) {
        const std::string venue = market.venue.toStdString();
        const std::string symbol = market.symbol.toStdString();
        markets.push_back({venue, symbol, market.thresholdUsd, marketName(venue, symbol)});
    }
    return markets;
}

} // namespace

// The build order matters: the pipeline takes a reference to the analytics, the stream takes the
// pipeline as its sink, and buildLiquidations needs both pipeline and stream. The feeds come after
// that because attachFeed looks at liquidations_.
Monitor::Monitor(Platform& platform, const AppConfig& config, MonitorViews views,
                 EventListModel& list, TDataFunctions* listener, QObject* parent)
    : platform_(platform), config_(config), views_(views), list_(list), listener_(listener),
      parent_(parent), history_(std::make_unique<EventHistory>(
                           list, [this](const QString& sentence) { addRowNow({sentence}); })) {
    // The first followed market leads until an order of the shown market says otherwise.
    if (!config_.markets.empty())
        chart_.data().setPriceMarket(config_.markets.front().venue.toStdString() + ':' +
                                     config_.markets.front().symbol.toStdString());
    // Context can change after a window has closed. The window's time is the key whaleWindowClosed
    // tagged the row with, so the tooltip lands on that row even when newer ones stand above it.
    chart_.setContextChanged([this](std::int64_t windowMs, const chart::PriceContext& c) {
        list_.setWindowToolTip(windowMs, chart::contextText(c));
    });
    chartClock_.setInterval(ChartClockMs);
    // parent_ is the connection's context object, so it must not be null or the clock would tick
    // unheard.
    QObject::connect(&chartClock_, &QTimer::timeout, parent_, [this] {
        chart_.tick(nowMs());
        views_.face.chartTicked();
    });
    chartClock_.start();

    analytics_ = std::make_unique<WhaleAnalytics>(platform_, views_.state, views_.options,
                                                  views_.output, parent_);
    pipeline_ = std::make_unique<TradePipeline>(followedMarkets(config_.markets), *analytics_,
                                                views_.state, views_.stream);
    pipeline_->setOutput(this);
    stream_ = std::make_unique<StreamConnection>(platform_, config_.stream, views_.state,
                                                 views_.stream, parent_);
    stream_->setOrderSink(pipeline_.get());
    // The stream is told of BitMEX symbols only; with one market there and one elsewhere, this
    // list holds one symbol and the other market is left to the feeds made below.
    std::vector<std::string> bitmexSymbols;
    for (const FollowedMarket& market : pipeline_->markets())
        if (market.venue == venues::BitmexAdapter::Id)
            bitmexSymbols.push_back(market.symbol);
    stream_->setMarketSymbols(std::move(bitmexSymbols));
    list_.setMarketColumn(pipeline_->severalMarkets());
    buildLiquidations();
    feeds_ = makeVenueFeeds(*pipeline_, config_.venueStreams, parent_);
    // replay_ does not exist yet, so this pass connects liquidations only; recording taps are set
    // in startRecordingAndReplay.
    for (const auto& feed : feeds_)
        attachFeed(*feed);
    replay_ =
        std::make_unique<ReplayFeed>([this](const QString& sentence) { addRowNow({sentence}); });
    if (listener_)
        listener_->MainWindow = &views_.signalSink;
}

// Members die in reverse order of declaration, so replay_ goes before the feeds and the stream. A
// tap left in place could then call a recorder that is gone.
Monitor::~Monitor() {
    stream_->session().setMessageTap({}); // the recorder goes first
    for (const auto& feed : feeds_)
        feed->setMessageTap({});
    chart_.detachStore(); // its last second goes in before the store closes
    // The listener outlives this object, so its pointer is cleared, but only while it still points
    // at this monitor's sink.
    if (listener_ && listener_->MainWindow == &views_.signalSink)
        listener_->MainWindow = nullptr;
    if (listener_ && forwarder_ && listener_->Alerts == forwarder_.get())
        listener_->Alerts = nullptr;
    flush();
}

void Monitor::startHistory() {
    if (!config_.historyPath.isEmpty())
        if (const auto failure = history_->open(config_.historyPath))
            addRowNow({*failure});
    // Asks the history itself, so an empty path and a failed open both leave the chart without a
    // store.
    if (history_->isOpen())
        chart_.attachStore(&history_->chart(), nowMs());
}

// Without a replay file, ended is dropped and never called.
void Monitor::startRecordingAndReplay(std::function<void(bool)> ended) {
    if (!config_.recordFile.empty()) {
        replay_->startRecording(config_.recordFile);
        stream_->session().setMessageTap(
            [this](std::string_view message) { replay_->record(message); });
        // A second pass over the feeds, now that recording() can be true and attachFeed can set
        // their taps.
        for (const auto& feed : feeds_)
            attachFeed(*feed);
    }
    if (!config_.replayFile.empty())
        replay_->startReplay(
            config_.replayFile, config_.replaySpeed,
            [this](const QByteArray& venue, const QByteArray& message) {
                replayMessage(venue, message);
            },
            std::move(ended));
}

// Opened on first use and kept until the monitor ends. secrets_ is declared before forwarder_, so
// the store outlives the forwarder that uses it.
forwarding::SecretStore& Monitor::secretStore() {
    if (!secrets_) {
        secrets_ = forwarding::openSecretStore(secretsFileFor(config_.settingsPath));
        secrets_->onWarning([this](const QString& row) { addRowNow({row}); });
    }
    return *secrets_;
}

// Can be called again after the settings change. Both sinks let go of the old forwarder before it
// is destroyed; if the new settings name no destination, forwarding stays off and 0 is returned.
qsizetype Monitor::startForwarding(const IniFile& settings) {
    if (listener_ && forwarder_ && listener_->Alerts == forwarder_.get())
        listener_->Alerts = nullptr;
    analytics_->setAlertSink(nullptr);
    forwarder_.reset();
    if (config_.settingsPath.empty())
        return 0;
    const forwarding::ForwardingConfig config = readForwardingConfig(settings);
    if (config.destinations.isEmpty())
        return 0;
    forwarder_ = std::make_unique<forwarding::Forwarder>(
        config, secretStore(), [this](const QString& sentence) { addRowNow({sentence}); });
    analytics_->setAlertSink(forwarder_.get());
    if (listener_)
        listener_->Alerts = forwarder_.get();
    return config.destinations.size();
}

void Monitor::buildLiquidations() {
    if (config_.liquidations.empty())
        return;
    // A cascade's row is added when it starts; the history keeps it up to
    // date as it grows.
    LiquidationRows::RowStore store{
        [this](const QStringList& texts, std::uint64_t cascadeId) {
            return addRow(DateTimeToStr(Now()), texts, true, cascadeId);
        },
        [this](qint64 id, const QStringList& texts) { history_->replace(id, texts); }};
    liquidationRows_ = std::make_unique<LiquidationRows>(std::move(store), list_, *analytics_,
                                                         pipeline_->severalMarkets());
    liquidations_ = std::make_unique<LiquidationPipeline>(liquidationMarkets(config_.liquidations),
                                                          *liquidationRows_);
    liquidations_->setOutput(this);
    // BitMEX liquidations arrive over the stream's own connection; those of other venues are
    // hooked up feed by feed in attachFeed.
    if (std::vector<std::string> bitmex = liquidations_->symbolsOf(venues::BitmexAdapter::Id);
        !bitmex.empty())
        stream_->followLiquidations(std::move(bitmex), *liquidations_);
}

void Monitor::attachFeed(VenueFeed& feed) {
    if (liquidations_)
        followLiquidations(*liquidations_, feed);
    // Each message is recorded with its venue's id, whereas the stream's tap records without one.
    if (replay_ && replay_->recording())
        feed.setMessageTap([this, venue = feed.adapter().id()](std::string_view message) {
            replay_->record(venue, message);
        });
}

void Monitor::startFeeds() {
    if (replayStandsIn())
        return;
    // Set only past the replay check; applyMarkets reads it to decide whether a newly added feed
    // starts at once.
    feedsStarted_ = true;
    for (const auto& feed : feeds_)
        if (feed->status().state == VenueFeed::State::Idle)
            feed->start();
}

std::vector<VenueFeed*> Monitor::applyMarkets(const std::vector<MarketConfig>& saved) {
    // The tw:: is needed because the member of the same name hides the free function.
    const std::vector<VenueFeed*> added =
        tw::applyMarkets(*pipeline_, marketsToFollow(pipeline_->markets(), saved), feeds_,
                         config_.venueStreams, parent_);
    for (VenueFeed* feed : added) {
        attachFeed(*feed);
        if (feedsStarted_ && !replayStandsIn())
            feed->start();
    }
    // Asked again because the saved markets may have gone from one to several or back, and the
    // list and the liquidation rows must agree on the market column.
    const bool several = pipeline_->severalMarkets();
    list_.setMarketColumn(several);
    if (liquidationRows_)
        liquidationRows_->setMarketColumn(several);
    return added;
}

void Monitor::flush() {
    if (replay_ && replay_->recording())
        replay_->flushRecording();
}

qint64 Monitor::addRow(const QString& caption, const QStringList& subItems, bool captionIsTime,
                       std::uint64_t cascadeId) {
    views_.face.rowAdded(caption, subItems, captionIsTime, cascadeId);
    // keep reports only failure, so a changed id is the proof that the row was stored: 41 before
    // and 42 after returns 42, while 41 both times returns 0.
    const qint64 before = history_->lastKeptId();
    if (const auto failure = history_->keep(caption, subItems)) {
        // The failure takes the same path as a row of its own; the 0 returned below speaks for the
        // original row.
        addRowNow({*failure});
        return 0;
    }
    return history_->lastKeptId() != before ? history_->lastKeptId() : 0;
}

qint64 Monitor::addRowNow(const QStringList& subItems) {
    return addRow(DateTimeToStr(Now()), subItems, true);
}

void Monitor::whaleWindowOpened() {
    chart_.windowOpened(nowMs());
}

// The owner must have added the summary row already, because both the history id and the tag are
// taken from the newest row.
ChartFeed::Closed Monitor::whaleWindowClosed(std::string_view word, std::uint64_t bought,
                                             std::uint64_t sold) {
    // The summary row is the newest row now.
    const qint64 eventId = history_->isOpen() ? history_->lastKeptId() : 0;
    const ChartFeed::Closed closed = chart_.windowClosed(nowMs(), word, bought, sold, eventId);
    // Tagged before the tooltip is set, since the tooltip finds its row by this time.
    list_.tagTopRow(closed.windowMs);
    list_.setWindowToolTip(closed.windowMs, chart::contextText(closed.context));
    return closed;
}

void Monitor::orderPassed(const TakerOrder& order, bool whale, bool priceShown) {
    chart_.takerOrder(order, whale, nowMs(), priceShown);
    views_.face.orderCounted(order, whale);
    views_.face.chartChanged();
}

void Monitor::liquidationShown(const Liquidation& liquidation) {
    chart_.liquidation(liquidation, nowMs());
    views_.face.liquidationCounted(liquidation);
    views_.face.chartChanged();
}

bool Monitor::replayStandsIn() const {
    return replay_ && replay_->replayMode();
}

// Looks at the pipeline's present markets rather than the configuration, so it follows
// applyMarkets.
bool Monitor::bitmexFollowed() const {
    return std::any_of(
        pipeline_->markets().begin(), pipeline_->markets().end(),
        [](const FollowedMarket& m) { return m.venue == venues::BitmexAdapter::Id; });
}

void Monitor::replayMessage(const QByteArray& venue, const QByteArray& message) {
    deliverReplayed(venue, message, *stream_, views_.state, feeds_);
}

} // namespace tw

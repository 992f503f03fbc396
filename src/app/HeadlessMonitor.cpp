/*
 * Wires the monitoring chain together without a window and turns what it reports into history rows
 * and status lines. The constructor builds analytics, pipeline, stream, venue feeds and
 * liquidations in the order they depend on one another; start() then opens the history, starts
 * forwarding and recording, and goes on to either a replay or the live connections. Event rows
 * from these parts meet in writeRow, while whale orders and window summaries add journal lines of
 * their own to the status output. After a replay, replayEnded and endWhenSettled hold the run open
 * until the last work is done or has had its time.
 */
#include "HeadlessMonitor.h"

#include "Counted.h"
#include "DateTime.h"
#include "EventHistory.h"
#include "EventListModel.h"
#include "Forwarder.h"
#include "ForwardingSettings.h"
#include "IniFile.h"
#include "JournalLine.h"
#include "LiquidationPipeline.h"
#include "LiquidationRows.h"
#include "ListenerSecret.h"
#include "Platform.h"
#include "RadarSettings.h"
#include "ReplayFeed.h"
#include "SettingsKeys.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeeds.h"
#include "WhaleAnalytics.h"
#include "datamod.h"

#include <algorithm>
#include <utility>

namespace tw {

namespace {

// Looks the key up in SettingsKeys to find its default. A key missing from that table gives false
// without the settings being read.
bool option(const IniFile& settings, std::string_view key) {
    for (const SettingsKey& k : SettingsKeys)
        if (k.key == key)
            return settings.readBool(SettingsSection, key, k.defaultValue);
    return false;
}

} // namespace

// The initialisers depend on the member order in the class: config_ is declared before tiers_,
// which uses config_.notes, and list_ before history_, which takes a reference to it.
HeadlessMonitor::HeadlessMonitor(Platform& platform, TDataFunctions* listener, AppConfig config,
                                 const IniFile& settings, std::FILE* status)
    : platform_(platform), listener_(listener), config_(std::move(config)), status_(status),
      tiers_(readTiers(settings, config_.notes)), onlyPumpDump_(option(settings, "OnlyPumps")),
      buyingPressure_(option(settings, "togglesentiment")),
      list_(std::make_unique<EventListModel>()), history_(std::make_unique<EventHistory>(*list_)) {
    analytics_ = std::make_unique<WhaleAnalytics>(platform_, *this, *this, *this, this);
    std::vector<FollowedMarket> markets;
    for (const MarketConfig& market : config_.markets) {
        const std::string venue = market.venue.toStdString();
        const std::string symbol = market.symbol.toStdString();
        markets.push_back({venue, symbol, market.thresholdUsd, marketName(venue, symbol)});
    }
    // The pipeline takes a reference to the analytics, so the analytics must exist first; the
    // stream in turn gets the pipeline as its order sink.
    pipeline_ = std::make_unique<TradePipeline>(std::move(markets), *analytics_, *this, *this);
    pipeline_->setOutput(this);
    stream_ = std::make_unique<StreamConnection>(platform_, config_.stream, *this, *this, this);
    stream_->setOrderSink(pipeline_.get());
    std::vector<std::string> bitmexSymbols;
    for (const FollowedMarket& market : pipeline_->markets())
        if (market.venue == "bitmex")
            bitmexSymbols.push_back(market.symbol);
    stream_->setMarketSymbols(std::move(bitmexSymbols));
    list_->setMarketColumn(pipeline_->severalMarkets());
    feeds_ = makeVenueFeeds(*pipeline_, config_.venueStreams, this);
    // This comes last because it attaches to the stream and the feeds and asks the pipeline
    // whether several markets are followed.
    buildLiquidations();
    if (listener_)
        listener_->MainWindow = this;
}

HeadlessMonitor::~HeadlessMonitor() {
    // The listener is not owned here, so its pointers are cleared to stop it calling into a
    // destroyed object. Each is cleared only if it still points here, so a later owner's
    // registration survives.
    if (listener_ && listener_->MainWindow == this)
        listener_->MainWindow = nullptr;
    if (listener_ && forwarder_ && listener_->Alerts == forwarder_.get())
        listener_->Alerts = nullptr;
    // Members are destroyed in reverse order of declaration, so feed_ goes before the stream and
    // the venue feeds. Their taps write through feed_ and have to be gone by then.
    if (stream_)
        stream_->session().setMessageTap({}); // the recorder goes first
    for (const auto& feed : feeds_)
        feed->setMessageTap({});
    flush();
}

void HeadlessMonitor::start() {
    // The history opens before the first row is added, so the start-up rows below can be kept in
    // it. A failure to open is itself reported as a row.
    if (!config_.historyPath.isEmpty())
        if (const auto failure = history_->open(config_.historyPath))
            AddEventRowNow({*failure});
    for (const QString& note : config_.notes)
        AddEventRowNow({QStringLiteral("Settings"), QString(), QString(), note});
    startForwarding();
    startListenerSecret();

    const QString port = QString::number(config_.listener.port);
    // Having no listener object at all gives the same row as a listener that could not start.
    if (!listener_ || listener_->SocketServerDown)
        AddEventRowNow({QStringLiteral("Socket error"), QString(), QString(),
                        QStringLiteral("Unable to listen on port ") + port});
    else
        AddEventRowNow({QStringLiteral("Socket"), QStringLiteral("listening"),
                        QStringLiteral("for alerts "), QStringLiteral("on port ") + port});

    feed_ = std::make_unique<ReplayFeed>(
        [this](const QString& sentence) { AddEventRowNow({sentence}); });
    // The taps are set before any replay or connection starts, so a recording includes the first
    // message.
    if (!config_.recordFile.empty()) {
        feed_->startRecording(config_.recordFile);
        stream_->session().setMessageTap(
            [this](std::string_view message) { feed_->record(message); });
        for (const auto& feed : feeds_)
            feed->setMessageTap([this, venue = feed->adapter().id()](std::string_view message) {
                feed_->record(venue, message);
            });
    }
    // A replay takes the place of live data: the method returns before any stream or feed is
    // connected.
    if (!config_.replayFile.empty()) {
        feed_->startReplay(
            config_.replayFile, config_.replaySpeed,
            [this](const QByteArray& venue, const QByteArray& message) {
                replayMessage(venue, message);
            },
            [this](bool played) { replayEnded(played); });
        return;
    }
    if (std::any_of(pipeline_->markets().begin(), pipeline_->markets().end(),
                    [](const FollowedMarket& m) { return m.venue == "bitmex"; }))
        stream_->btnConnectClick(nullptr);
    for (const auto& feed : feeds_)
        feed->start();
}

void HeadlessMonitor::flush() {
    if (feed_ && feed_->recording())
        feed_->flushRecording();
    if (status_)
        std::fflush(status_);
}

// A file that could not be played ends the run at once with code 1. Otherwise orders still being
// grouped are flushed first, since they may yet open or extend a whale window, and a timer then
// polls for the end.
void HeadlessMonitor::replayEnded(bool played) {
    if (!played) {
        if (runEnded_)
            runEnded_(1);
        return;
    }
    // Nothing more comes: an order still being grouped is whole now.
    for (const auto& feed : feeds_)
        feed->flushOrders();
    // The whale window counts down in its own ticks; a look every tenth of a
    // second ends the run soon after its summary row.
    settleTimer_.setInterval(100);
    connect(&settleTimer_, &QTimer::timeout, this, [this] { endWhenSettled(); });
    settleTimer_.start();
    // The first look is immediate, so a run with nothing pending does not wait for the timer.
    endWhenSettled();
}

// Called repeatedly until both waits are over: first the whale window's countdown, then the
// forwards it may have caused.
void HeadlessMonitor::endWhenSettled() {
    if (analytics_->PurchaseCounter->isActive())
        return;
    if (forwarder_) {
        // The clock starts on the first look after the window has closed, not at the end of the
        // replay, so a long countdown does not eat into the time for sending.
        if (!forwardingWait_.isValid())
            forwardingWait_.start();
        const auto& destinations = forwarder_->destinations();
        const bool sending =
            std::any_of(destinations.begin(), destinations.end(),
                        [](const auto& d) { return !d->isStopped() && d->pending() > 0; });
        // Pending messages hold the run open for at most one request timeout: with timeoutMs at
        // 10000, the run ends about ten seconds after the window closed even if some are still
        // queued. Stopped destinations are not waited for.
        if (sending && forwardingWait_.elapsed() < forwarder_->settings().timeoutMs)
            return;
    }
    settleTimer_.stop();
    // The callback is taken out of runEnded_ before it is called, so a later look cannot report
    // the end twice.
    if (runEnded_)
        std::exchange(runEnded_, {})(0);
}

// Opened on first use and then shared by forwarding and the listener secret. Both callers in this
// class return early when the settings path is empty, so the store's file is always derived from a
// real path.
forwarding::SecretStore& HeadlessMonitor::secretStore() {
    if (!secrets_) {
        secrets_ = forwarding::openSecretStore(secretsFileFor(config_.settingsPath));
        secrets_->onWarning([this](const QString& row) { AddEventRowNow({row}); });
    }
    return *secrets_;
}

void HeadlessMonitor::startListenerSecret() {
    // There is work only when the settings hold a secret or say that one is kept in the store.
    // Without either, the secret store is not opened for the listener.
    if (!listener_ || config_.settingsPath.empty() ||
        (config_.listener.secret.isEmpty() && !config_.listener.secretKept))
        return;
    listenerSecret_ = std::make_unique<ListenerSecret>(
        secretStore(), config_.settingsPath,
        [this](const QString& text) { AddEventRowNow({text}); },
        [this](const QByteArray& secret, bool kept) {
            if (listener_)
                listener_->setSecret(secret, kept);
        });
    listenerSecret_->start(config_.listener);
}

void HeadlessMonitor::startForwarding() {
    if (config_.settingsPath.empty())
        return;
    // The file is loaded afresh here; the settings given to the constructor are not kept.
    const forwarding::ForwardingConfig config =
        readForwardingConfig(IniFile::load(config_.settingsPath));
    if (config.destinations.isEmpty())
        return;
    forwarder_ = std::make_unique<forwarding::Forwarder>(
        config, secretStore(), [this](const QString& sentence) { AddEventRowNow({sentence}); });
    analytics_->setAlertSink(forwarder_.get());
    if (listener_)
        listener_->Alerts = forwarder_.get();
    // secrets_ is set by now, because creating the forwarder above went through secretStore().
    AddEventRowNow({QStringLiteral("Forwarding to %1 through %2")
                        .arg(counted(config.destinations.size(), u"destination", u"destinations"),
                             secrets_->where())});
}

void HeadlessMonitor::buildLiquidations() {
    if (config_.liquidations.empty())
        return;
    // A cascade's line is written when it starts; the history keeps its row
    // up to date as it grows, as the window's list does.
    LiquidationRows::RowStore store{
        [this](const QStringList& texts, std::uint64_t) {
            return writeRow(DateTimeToStr(Now()), texts, true);
        },
        [this](qint64 id, const QStringList& texts) { history_->replace(id, texts); }};
    liquidationRows_ = std::make_unique<LiquidationRows>(std::move(store), *list_, *analytics_,
                                                         pipeline_->severalMarkets());
    liquidations_ = std::make_unique<LiquidationPipeline>(liquidationMarkets(config_.liquidations),
                                                          *liquidationRows_);
    if (std::vector<std::string> bitmex = liquidations_->symbolsOf("bitmex"); !bitmex.empty())
        stream_->followLiquidations(std::move(bitmex), *liquidations_);
    for (const auto& feed : feeds_)
        followLiquidations(*liquidations_, *feed);
}

void HeadlessMonitor::replayMessage(const QByteArray& venue, const QByteArray& message) {
    deliverReplayed(venue, message, *stream_, *this, feeds_);
}

QString HeadlessMonitor::contractSymbol() const {
    return QStringLiteral("XBTUSD");
}

// feed_ is created in start(), so before that the answer is false.
bool HeadlessMonitor::ReplayStandsIn() const {
    return feed_ && feed_->replayMode();
}

void HeadlessMonitor::FirstTradeGaugeStep(const QString& side) {
    analytics_->FirstTradeGaugeStep(side);
}

void HeadlessMonitor::orderPassed(const TakerOrder& order, bool whale, bool) {
    if (!whale || !status_)
        return;
    const QByteArray line = whaleJournalLine(
        order, tiers_.tierOf(radarAssets_.assetOf(order.venue, order.symbol), order.usd));
    std::fwrite(line.constData(), 1, std::size_t(line.size()), status_);
    // Flushed after each line so that a reader of the status output sees the order at once and not
    // when a buffer fills.
    std::fflush(status_);
}

void HeadlessMonitor::AddEventRow(const QString& caption, const QStringList& subItems) {
    writeRow(caption, subItems, caption == DateTimeToStr(Now()));
    // The summary of a window over several markets is followed by a line that
    // names its numbers; the row's own line stays as it was for those who read it.
    constexpr std::int32_t SummaryTick = 9;
    // A summary row is recognised by three signs together: the window counter stands at
    // SummaryTick, there are at least three sub-items, and the first one equals the formatted
    // PurchaseElapsed. Rows that arrive during the same tick for other reasons fail the last test.
    if (!status_ || !pipeline_ || !pipeline_->severalMarkets() ||
        TotalPurchaseCounterReset != SummaryTick || subItems.size() < 3 ||
        subItems[0] != TimeToStr(PurchaseElapsed))
        return;
    QString asset;
    // Finds the one asset shared by the followed markets. BTC and BTC give BTC; BTC and ETH give
    // the newline marker, which equals no asset name and so stays even if a third market is BTC
    // again.
    for (const FollowedMarket& market : pipeline_->markets()) {
        const QString of =
            QString::fromStdString(radarAssets_.assetOf(market.venue, market.symbol));
        asset = asset.isEmpty() || asset == of ? of : QStringLiteral("\n");
    }
    if (asset == QStringLiteral("\n"))
        asset.clear(); // markets of several assets: the window is not one asset's
    // value() returns empty text for a missing sub-item, so a row with only three of them still
    // gives a line.
    const QByteArray line =
        summaryJournalLine(asset, subItems[0], double(TotalPurchaseBuys),
                           double(TotalPurchaseSells), subItems.value(3), subItems.value(4));
    std::fwrite(line.constData(), 1, std::size_t(line.size()), status_);
    std::fflush(status_);
}

void HeadlessMonitor::AddEventRowNow(const QStringList& subItems) {
    writeRow(DateTimeToStr(Now()), subItems, true);
}

// Puts a row in the history and on the status output, and returns the history id. The status line
// is written even when the history fails, so the journal does not depend on the history file.
qint64 HeadlessMonitor::writeRow(const QString& caption, const QStringList& subItems,
                                 bool captionIsTime) {
    // Rows are not kept in memory: a server runs for months.
    const qint64 before = history_->lastKeptId();
    const auto failure = history_->keep(caption, subItems);
    // The row counts as kept if the last id moved: from 41 to 42 returns 42, while an unchanged 41
    // returns 0. The id is taken before a failure row is written below, so it cannot be that row's
    // id.
    const qint64 kept = history_->lastKeptId() != before ? history_->lastKeptId() : 0;
    if (status_) {
        const QByteArray line = journalLine(caption, subItems, captionIsTime);
        std::fwrite(line.constData(), 1, std::size_t(line.size()), status_);
        std::fflush(status_);
    }
    if (failure)
        writeRow(DateTimeToStr(Now()), {*failure}, true);
    return kept;
}

} // namespace tw

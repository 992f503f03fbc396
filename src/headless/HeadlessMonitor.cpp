// SPDX-License-Identifier: GPL-3.0-or-later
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

// Runs the monitor without a window: the class gives itself to a Monitor as its views, passes some
// calls back to it, and writes rows and whale orders to the status stream. start() opens the
// history before it adds rows, and connects the live feeds only without a replay. Rows enter
// through AddEventRow and AddEventRowNow and reach the stream in rowAdded. After a replay, a timer
// looks until the last whale window and the pending forwards are done, then the exit code is
// reported. An option not listed in SettingsKeys reads as false.
bool option(const IniFile& settings, std::string_view key) {
    for (const SettingsKey& k : SettingsKeys)
        if (k.key == key)
            return settings.readBool(SettingsSection, key, k.defaultValue);
    return false;
}

} // namespace

// config_ is declared before tiers_, so readTiers gets the notes that start() later shows. The
// options are read from the parameter because settings_ is initialized after them.
HeadlessMonitor::HeadlessMonitor(Platform& platform, TDataFunctions* listener, AppConfig config,
                                 const IniFile& settings, std::FILE* status)
    : platform_(platform), listener_(listener), config_(std::move(config)), status_(status),
      tiers_(readTiers(settings, config_.notes)), onlyPumpDump_(option(settings, "OnlyPumps")),
      buyingPressure_(option(settings, "togglesentiment")), settings_(settings),
      list_(std::make_unique<EventListModel>()) {
    // Until make_unique returns, monitor_ is null, so a view method called meanwhile must check
    // it, as ReplayStandsIn does.
    monitor_ = std::make_unique<Monitor>(platform_, config_,
                                         MonitorViews{*this, *this, *this, *this, *this, *this},
                                         *list_, listener_, this);
}

HeadlessMonitor::~HeadlessMonitor() {
    // Done here so that the overrides and other members still exist while the Monitor closes.
    // flush() then finds no monitor and flushes just the status stream.
    monitor_.reset(); // the recording, the chart's last second and the history close
    flush();
}

void HeadlessMonitor::start() {
    monitor_->startHistory();
    for (const QString& note : config_.notes)
        AddEventRowNow({QStringLiteral("Settings"), QString(), QString(), note});
    startForwarding();
    startListenerSecret();

    const QString port = QString::number(config_.listener.port);
    if (!listener_ || listener_->SocketServerDown)
        AddEventRowNow({QStringLiteral("Socket error"), QString(), QString(),
                        QStringLiteral("Unable to listen on port ") + port});
    else
        AddEventRowNow({QStringLiteral("Socket"), QStringLiteral("listening"),
                        QStringLiteral("for alerts "), QStringLiteral("on port ") + port});

    monitor_->startRecordingAndReplay([this](bool played) { replayEnded(played); });
    // A replay takes the place of the live feeds, so nothing is connected.
    if (!config_.replayFile.empty())
        return;
    if (monitor_->bitmexFollowed())
        monitor_->stream().btnConnectClick(nullptr);
    monitor_->startFeeds();
}

void HeadlessMonitor::flush() {
    if (monitor_)
        monitor_->flush();
    if (status_)
        std::fflush(status_);
}

void HeadlessMonitor::replayEnded(bool played) {
    if (!played) {
        if (runEnded_)
            runEnded_(1);
        return;
    }
    // Nothing more comes: an order still being grouped is whole now.
    for (const auto& feed : monitor_->feeds())
        feed->flushOrders();
    // The whale window counts down in its own ticks; a look every tenth of a
    // second ends the run soon after its summary row.
    settleTimer_.setInterval(100);
    connect(&settleTimer_, &QTimer::timeout, this, [this] { endWhenSettled(); });
    // The timer starts before the first look: endWhenSettled may stop it at once, and a later
    // start would leave it ticking.
    settleTimer_.start();
    endWhenSettled();
}

void HeadlessMonitor::endWhenSettled() {
    // The forwarding clock below starts only after the window closes, so the summary's own forward
    // gets the full wait.
    if (monitor_->analytics().PurchaseCounter->isActive())
        return;
    if (const forwarding::Forwarder* forwarder = monitor_->forwarder()) {
        // Started once; restarting it at each tick would keep elapsed() near 0 and the limit would
        // never be reached.
        if (!forwardingWait_.isValid())
            forwardingWait_.start();
        const auto& destinations = forwarder->destinations();
        const bool sending =
            std::any_of(destinations.begin(), destinations.end(),
                        [](const auto& d) { return !d->isStopped() && d->pending() > 0; });
        // With a timeoutMs of 10000, unsent messages hold the run for about 10 seconds at most.
        // Stopped destinations do not hold it.
        if (sending && forwardingWait_.elapsed() < forwarder->settings().timeoutMs)
            return;
    }
    settleTimer_.stop();
    // The callback is taken out before it is called, so a later call here finds it empty and does
    // not report the end again.
    if (runEnded_)
        std::exchange(runEnded_, {})(0);
}

void HeadlessMonitor::startListenerSecret() {
    if (!listener_ || config_.settingsPath.empty() ||
        (config_.listener.secret.isEmpty() && !config_.listener.secretKept))
        return;
    listenerSecret_ = std::make_unique<ListenerSecret>(
        monitor_->secretStore(), config_.settingsPath,
        [this](const QString& text) { AddEventRowNow({text}); },
        [this](const QByteArray& secret, bool kept) {
            if (listener_)
                listener_->setSecret(secret, kept);
        });
    listenerSecret_->start(config_.listener);
}

void HeadlessMonitor::startForwarding() {
    const qsizetype destinations = monitor_->startForwarding(settings_);
    if (destinations == 0)
        return;
    AddEventRowNow({QStringLiteral("Forwarding to %1 through %2")
                        .arg(counted(destinations, u"destination", u"destinations"),
                             monitor_->secretStore().where())});
}

QString HeadlessMonitor::contractSymbol() const {
    return QStringLiteral("XBTUSD");
}

bool HeadlessMonitor::ReplayStandsIn() const {
    return monitor_ && monitor_->replayStandsIn();
}

void HeadlessMonitor::FirstTradeGaugeStep(const QString& side) {
    monitor_->analytics().FirstTradeGaugeStep(side);
}

void HeadlessMonitor::whaleWindowOpened() {
    monitor_->whaleWindowOpened();
}

void HeadlessMonitor::whaleWindowClosed(std::string_view word, std::uint64_t bought,
                                        std::uint64_t sold) {
    monitor_->whaleWindowClosed(word, bought, sold);
}

void HeadlessMonitor::orderCounted(const TakerOrder& order, bool whale) {
    if (!whale || !status_)
        return;
    const QByteArray line = whaleJournalLine(
        order, tiers_.tierOf(radarAssets_.assetOf(order.venue, order.symbol), order.usd));
    std::fwrite(line.constData(), 1, std::size_t(line.size()), status_);
    std::fflush(status_);
}

void HeadlessMonitor::AddEventRow(const QString& caption, const QStringList& subItems) {
    // The flag is true when the caption is the current time as text. Adding the row first puts its
    // own line before the summary line.
    monitor_->addRow(caption, subItems, caption == DateTimeToStr(Now()));
    // The summary of a window over several markets is followed by a line that
    // names its numbers; the row's own line stays as it was for those who read it.
    constexpr std::int32_t SummaryTick = 9;
    // A summary row is known by its state: the counter is at 9 and the first item is the elapsed
    // time. Other rows, and runs with one market, end here.
    if (!status_ || !monitor_->pipeline().severalMarkets() ||
        TotalPurchaseCounterReset != SummaryTick || subItems.size() < 3 ||
        subItems[0] != TimeToStr(PurchaseElapsed))
        return;
    QString asset;
    // A line break marks mixed assets. It equals no asset name, so once set it stays: BTC, BTC,
    // ETH gives BTC, BTC, then the mark.
    for (const FollowedMarket& market : monitor_->pipeline().markets()) {
        const QString of =
            QString::fromStdString(radarAssets_.assetOf(market.venue, market.symbol));
        asset = asset.isEmpty() || asset == of ? of : QStringLiteral("\n");
    }
    if (asset == QStringLiteral("\n"))
        asset.clear(); // markets of several assets: the window is not one asset's
    // value() gives an empty string for a missing item; the check above promises only three items,
    // so 3 and 4 may be absent.
    const QByteArray line =
        summaryJournalLine(asset, subItems[0], double(TotalPurchaseBuys),
                           double(TotalPurchaseSells), subItems.value(3), subItems.value(4));
    std::fwrite(line.constData(), 1, std::size_t(line.size()), status_);
    std::fflush(status_);
}

void HeadlessMonitor::AddEventRowNow(const QStringList& subItems) {
    monitor_->addRowNow(subItems);
}

void HeadlessMonitor::rowAdded(const QString& caption, const QStringList& subItems,
                               bool captionIsTime, std::uint64_t) {
    // Rows are not kept in memory: a server runs for months.
    if (!status_)
        return;
    // Flushed after each row, so that a reader of the stream sees it without delay.
    const QByteArray line = journalLine(caption, subItems, captionIsTime);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), status_);
    std::fflush(status_);
}

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The monitor: feeds -> trade and liquidation pipelines -> whale analysis ->
// outputs (history with the chart's tables, the chart data, forwarding, the
// recorder, the replay, the listener's alerts), wired once for the window and
// for --headless. No widgets: the owner hands in the monitor state and the
// views the layers below report to, and shows what it is given.

#include "AnalyticsView.h"
#include "AppConfig.h"
#include "ChartFeed.h"
#include "LiquidationOutput.h"
#include "MonitorState.h"
#include "OrderOutput.h"
#include "SignalSink.h"
#include "StreamView.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TDataFunctions;

namespace tw {

class EventHistory;
class IniFile;
class EventListModel;
class LiquidationPipeline;
class LiquidationRows;
class Platform;
class ReplayFeed;
class StreamConnection;
class TradePipeline;
class VenueFeed;
class WhaleAnalytics;
namespace forwarding {
class Forwarder;
class SecretStore;
} // namespace forwarding

// How the owner shows what the monitor produces: the window's list and
// chart, the headless journal.
class MonitorFace {
public:
    virtual ~MonitorFace() = default;
    // A row enters, before the history keeps it. captionIsTime: the caption
    // is the row's time; cascadeId: the liquidation cascade it shows, or 0.
    virtual void rowAdded(const QString& caption, const QStringList& subItems, bool captionIsTime,
                          std::uint64_t cascadeId) = 0;
    // The chart's data took an order or a liquidation.
    virtual void chartChanged() {}
    // Each counted taker order and each liquidation shown, after the chart
    // has it (the window's whale tape).
    virtual void orderCounted(const TakerOrder&, bool /*whale*/) {}
    virtual void liquidationCounted(const Liquidation&) {}
    // The chart's clock moved on (once a second).
    virtual void chartTicked() {}

protected:
    MonitorFace() = default;
    MonitorFace(const MonitorFace&) = default;
    MonitorFace& operator=(const MonitorFace&) = default;
};

// What the owner hands in; all of it outlives the monitor.
struct MonitorViews {
    MonitorState& state;
    StreamView& stream;
    AnalyticsOptions& options;
    AnalyticsOutput& output;
    SignalSink& signalSink;
    MonitorFace& face;
};

class Monitor final : public OrderOutput, public LiquidationOutput {
public:
    // parent: the owner of the timers and sockets (the window, so that its
    // children keep their names). listener may be null.
    Monitor(Platform& platform, const AppConfig& config, MonitorViews views, EventListModel& list,
            TDataFunctions* listener, QObject* parent);
    ~Monitor() override;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Opens the history and fills the chart from its tables; a failure is a row.
    void startHistory();
    // --record and --replay as the settings ask; ended is told when the
    // replay has played (true) or could not be read (false).
    void startRecordingAndReplay(std::function<void(bool played)> ended = {});
    // Reads the destinations and starts their delivery anew; how many there are.
    qsizetype startForwarding(const IniFile& settings);
    // Starts the other venues' feeds that are not running (not during a replay).
    void startFeeds();
    // The saved markets in use at once; the feeds added are attached and,
    // once the feeds were started, started.
    std::vector<VenueFeed*> applyMarkets(const std::vector<MarketConfig>& saved);
    // Writes what is still buffered (the recording).
    void flush();

    // Every row goes here: shown by the face, then kept. The history's id
    // of the row, 0 when it was not kept.
    qint64 addRow(const QString& caption, const QStringList& subItems, bool captionIsTime,
                  std::uint64_t cascadeId = 0);
    qint64 addRowNow(const QStringList& subItems);

    // A whale window opens and closes (AnalyticsOutput's, handed on by the owner).
    void whaleWindowOpened();
    ChartFeed::Closed whaleWindowClosed(std::string_view word, std::uint64_t bought,
                                        std::uint64_t sold);
    // OrderOutput, LiquidationOutput: the chart's data.
    void orderPassed(const TakerOrder& order, bool whale, bool priceShown) override;
    void liquidationShown(const Liquidation& liquidation) override;

    bool replayStandsIn() const;
    bool bitmexFollowed() const;
    bool feedsStarted() const { return feedsStarted_; }

    WhaleAnalytics& analytics() const { return *analytics_; }
    TradePipeline& pipeline() const { return *pipeline_; }
    StreamConnection& stream() const { return *stream_; }
    EventHistory& history() const { return *history_; }
    ReplayFeed& replay() const { return *replay_; }
    ChartFeed& chart() { return chart_; }
    const ChartFeed& chart() const { return chart_; }
    LiquidationRows* liquidationRows() const { return liquidationRows_.get(); }
    forwarding::Forwarder* forwarder() const { return forwarder_.get(); }
    forwarding::SecretStore& secretStore();
    const std::vector<std::unique_ptr<VenueFeed>>& feeds() const { return feeds_; }
    std::vector<std::unique_ptr<VenueFeed>>& feeds() { return feeds_; }

private:
    void buildLiquidations();
    void attachFeed(VenueFeed& feed);
    void replayMessage(const QByteArray& venue, const QByteArray& message);

    Platform& platform_;
    const AppConfig& config_;
    MonitorViews views_;
    EventListModel& list_;
    TDataFunctions* listener_;
    QObject* parent_;

    std::unique_ptr<EventHistory> history_;
    ChartFeed chart_;
    QTimer chartClock_;
    std::unique_ptr<WhaleAnalytics> analytics_;
    std::unique_ptr<TradePipeline> pipeline_;
    // Before the stream and feeds that report to them, so they outlive both.
    std::unique_ptr<LiquidationRows> liquidationRows_;
    std::unique_ptr<LiquidationPipeline> liquidations_;
    std::unique_ptr<StreamConnection> stream_;
    std::vector<std::unique_ptr<VenueFeed>> feeds_;
    std::unique_ptr<ReplayFeed> replay_;
    std::unique_ptr<forwarding::SecretStore> secrets_;
    std::unique_ptr<forwarding::Forwarder> forwarder_;
    bool feedsStarted_ = false;
};

} // namespace tw

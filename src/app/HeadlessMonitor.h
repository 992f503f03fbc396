#pragma once

// Tidewatch without a window (--headless): the same stream, trade pipeline,
// whale analysis, liquidations, listener, history, recording, replay and
// forwarding as
// the window, behind non-window implementations of the views they report
// to. Options come from the settings file; sounds and notifications are off;
// every row becomes a status line in the journal's format.

#include "AnalyticsView.h"
#include "AppConfig.h"
#include "AssetBook.h"
#include "MonitorState.h"
#include "OrderOutput.h"
#include "SignalSink.h"
#include "SizeTiers.h"
#include "StreamView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataFunctions;

namespace tw {

class EventHistory;
class EventListModel;
class IniFile;
class LiquidationPipeline;
class LiquidationRows;
class ListenerSecret;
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

class HeadlessMonitor final : public QObject,
                              public MonitorState,
                              public StreamView,
                              public AnalyticsOptions,
                              public AnalyticsOutput,
                              public OrderOutput,
                              public SignalSink {
public:
    // status: where the lines go (stderr). listener may be null.
    HeadlessMonitor(Platform& platform, TDataFunctions* listener, AppConfig config,
                    const IniFile& settings, std::FILE* status);
    ~HeadlessMonitor() override;
    HeadlessMonitor(const HeadlessMonitor&) = delete;
    HeadlessMonitor& operator=(const HeadlessMonitor&) = delete;

    // Opens the history, starts forwarding, the recording or the replay, and
    // connects unless a replay stands in.
    void start();
    // Writes what is still buffered (the recording); the history commits each row.
    void flush();
    // With --replay, told once when the run has nothing more to do: 0 when
    // the replay has played, its last whale window is summed up and what it
    // forwarded has gone (or had a request's time to go); 1 at once when
    // the file could not be read.
    void onRunEnded(std::function<void(int exitCode)> ended) { runEnded_ = std::move(ended); }

    forwarding::Forwarder* forwarder() const { return forwarder_.get(); }
    WhaleAnalytics& analytics() const { return *analytics_; }
    StreamConnection& stream() const { return *stream_; }

    // ---- StreamView ----
    QString contractSymbol() const override;
    bool showPriceInCaption() const override { return false; }
    bool displayMarketPrice() const override { return true; }
    bool autoCopyOn() const override { return false; }
    bool ReplayStandsIn() const override;
    void setContractReadOnly(bool) override {}
    void setConnectEnabled(QObject*, bool) override {}
    void AddEventRow(const QString& caption, const QStringList& subItems) override;
    void showCaptionPrice(std::string_view) override {}
    void showMarketPrice(std::int64_t) override {}
    void FirstTradeGaugeStep(const QString& side) override;
    void AutoCopyPrice(const QString&, const QString&) override {}

    // ---- AnalyticsOptions: no sound, no notification ----
    bool audioMuted() const override { return true; }
    bool levelSoundOn(int) const override { return false; }
    bool onlyPumpDump() const override { return onlyPumpDump_; }
    bool notificationsOn() const override { return false; }
    bool buyingPressure() const override { return buyingPressure_; }
    bool resetSentimentOnToggle() const override { return false; }
    bool taskbarSentiment() const override { return false; }

    // ---- OrderOutput: a journal line per whale order ----
    void orderPassed(const TakerOrder& order, bool whale, bool priceShown) override;

    // ---- AnalyticsOutput: the values are kept, nothing shows ----
    QString whaleCountCaption() const override {
        return whaleNumber_ ? QString::number(*whaleNumber_) : whaleCount_;
    }
    void setWhaleCountCaption(const QString& caption) override {
        whaleCount_ = caption;
        whaleNumber_.reset();
    }
    void setWhaleCount(std::int32_t count) override { whaleNumber_ = count; }
    void setPowerCaption(const QString&) override {}
    void setPowerTotals(std::uint64_t, std::uint64_t) override {}
    void setPowerColor(TColor) override {}
    void setCountdownCaption(const QString&) override {}
    std::int64_t gaugeMax() const override { return 100; }
    std::int64_t gaugePosition() const override { return gauge_; }
    void setGaugePosition(std::int64_t position) override { gauge_ = position; }
    void setGaugeOrientation(const GaugeOrientation&) override {}
    void setBuyingPressure(bool on) override { buyingPressure_ = on; }

    // ---- SignalSink ----
    void AddEventRowNow(const QStringList& subItems) override;
    bool signalAlertWanted(bool) const override { return false; }
    bool deskAllowsNotifications() const override { return false; }
    void playTradingViewAlert(const QString&, bool, QString) override {}

private:
    forwarding::SecretStore& secretStore();
    void startForwarding();
    // A listener secret in whales.ini moves to the secret store, as the window does it.
    void startListenerSecret();
    // A replayed message goes to the feed of its venue (none: BitMEX).
    void replayMessage(const QByteArray& venue, const QByteArray& message);
    // Built only when [liquidations] follows a market, as in the window.
    void buildLiquidations();
    void replayEnded(bool played);
    // Ends the run once the replay's last whale window and forwards are done.
    void endWhenSettled();
    // The history's id of the row, 0 when it was not kept.
    qint64 writeRow(const QString& caption, const QStringList& subItems, bool captionIsTime);

    Platform& platform_;
    TDataFunctions* listener_;
    AppConfig config_;
    std::FILE* status_;
    radar::SizeTiers tiers_; // [tiers]: the whale lines' tier
    radar::AssetBook radarAssets_;
    bool onlyPumpDump_ = false;
    bool buyingPressure_ = false;
    QString whaleCount_;
    std::optional<std::int32_t> whaleNumber_; // formatted only when read
    std::int64_t gauge_ = 50;

    std::unique_ptr<EventListModel> list_;
    std::unique_ptr<EventHistory> history_;
    std::unique_ptr<WhaleAnalytics> analytics_;
    std::unique_ptr<TradePipeline> pipeline_;
    // Before the stream and feeds that report to them, so they outlive both.
    std::unique_ptr<LiquidationRows> liquidationRows_;
    std::unique_ptr<LiquidationPipeline> liquidations_;
    std::unique_ptr<StreamConnection> stream_;
    std::vector<std::unique_ptr<VenueFeed>> feeds_;
    std::unique_ptr<ReplayFeed> feed_;
    std::unique_ptr<forwarding::SecretStore> secrets_;
    std::unique_ptr<forwarding::Forwarder> forwarder_;
    std::unique_ptr<ListenerSecret> listenerSecret_;
    std::function<void(int)> runEnded_;
    QTimer settleTimer_;
    QElapsedTimer forwardingWait_;
};

} // namespace tw

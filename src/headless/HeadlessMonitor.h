// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tidewatch without a window (--headless): the window's Monitor (stream,
// trade pipeline, whale analysis, liquidations, listener, history with the
// chart's tables, recording, replay and forwarding) behind non-window
// implementations of the views it reports to. Options come from the
// settings file; sounds and notifications are off; every row becomes a
// status line in the journal's format.

#include "AnalyticsView.h"
#include "AppConfig.h"
#include "AssetBook.h"
#include "IniFile.h"
#include "Monitor.h"
#include "MonitorState.h"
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
                              public SignalSink,
                              public MonitorFace {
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

    forwarding::Forwarder* forwarder() const { return monitor_->forwarder(); }
    WhaleAnalytics& analytics() const { return monitor_->analytics(); }
    StreamConnection& stream() const { return monitor_->stream(); }
    Monitor& monitor() const { return *monitor_; }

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
    void whaleWindowOpened() override;
    void whaleWindowClosed(std::string_view word, std::uint64_t bought,
                           std::uint64_t sold) override;

    // ---- SignalSink ----
    void AddEventRowNow(const QStringList& subItems) override;
    bool signalAlertWanted(bool) const override { return false; }
    bool deskAllowsNotifications() const override { return false; }
    void playTradingViewAlert(const QString&, bool, QString) override {}

    // ---- MonitorFace: each row is a journal line, and each whale order ----
    void rowAdded(const QString& caption, const QStringList& subItems, bool captionIsTime,
                  std::uint64_t cascadeId) override;
    void orderCounted(const TakerOrder& order, bool whale) override;

private:
    void startForwarding();
    // A listener secret in whales.ini moves to the secret store, as the window does it.
    void startListenerSecret();
    void replayEnded(bool played);
    // Ends the run once the replay's last whale window and forwards are done.
    void endWhenSettled();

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

    IniFile settings_;                     // as read at start
    std::unique_ptr<EventListModel> list_; // rows are not kept in memory: only the history pages
    std::unique_ptr<Monitor> monitor_;
    std::unique_ptr<ListenerSecret> listenerSecret_;
    std::function<void(int)> runEnded_;
    QTimer settleTimer_;
    QElapsedTimer forwardingWait_;
};

} // namespace tw

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: every control and the handlers of the shell. It carries
// the monitor state the analysis shares, implements the views through which
// the stream and the listener reach it, and keeps one-line forwarders for the
// handlers that now live with the subsystem that owns them.

#include "AnalyticsView.h"
#include "AppConfig.h"
#include "Controls.h"
#include "DateTime.h"
#include "Monitor.h"
#include "MonitorState.h"
#include "PacedCall.h"
#include "Platform.h"
#include "PowerCaption.h"
#include "SignalSink.h"
#include "StreamView.h"
#include "WhaleAnalytics.h"
#include "WindowFit.h"
#include "WindowSettings.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QSlider;
class QSplitter;
class QTimeEdit;
class QSslSocket;
class QStackedWidget;
class QSystemTrayIcon;
class TDataFunctions;
class TVCDProgress;

namespace tw {
class ChartFeed;
class FirstStartNotice;
class ChartPane;
class SettingsFile;
class TapePane;
namespace radar {
class Radar;
}
class PriceChart;
class IniFile;
namespace forwarding {
class Forwarder;
class SecretStore;
} // namespace forwarding
class EventHistory;
class EventListModel;
class ForwardingPage;
class LiquidationPipeline;
class LiquidationRows;
class ListenerSecret;
class ReplayFeed;
class EventListView;
class BitmexStatus;
class StreamConnection;
class StreamSession;
class TradePipeline;
class MarketsPage;
class TStatusPane;
class VenueFeed;
struct CellStyle;
} // namespace tw

class TfrmMain : public QMainWindow,
                 public tw::MonitorState,
                 public tw::SignalSink,
                 public tw::StreamView,
                 public tw::AnalyticsOptions,
                 public tw::AnalyticsOutput,
                 public tw::MonitorFace {
    Q_OBJECT

public:
    // Builds every control, then runs FormCreate.
    TfrmMain(tw::Platform& platform, TDataFunctions* dataFunctions, tw::AppConfig config,
             QWidget* parent = nullptr);
    // With the settings file as main read it at start: it is not read again.
    TfrmMain(tw::Platform& platform, TDataFunctions* dataFunctions, tw::AppConfig config,
             std::shared_ptr<tw::SettingsFile> settings, QWidget* parent = nullptr);
    ~TfrmMain() override;

private:
    // ---- Controls: the window's own; tests find them by object name ----
    QStackedWidget* MainPageControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet4 = nullptr;
    tw::TComboBox* txtCOuples = nullptr;
    QPushButton* btnConnect = nullptr;
    tw::TCheckBox* chkNoAudioAlert = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    tw::TPanel* txtPurchaisingPower = nullptr;
    tw::TPanel* txtcountdown = nullptr;
    tw::TPanel* txtWhaleActivity = nullptr;
    tw::TPanel* check = nullptr;
    tw::EventListView* LstMarketSentiment = nullptr;
    QPushButton* RzButton3 = nullptr;
    QSplitter* PageSplitter = nullptr; // the chart pane above the event list frame

    QGroupBox* GroupBox1 = nullptr;
    tw::TCheckBox* chkAutoconnect = nullptr;
    tw::TCheckBox* chkStayOnTop = nullptr;
    tw::TCheckBox* chkTransparency = nullptr;
    tw::TCheckBox* chkDontDisplayMarketPrice = nullptr;
    tw::TCheckBox* chkTaskbarSentiment = nullptr;
    tw::TCheckBox* chkSentimentIndicator = nullptr;
    tw::TCheckBox* chkResetSentimentIndicator = nullptr;
    tw::TCheckBox* chkNoColors = nullptr;
    tw::TCheckBox* chkShowPriceTaskbar = nullptr;
    tw::TCheckBox* chkHideOnMinimize = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    tw::TCheckBox* chkOnlyPumpDump = nullptr;
    tw::TCheckBox* chkLongAlert = nullptr;
    tw::TCheckBox* chkShortAlert = nullptr;
    tw::TCheckBox* ChkLevel1 = nullptr;
    tw::TCheckBox* ChkLevel2 = nullptr;
    tw::TCheckBox* ChkLevel3 = nullptr;
    tw::TCheckBox* ChkLevel4 = nullptr;
    tw::TCheckBox* ChkLevel5 = nullptr;
    tw::TCheckBox* chkNotifications = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    tw::TRadioGroup* chkLimit = nullptr;
    tw::TRadioGroup* chkAutoCopy = nullptr;
    QPushButton* RzButton1 = nullptr;

    tw::TStatusBar* Statusbar = nullptr;
    tw::TStatusPane* TxtMarketPrice = nullptr;
    TVCDProgress* BullGauge = nullptr;
    QPushButton* btnToggle = nullptr;
    QPushButton* cmdExpand = nullptr;
    QPushButton* cmdChart = nullptr;
    tw::ChartPane* ChartPane1 = nullptr;  // the chart pane of the first page
    tw::PriceChart* StripChart = nullptr; // the small chart of compact mode
    tw::TStatusPane* txtLimitOrder = nullptr;
    tw::TStatusPane* txtReplay = nullptr; // shown during --replay only
    QSystemTrayIcon* MyTrayicon = nullptr;

    // At the desk: snooze, quiet hours, volume, test sounds, tray menu.
    QPushButton* btnSnooze = nullptr;
    QMenu* SnoozeMenu = nullptr;
    QMenu* TrayMenu = nullptr;
    QLabel* txtSnoozed = nullptr;
    QPushButton* btnEndSnooze = nullptr;
    QGroupBox* GroupBoxDesk = nullptr;
    tw::TCheckBox* chkQuietHours = nullptr;
    QTimeEdit* txtQuietFrom = nullptr;
    QTimeEdit* txtQuietTo = nullptr;
    tw::TCheckBox* chkQuietNotifications = nullptr;
    tw::TCheckBox* chkAutostart = nullptr;     // "Start with the desktop"
    tw::TCheckBox* chkAutostartTray = nullptr; // "start in the tray"
    QSlider* trkVolume = nullptr;
    QLabel* txtVolume = nullptr;
    QLabel* txtSoundFound = nullptr;
    tw::TStatusPane* txtSoundOff = nullptr; // shown while sounds cannot play

public:
    // ---- Components the stream and the analysis own ----
    QSslSocket* WebSockets = nullptr;  // the stream session's socket
    QTimer* BitmexReconnect = nullptr; // the stream's reconnect timer
    QTimer* PurchaseCounter = nullptr; // the analysis' whale-window countdown
    tw::TTaskbar* Taskbar1 = nullptr;  // the analysis' taskbar progress

    // ---- Start-up and window (application shell) ----
    void FormCreate();
    void Button3Click(QObject* Sender);
    void RzButton3Click(QObject* Sender);
    void cmdExpandClick(QObject* Sender);
    void chkStayOnTopClick(QObject* Sender);
    void chkTransparencyClick(QObject* Sender);
    void chkHideOnMinimizeClick(QObject* Sender);
    void chkDontDisplayMarketPriceClick(QObject* Sender);
    void chkShowPriceTaskbarClick(QObject* Sender);
    void SetMainCaption();
    // The one way rows reach the event list: a new row at the top.
    void AddEventRow(const QString& caption, const QStringList& subItems) override;
    void AddEventRowNow(const QStringList& subItems) override;

    // ---- Settings file ----
    void LoadSettings();
    void SaveSettings();
    // One row naming the sounds the enabled options need and no folder has.
    void ReportMissingSounds();
    // The socket and autoconnect: making the socket loads the TLS library and
    // the first attempt the system's roots, so the window is painted first.
    // Runs once, at the turn after the first paint; tests call it directly.
    void StartAfterFirstPaint();
    void RzButton1Click(QObject* Sender);
    // Esc on the Settings page: back without saving, the page's options as
    // they were when "Preferences" opened it.
    void SettingsPageCancel(QObject* Sender);

    // ---- Event list colouring ----
    void LstMarketSentimentCustomDrawSubItem(QObject* Sender, int Item, int SubItem,
                                             tw::CellStyle& Canvas, bool& DefaultDraw);

    // ---- First start: a notice that says what is followed and what to set up ----
    // Shown until dismissed, and once more when the trading keys come on.
    void ShowFirstStartNotice();
    void btnDismissNoticeClick(QObject* Sender);
    tw::FirstStartNotice* Notice = nullptr;

    // ---- Trading hotkeys and clipboard ----
    void InitRiskyFunctions();
    // The marker file that switches the trading keys on, as a full path.
    QString TradingKeysMarkerPath() const;
    // The order-kind pane says why the keys are on and what they click.
    void ShowTradingKeysState();
    void WMHotKey(int id);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void chkLimitClick(QObject* Sender);
    void AutoCopyPrice(const QString& Side, const QString& Price) override;
    void TxtMarketPriceClick(QObject* Sender);

    // ---- Support dialog and referral links ----
    void Button2Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button8Click(QObject* Sender);

    // ---- Stream connection and trade reader (forwarders to the stream) ----
    void btnConnectClick(QObject* Sender);
    void BitmexReconnectTimer(QObject* Sender);
    void WebSocketsSessionConnected(QObject* Sender, std::uint16_t ErrCode);
    void WebSocketsSessionClosed(QObject* Sender, std::uint16_t ErrCode);
    void WebSocketsError(QObject* Sender);
    void WebSocketsException(QObject* Sender, const std::exception& SocExcept);
    bool PrepareJson(QByteArray& Text);

    // ---- What the stream reads and shows here (StreamView) ----
    QString contractSymbol() const override;
    bool showPriceInCaption() const override;
    bool displayMarketPrice() const override;
    bool autoCopyOn() const override;
    void setContractReadOnly(bool readOnly) override;
    void setConnectEnabled(QObject* control, bool enabled) override;
    // Messages only leave their values here; the window shows the latest of
    // them on a display tick, at the next turn of the event loop and at most
    // every DisplayIntervalMs, and only while something changed.
    static constexpr int DisplayIntervalMs = 50;
    // The title (and the taskbar entry it names) changes far less often:
    // the price there is read at a glance, and each change goes to the
    // window manager and the taskbar.
    static constexpr int TitleIntervalMs = 250;
    void showCaptionPrice(std::string_view priceText) override;
    void showMarketPrice(std::int64_t price) override;
    // Shows the waiting values now; user actions and tests call it.
    void flushDisplay();
    const QTimer& displayTick() const { return FlushTimer_; }

    // ---- What the analysis reads and shows here ----
    bool audioMuted() const override;
    bool levelSoundOn(int level) const override;
    bool onlyPumpDump() const override;
    bool notificationsOn() const override;
    bool buyingPressure() const override;
    bool resetSentimentOnToggle() const override;
    bool taskbarSentiment() const override;
    QString whaleCountCaption() const override;
    void setWhaleCountCaption(const QString& caption) override;
    void setPowerCaption(const QString& caption) override;
    void setWhaleCount(std::int32_t count) override;
    void setPowerTotals(std::uint64_t buys, std::uint64_t sells) override;
    void setPowerColor(tw::TColor color) override;
    void setCountdownCaption(const QString& caption) override;
    std::int64_t gaugeMax() const override;
    std::int64_t gaugePosition() const override;
    void setGaugePosition(std::int64_t position) override;
    void setGaugeOrientation(const tw::GaugeOrientation& orientation) override;
    void setBuyingPressure(bool on) override;

    // ---- Whale detector (forwarders to the analysis) ----
    void WhaleStep(std::int32_t Total, const QString& Side);
    void UpdatePurchasingPower();

    // ---- Alert sounds and notifications ----
    void playLevelAlert(const QString& AudioFilename, std::int32_t level, bool alert,
                        QString notifstring, bool buyside);
    void playTradingViewAlert(const QString& AudioFilename, bool alert,
                              QString notifstring) override;
    // The listener asks whether a signal should sound.
    bool signalAlertWanted(bool Long) const override;
    bool deskAllowsNotifications() const override;
    QString GetImpactLevel();
    void ShowImpactNotification(bool bigmove);

    // ---- Whale window summary ----
    void PurchaseCounterTimer(QObject* Sender);

    // ---- Sentiment gauge driver ----
    std::int32_t UpdateBullBuy(const QString& side);
    void FirstTradeGaugeStep(const QString& side) override;
    void chkSentimentIndicatorClick(QObject* Sender);
    void btnToggleClick(QObject* Sender);
    void chkTaskbarSentimentClick(QObject* Sender);

    // ---- Price chart ----
    // Shows or hides the chart pane (the "Chart" button and Ctrl+G) and
    // remembers the choice in the [chart] section of the settings file.
    void cmdChartClick(QObject* Sender);
    // Each order the pipeline passes on: the chart's price and whale bubbles.
    void orderPassed(const tw::TakerOrder& order, bool whale, bool priceShown);
    // Each liquidation the rows show: a marker on the chart.
    void liquidationShown(const tw::Liquidation& liquidation);
    // ---- What the monitor hands up (MonitorFace) ----
    void rowAdded(const QString& caption, const QStringList& subItems, bool captionIsTime,
                  std::uint64_t cascadeId) override;
    void chartChanged() override;
    void chartTicked() override;
    void orderCounted(const tw::TakerOrder& order, bool whale) override;
    void liquidationCounted(const tw::Liquidation& liquidation) override;
    void whaleWindowOpened() override;
    void whaleWindowClosed(std::string_view word, std::uint64_t bought,
                           std::uint64_t sold) override;
    // A click on a row of the event list: a summary highlights its window's span.
    void LstMarketSentimentClick(int row);
    void LoadChartSettings();
    void SaveChartSettings();
    bool chartShown() const;
    tw::ChartFeed& chartFeed() const { return Monitor_->chart(); }

    // ---- Whale tape and flow counters (TapeHandlers.cpp) ----
    // Shows or hides the tape pane beside the chart (the "Tape" button and
    // its key) and remembers it, with the pane's filters, in [tape].
    void cmdTapeClick(QObject* Sender);
    bool tapeShown() const;
    void LoadTapeSettings();
    void SaveTapeSettings();
    tw::radar::Radar& radar() const { return *Radar_; }
    tw::TapePane* TapePane1 = nullptr;
    QPushButton* cmdTape = nullptr;

    // ---- Markets: the other venues' feeds, the market chooser, the indicators ----
    void BuildFeeds();
    // What every feed gets from the window: its indicator.
    void AttachFeed(tw::VenueFeed& feed);
    void StartFeeds();
    // The contract box, the market column and the indicators for the markets followed.
    void ShowMarketChoice();
    // The Markets page's saved markets, in use at once (BitMEX's on/off at the next start).
    void ApplyMarkets(const std::vector<tw::MarketConfig>& saved);
    // txtCOuples: 0 "All markets", then the followed markets in settings order.
    void txtCOuplesChange(int index);
    void RefreshFeedIndicators();
    // The Markets page under Preferences.
    void BuildMarketsPage();
    void btnMarketsClick(QObject* Sender);
    void btnMarketsSaveClick(QObject* Sender);
    void ShowMarketStates();
    tw::MarketsPage* TabMarkets = nullptr;
    // [liquidations] as saved; in use from the next start (Config_ has what runs).
    std::vector<tw::MarketConfig> SavedLiquidations_;
    QPushButton* btnMarkets = nullptr;
    bool bitmexFollowed() const;
    const std::vector<std::unique_ptr<tw::VenueFeed>>& feeds() const { return Monitor_->feeds(); }

    // ---- Stored history, CSV export, recording and replay ----
    void StartHistoryAndReplay();
    void ExportHistoryClick(QObject* Sender);
    // --replay: the exchange is not connected, neither by autoconnect nor by Connect.
    bool ReplayStandsIn() const override;
    // Status pane, title and "Connect" tell that the stream is a replay.
    void ShowReplayMode();
    // Asks where to write the CSV file; empty when cancelled. Tests replace it.
    std::function<QString()> ExportFileDialog;

    // ---- At the desk (snooze, quiet hours, volume, test sounds, tray, shortcuts) ----
    QTimer* SnoozeTimer = nullptr; // ends the snooze
    void SnoozeClick(tw::SnoozeLength length);
    void btnEndSnoozeClick(QObject* Sender);
    void SnoozeTimerTimer(QObject* Sender);
    // "Play" beside a level, long or short box: the sound that box would play.
    void btnPlaySoundClick(QObject* Sender);
    void trkVolumeChange(QObject* Sender);
    // The status bar's "No sound" with the platform's reason, or nothing.
    void ShowSoundOutputState();
    void QuietHoursChange(QObject* Sender);
    // The tray icon's left click shows or hides the window.
    void MyTrayiconClick(QObject* Sender);
    void QuitClick(QObject* Sender);
    // Shows the window in front, restored: the tray and a second start ask.
    void BringToFront();
    // The first show: as built, or with --tray hidden in the tray (minimised
    // without one).
    void ShowAtStart();
    // "Start with the desktop": the boxes from the entry there, and the
    // entry written or removed by "Save & Go Back".
    void LoadAutostart();
    void SaveAutostart();
    // Ends the program after the window closed; tests replace it.
    std::function<void()> QuitProgram;
    // ---- Forwarding to chat services and webhooks ----
    // Reads the destinations of the settings file and starts their delivery.
    void StartForwarding();
    tw::forwarding::Forwarder* forwarder() const { return Monitor_->forwarder(); }
    tw::forwarding::SecretStore& secretStore();
    void BuildForwardingPage();
    void btnForwardingClick(QObject* Sender);
    // Writes the page's destinations and secrets, then starts them anew.
    void btnForwardingSaveClick(QObject* Sender);
    tw::ForwardingPage* TabForwarding = nullptr;
    QPushButton* btnForwarding = nullptr;

    // ---- The listener's secret, kept in the secret store ----
    void StartListenerSecret();
    void btnListenerSecretClearClick(QObject* Sender);
    // Hands a typed (or cleared) secret to the store; "Save & Go Back" calls it.
    void SaveListenerSecret();
    QGroupBox* GroupBoxListener = nullptr;
    QLineEdit* txtListenerSecret = nullptr;
    QLabel* txtListenerSecretState = nullptr;
    QPushButton* btnListenerSecretClear = nullptr;

    static constexpr int MinimumWidth = 722;
    // ---- Window geometry: the first show, what is remembered, controls kept apart ----
    // Fits the window into its screen's free area, frame included, where it
    // was left or centred; once more when the window manager's frame turns
    // out larger than assumed.
    void PlaceOnFirstShow();
    // Size, position and the page's split, written to [window] at close.
    void SaveWindowGeometry();
    // The window never gets narrower than its controls need.
    void KeepControlsApart();
    // The chart pane and the event list share the page: as last left, else half and half.
    void SharePage();

    // ---- Services handed in from main ----
    tw::Platform& platform() const { return Platform_; }
    const tw::AppConfig& config() const { return Config_; }
    tw::EventListModel& eventList() const { return *EventModel_; }
    TDataFunctions* dataFunctions() const { return DataFunctions_; }
    tw::StreamConnection& stream() const { return Monitor_->stream(); }
    tw::WhaleAnalytics& analytics() const { return Monitor_->analytics(); }
    tw::TradePipeline& pipeline() const { return Monitor_->pipeline(); }
    tw::StreamSession* streamSession() const;
    tw::EventHistory* eventHistory() const { return &Monitor_->history(); }
    tw::ReplayFeed* replayFeed() const { return &Monitor_->replay(); }
    tw::Monitor& monitor() const { return *Monitor_; }
    // Shows an error the way an escaped exception is reported; tests replace it.
    std::function<void(const QString&)> ErrorBox;

signals:
    // A display tick put new values on screen.
    void displayRendered();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void BuildPage0();
    void BuildSettingsPage();
    void BuildStatusBar();
    void BuildComponents();
    void BuildChart();
    void ConnectHandlers();
    // Marks the charts for drawing when their data changed; true when shown.
    bool renderChart();
    void invalidateCharts();
    void BuildDesk();
    void BuildSettingsPageCancel();
    void RememberSettingsPage();
    struct SettingsPageState {
        bool taken = false;
        std::vector<std::pair<QString, bool>> boxes;
        std::vector<std::pair<QString, int>> groups;
        QTime quietFrom;
        QTime quietTo;
        int volume = 100;
    };
    SettingsPageState SettingsAsOpened_;
    void BuildDeskSettings(QWidget* panel);
    void BuildListenerSettings();
    void ShowListenerSecretState();
    void BuildPlayButtons();
    void BuildTrayMenu();
    void BuildShortcuts();
    void LoadDeskSettings(const tw::IniFile& ini);
    void SaveDeskOptions(tw::IniFile& ini) const;
    void SaveSnooze();
    void ShowSnoozeState();
    // The tray icon is up on a desktop that has a tray.
    bool TrayIconShown() const;
    QString bitmexStateText() const;

    tw::Platform& Platform_;
    TDataFunctions* DataFunctions_ = nullptr;
    tw::AppConfig Config_;
    // The one owner of whales.ini: read once, written only through it.
    std::shared_ptr<tw::SettingsFile> Settings_;
    // A failed write of the settings file: one row naming the file and the reason.
    void ReportSettingsWrite(const std::optional<QString>& failure);
    tw::EventListModel* EventModel_ = nullptr;
    // The pipeline and its outputs, wired as --headless wires them.
    std::unique_ptr<tw::Monitor> Monitor_;
    std::vector<tw::TStatusPane*> FeedIndicators_;
    QTimer FeedTick_;
    std::unique_ptr<tw::BitmexStatus> BitmexStatus_;
    QStringList TextCouples_; // the contract box as it is filled at start
    int TextCouplesWidth_ = 0;
    std::unique_ptr<tw::radar::Radar> Radar_; // fed beside the chart, shown by the tape
    void BuildTape();
    void FillTapeFromHistory();
    std::uint64_t ChartRevision_ = 0;
    QElapsedTimer ChartDrawn_;
    static constexpr int ChartRefreshMs = 250;
    tw::ListenerSecret* ListenerSecret_ = nullptr; // a child; none without a listener
    bool ListenerSecretCleared_ = false;           // "Clear" pressed, not yet saved
    QNetworkAccessManager* TestNetwork_ = nullptr; // "Send test", apart from the queues
    void scheduleDisplay();
    // Puts the waiting panel and gauge values on screen; true when there were any.
    bool renderAnalytics();
    template <typename T> void stage(std::optional<T>& pending, const T& shown, T value);
    QTimer FlushTimer_;
    QElapsedTimer SinceFlush_;
    std::array<char, 64> Caption_{};
    std::size_t CaptionLength_ = 0;
    bool CaptionPending_ = false;
    void showPriceTitle();
    tw::PacedCall TitlePace_{std::chrono::milliseconds(TitleIntervalMs),
                             [this] { showPriceTitle(); }};
    // What follows the title during a replay.
    QString titleSuffix() const;
    std::int64_t MarketPrice_ = 0;
    bool MarketPricePending_ = false;
    std::optional<QString> PendingWhaleCount_;
    std::optional<QString> PendingPower_;
    // The numbers the analysis left, formatted at the tick; the shown ones
    // while the caption is theirs.
    using PowerTotals = std::pair<std::uint64_t, std::uint64_t>;
    std::optional<std::int32_t> PendingWhaleNumber_;
    std::optional<std::int32_t> ShownWhaleNumber_;
    std::optional<PowerTotals> PendingPowerTotals_;
    std::optional<PowerTotals> ShownPowerTotals_;
    tw::PowerCaption PowerCaption_;
    std::optional<QString> PendingCountdown_;
    std::optional<tw::TColor> PendingPowerColor_;
    std::optional<std::int64_t> PendingGauge_;
    bool HideOnMinimize_ = false;
    std::array<bool, 5> PlayBear_{}; // a level's "Play" takes turns: buy side, sell side
    bool Centred_ = false;
    bool RefitWhenFramed_ = false; // placed with an assumed frame; the real one may differ
    tw::WindowFitRequest FitRequest_;
    void RefitIfFramed();
    tw::WindowSettings Window_; // [window] as read at start and last written
    int BaseMinHeight_ = 0;     // the minimum height the mode asks for
    QSize NormalSize_;          // the client size outside compact mode
    bool StartedAfterFirstPaint_ = false;
};

#pragma once

// The main window: every control, the monitor state the analysis shares, and
// the handlers of all subsystems. Handler bodies live in the folder of the
// subsystem that owns them and build into the tidewatch_ui target.

#include "AppConfig.h"
#include "Controls.h"
#include "DateTime.h"
#include "Platform.h"
#include "Taskbar.h"

#include <QMainWindow>
#include <QSslConfiguration>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;
class QSslSocket;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class TDataFunctions;
class TVCDProgress;

namespace tw {
class EventHistory;
class EventListModel;
class ReplayFeed;
class EventListView;
class StreamSession;
struct CellStyle;
} // namespace tw

class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    // Builds every control, then runs FormCreate.
    TfrmMain(tw::Platform& platform, TDataFunctions* dataFunctions, tw::AppConfig config,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- Monitor state, in declaration order ----
    bool RiskyFunctions = false;
    bool WhaleActivity = false;
    std::int32_t WhaleIntensityBuy = 0;
    std::int32_t WhaleIntensitySale = 0;
    std::int32_t BullBuy = 0;
    std::int32_t id1 = 0;
    std::int32_t id2 = 0;
    bool PurchaseTimerActive = false;
    tw::TDateTime PurchaseStart = 0.0;
    tw::TDateTime PurchaseElapsed = 0.0;
    QString TradeCouple;
    double LastTransaction = 0.0;
    std::int32_t TotalPurchaseCounterReset = 0;
    std::uint64_t TotalPurchaseCounter = 0;
    std::uint64_t TotalPurchaseBuys = 0;
    std::uint64_t TotalPurchaseSells = 0;
    std::int32_t LastMarketPrice = 0;
    bool CanReceiveJson = false;
    bool WhaleTrigger = false;

    // ---- Controls ----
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
    tw::TStatusPane* txtLimitOrder = nullptr;

    // ---- Components without a visual place ----
    QSslSocket* WebSockets = nullptr;
    QSslConfiguration BitmexContext;
    QSystemTrayIcon* MyTrayicon = nullptr;
    QTimer* BitmexReconnect = nullptr;
    QTimer* PurchaseCounter = nullptr;
    std::unique_ptr<tw::TTaskbar> Taskbar1;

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
    void AddEventRow(const QString& caption, const QStringList& subItems);
    void AddEventRowNow(const QStringList& subItems);

    // ---- Settings file ----
    void LoadSettings();
    void SaveSettings();
    void RzButton1Click(QObject* Sender);

    // ---- Event list colouring ----
    void LstMarketSentimentCustomDrawSubItem(QObject* Sender, int Item, int SubItem,
                                             tw::CellStyle& Canvas, bool& DefaultDraw);

    // ---- Trading hotkeys and clipboard ----
    void InitRiskyFunctions();
    void WMHotKey(int id);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void chkLimitClick(QObject* Sender);
    void AutoCopyPrice(const QString& Side, const QString& Price);
    void TxtMarketPriceClick(QObject* Sender);

    // ---- Support dialog and referral links ----
    void Button2Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button8Click(QObject* Sender);

    // ---- Stream connection ----
    void btnConnectClick(QObject* Sender);
    void BitmexReconnectTimer(QObject* Sender);
    void WebSocketsSessionConnected(QObject* Sender, std::uint16_t ErrCode);
    void HandshakeDataAvailable(QObject* Sender, std::uint16_t ErrCode);
    void WebSocketsSessionClosed(QObject* Sender, std::uint16_t ErrCode);
    void WebSocketsError(QObject* Sender);
    void WebSocketsException(QObject* Sender, const std::exception& SocExcept);

    // ---- Trade message reader ----
    void WebSocketsDataAvailable(QObject* Sender, std::uint16_t ErrCode);
    bool PrepareJson(QByteArray& Text);

    // ---- Whale detector ----
    void WhaleStep(std::int32_t Total, const QString& Side);
    void UpdatePurchasingPower();

    // ---- Alert sounds and notifications ----
    void playLevelAlert(const QString& AudioFilename, std::int32_t level, bool alert,
                        QString notifstring, bool buyside);
    void playTradingViewAlert(const QString& AudioFilename, bool alert, QString notifstring);
    QString GetImpactLevel();
    void ShowImpactNotification(bool bigmove);

    // ---- Whale window summary ----
    void PurchaseCounterTimer(QObject* Sender);

    // ---- Sentiment gauge driver ----
    std::int32_t UpdateBullBuy(const QString& side);
    void FirstTradeGaugeStep(const QString& side);
    void chkSentimentIndicatorClick(QObject* Sender);
    void btnToggleClick(QObject* Sender);
    void chkTaskbarSentimentClick(QObject* Sender);

    // ---- Stored history, CSV export, recording and replay ----
    void StartHistoryAndReplay();
    void ExportHistoryClick(QObject* Sender);
    // --replay: the exchange is not connected, neither by autoconnect nor by Connect.
    bool ReplayStandsIn() const;
    // Asks where to write the CSV file; empty when cancelled. Tests replace it.
    std::function<QString()> ExportFileDialog;

    // ---- Services handed in from main ----
    tw::Platform& platform() const { return Platform_; }
    const tw::AppConfig& config() const { return Config_; }
    tw::EventListModel& eventList() const { return *EventModel_; }
    TDataFunctions* dataFunctions() const { return DataFunctions_; }
    tw::StreamSession* streamSession() const { return Stream_.get(); }
    tw::EventHistory* eventHistory() const { return History_.get(); }
    tw::ReplayFeed* replayFeed() const { return Feed_.get(); }
    // Shows an error the way an escaped exception is reported; tests replace it.
    std::function<void(const QString&)> ErrorBox;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildPage0();
    void BuildSettingsPage();
    void BuildStatusBar();
    void BuildComponents();
    void ConnectHandlers();
    // The tray icon is up on a desktop that has a tray.
    bool TrayIconShown() const;

    tw::Platform& Platform_;
    TDataFunctions* DataFunctions_ = nullptr;
    tw::AppConfig Config_;
    tw::EventListModel* EventModel_ = nullptr;
    std::unique_ptr<tw::StreamSession> Stream_;
    std::unique_ptr<tw::EventHistory> History_;
    std::unique_ptr<tw::ReplayFeed> Feed_;
    bool HideOnMinimize_ = false;
    bool Centred_ = false;
};

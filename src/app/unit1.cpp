// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit1.h"

#include "AppIcon.h"
#include "BitmexStatus.h"
#include "CaptionAccessible.h"
#include "ChartFeed.h"
#include "EventHistory.h"
#include "EventListModel.h"
#include "EventListView.h"
#include "Forwarder.h"
#include "LiquidationPipeline.h"
#include "LiquidationRows.h"
#include "PriceChart.h"
#include "Radar.h"
#include "ReplayFeed.h"
#include "SettingsFile.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "TradingKeys.h"
#include "VCDProgress.h"
#include "VenueFeed.h"
#include "datamod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QSslSocket>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int ClientWidth = 870;
constexpr int ClientHeight = 549;
// Each of these two heights serves twice: as the window's minimum height in its mode, and as the
// height cmdExpandClick resizes to when it enters that mode.
constexpr int NormalMinHeight = 334;
constexpr int CompactHeight = 85;
// Used as a fixed height both when the bar is built and when cmdExpandClick leaves compact mode,
// so the two places cannot drift apart.
constexpr int StatusBarHeight = 19;
// Qt takes opacity as a fraction from 0 to 1, so an alpha of 200 out of 255 becomes about 0.78.
constexpr double TransparentAlpha = 200.0 / 255.0;

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel heights
// of the bars and panels it is used in.
QFont tahoma(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Returns the pointer it was given with its type unchanged, so a widget can be made, named and
// stored in one expression. The name must be Latin-1.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A width of 0 leaves the button at the size its caption asks for; a positive width fixes it. A
// button that is not bold gets no font of its own and inherits the one BuildControls sets on the
// window. The parent owns the button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int width,
                    bool bold = false) {
    auto* b = named(new QPushButton(caption, parent), name);
    if (width > 0)
        b->setFixedWidth(width);
    if (bold)
        b->setFont(tahoma(11, true));
    return b;
}

} // namespace

// Opens the settings file named in the configuration and hands over to the constructor below.
// config is copied here, not moved: the argument beside it still reads config.settingsPath, and
// C++ does not fix the order in which arguments are evaluated, so a move could empty the path
// first.
TfrmMain::TfrmMain(tw::Platform& platform, TDataFunctions* dataFunctions, tw::AppConfig config,
                   QWidget* parent)
    : TfrmMain(platform, dataFunctions, config,
               std::make_shared<tw::SettingsFile>(config.settingsPath), parent) {}

// The build steps depend on each other. BuildComponents needs the event model made under
// BuildControls, and ConnectHandlers needs both the widgets and the tray icon from
// BuildComponents. FormCreate comes last because it loads the settings, and the boxes' handlers
// have to be connected by then to act on what is loaded.
TfrmMain::TfrmMain(tw::Platform& platform, TDataFunctions* dataFunctions, tw::AppConfig config,
                   std::shared_ptr<tw::SettingsFile> settings, QWidget* parent)
    : QMainWindow(parent), Platform_(platform), DataFunctions_(dataFunctions),
      Config_(std::move(config)), Settings_(std::move(settings)) {
    ErrorBox = [this](const QString& message) {
        QMessageBox::critical(this, QStringLiteral("Tidewatch"), message);
    };
    tw::installAccessibleFactories(); // before any widget is asked for its interface
    BuildControls();
    BuildComponents();
    ConnectHandlers();
    BuildDesk();
    BuildListenerSettings();
    BuildSettingsPageCancel();
    // A quit that closes no window (the tray's, a signal's) keeps the place too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SaveWindowGeometry(); });
    FormCreate();
}

// Callbacks that lead back to this window are cut before anything is torn down. The platform is
// held by reference and may live on after the window, so a handler left in it would call through a
// dangling pointer; emptying statusChanged keeps a status change during the monitor's shutdown
// from reaching the window.
TfrmMain::~TfrmMain() {
    for (const auto& feed : Monitor_->feeds())
        feed->statusChanged = {};
    Platform_.setHotkeyHandler({});
    Platform_.setSoundOutputHandler({});
    Platform_.setNotificationFallback({});
    // Done here and not left to member destruction, because the monitor holds references to this
    // window as its views: in the destructor's body every member and child widget still exists.
    Monitor_.reset(); // the recording, the chart's last second and the history close
    // Cleared only if it still points here, so a window registered since then keeps its place.
    if (DataFunctions_ && DataFunctions_->MainWindow == this)
        DataFunctions_->MainWindow = nullptr;
}

void TfrmMain::BuildControls() {
    setObjectName(QStringLiteral("frmMain"));
    setFont(tahoma(11));
    setWindowIcon(tw::appIcon());

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);

    MainPageControl = named(new QStackedWidget(client), "MainPageControl");
    auto* pageFrame = new QVBoxLayout;
    pageFrame->setContentsMargins(3, 3, 3, 3);
    pageFrame->addWidget(MainPageControl);
    column->addLayout(pageFrame, 1);

    // The order fixes the page numbers: TabSheet1 becomes page 0 and TabSheet4 page 1. FormCreate
    // and Button3Click select them by these numbers, so a page added in between would break both.
    BuildPage0();
    BuildSettingsPage();
    BuildStatusBar();
    // The bar sits below the page stack, not inside a page, so it stays visible when
    // cmdExpandClick hides the stack.
    column->addWidget(Statusbar);
    BuildChart();

    resize(ClientWidth, ClientHeight);
    // BaseMinHeight_ records the minimum height of the current mode and has to change together
    // with the window's real minimum, as it does in cmdExpandClick.
    BaseMinHeight_ = NormalMinHeight;
    setMinimumSize(MinimumWidth, NormalMinHeight);
}

void TfrmMain::BuildPage0() {
    TabSheet1 = named(new QWidget, "TabSheet1");
    TabSheet1->setWindowTitle(QStringLiteral("BitMex integration"));
    MainPageControl->addWidget(TabSheet1);
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(2);

    // Top bar.
    auto* topBarWidget = new QWidget(TabSheet1);
    topBarWidget->setFixedHeight(27);
    auto* topBar = new QHBoxLayout(topBarWidget);
    topBar->setContentsMargins(2, 2, 2, 2);
    txtCOuples = named(new tw::TComboBox(topBarWidget), "txtCOuples");
    txtCOuples->addItems({QStringLiteral("XBTUSD"), QStringLiteral("BCHUSD"),
                          QStringLiteral("ETHUSD"), QStringLiteral("LTCUSD")});
    txtCOuples->setCurrentIndex(0);
    txtCOuples->setFixedWidth(86);
    txtCOuples->setEnabled(false);
    btnConnect = button(topBarWidget, "btnConnect", QStringLiteral("Connect"), 75);
    chkNoAudioAlert =
        named(new tw::TCheckBox(QStringLiteral("Mute alerts"), topBarWidget), "chkNoAudioAlert");
    // As wide as their captions: the bar must fit the window's minimum width.
    Button8 = button(topBarWidget, "Button8", QStringLiteral("Binance"), 0, true);
    Button7 = button(topBarWidget, "Button7", QStringLiteral("ByBit referal"), 0, true);
    Button2 = button(topBarWidget, "Button2", QStringLiteral("Donate"), 0, true);
    Button3 = button(topBarWidget, "Button3", QStringLiteral("Preferences"), 75);
    topBar->addWidget(txtCOuples);
    topBar->addWidget(btnConnect);
    topBar->addWidget(chkNoAudioAlert);
    topBar->addStretch(1);
    for (QPushButton* b : {Button8, Button7, Button2, Button3})
        topBar->addWidget(b);
    page->addWidget(topBarWidget);

    // Power panel with the countdown at the left and the whale count at the right.
    txtPurchaisingPower = named(new tw::TPanel(TabSheet1), "txtPurchaisingPower");
    txtPurchaisingPower->setFixedHeight(41);
    txtPurchaisingPower->setFrameStyle(QFrame::Panel | QFrame::Raised);
    txtPurchaisingPower->setLineWidth(2);
    txtPurchaisingPower->setFont(tahoma(24, true));
    // The layout lies on the power panel itself. The stretch between the two 50 pixel panels
    // pushes them to the ends and leaves the middle free for the power panel's own caption.
    auto* powerRow = new QHBoxLayout(txtPurchaisingPower);
    powerRow->setContentsMargins(2, 2, 2, 2);
    txtcountdown = named(new tw::TPanel(txtPurchaisingPower), "txtcountdown");
    txtWhaleActivity = named(new tw::TPanel(txtPurchaisingPower), "txtWhaleActivity");
    txtWhaleActivity->setFont(tahoma(19, true));
    txtWhaleActivity->setWordWrap(false);
    for (tw::TPanel* inner : {txtcountdown, txtWhaleActivity}) {
        inner->setFixedWidth(50);
        inner->setAutoFillBackground(false); // painted in the power panel's colour
    }
    txtcountdown->setFont(tahoma(24, true));
    // What each value is, for a screen reader; its name is the caption.
    txtPurchaisingPower->setAccessibleDescription(QStringLiteral("Buying and selling power"));
    txtcountdown->setAccessibleDescription(QStringLiteral("Whale window countdown"));
    txtWhaleActivity->setAccessibleDescription(QStringLiteral("Whale orders in this window"));
    powerRow->addWidget(txtcountdown);
    powerRow->addStretch(1);
    powerRow->addWidget(txtWhaleActivity);
    page->addWidget(txtPurchaisingPower);

    // Event list with its heading and the "Clear list" bar.
    auto* listFrame = new QFrame(TabSheet1);
    listFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* listColumn = new QVBoxLayout(listFrame);
    listColumn->setContentsMargins(1, 1, 1, 1);
    listColumn->setSpacing(0);
    check = named(new tw::TPanel(listFrame), "check");
    check->setCaption(QStringLiteral("Latest significant orders"));
    check->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    check->setFixedHeight(14);
    listColumn->addWidget(check);

    // The model belongs to the window, not to the view. It has to exist before BuildComponents,
    // which dereferences it to give the monitor its reference.
    EventModel_ = new tw::EventListModel(this);
    LstMarketSentiment = named(new tw::EventListView(listFrame), "LstMarketSentiment");
    LstMarketSentiment->setEventModel(EventModel_);
    auto* listMargins = new QVBoxLayout;
    listMargins->setContentsMargins(3, 3, 3, 3);
    listMargins->addWidget(LstMarketSentiment);
    listColumn->addLayout(listMargins, 1);

    auto* bottomBar = new QWidget(listFrame);
    bottomBar->setFixedHeight(41);
    auto* bottomRow = new QHBoxLayout(bottomBar);
    bottomRow->setContentsMargins(3, 5, 3, 5);
    RzButton3 = button(bottomBar, "RzButton3", QStringLiteral("Clear list"), 132);
    RzButton3->setFixedHeight(31);
    bottomRow->addWidget(RzButton3);
    bottomRow->addStretch(1);
    listColumn->addWidget(bottomBar);
    // The chart pane joins above the list; the user drags the share.
    PageSplitter = named(new QSplitter(Qt::Vertical, TabSheet1), "PageSplitter");
    // Neither pane can be dragged down to nothing, so the list cannot vanish by a slip of the
    // splitter.
    PageSplitter->setChildrenCollapsible(false);
    PageSplitter->addWidget(listFrame);
    page->addWidget(PageSplitter, 1);
}

void TfrmMain::BuildSettingsPage() {
    TabSheet4 = named(new QWidget, "TabSheet4");
    TabSheet4->setWindowTitle(QStringLiteral("Settings"));
    MainPageControl->addWidget(TabSheet4);
    auto* page = new QVBoxLayout(TabSheet4);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* scroll = new QScrollArea(TabSheet4);
    scroll->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* panel = new QWidget;
    panel->setMinimumSize(650, 395);
    scroll->setWidget(panel);
    // The panel grows with the scroll area but not below the minimum size set above; in a smaller
    // window scroll bars appear instead. The group boxes in it are placed by fixed coordinates and
    // do not move when it grows.
    scroll->setWidgetResizable(true);
    page->addWidget(scroll, 1);

    // Stacks the boxes in the order given. The stretch at the end takes up the spare height, so
    // they stay together at the top of the group. A box's place on screen comes from this list,
    // not from the order of creation.
    const auto addBoxes = [](QGroupBox* group, std::initializer_list<tw::TCheckBox*> boxes) {
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(3, 3, 3, 3);
        column->setSpacing(3);
        for (tw::TCheckBox* box : boxes) {
            box->setFont(tahoma(11, true));
            box->setMinimumHeight(15);
            column->addWidget(box);
        }
        column->addStretch(1);
    };
    // The starting state is set before ConnectHandlers connects the toggled signal, so these
    // defaults run no handler. Where a default has to take effect anyway, FormCreate calls the
    // handler itself.
    const auto box = [](QWidget* parent, const char* name, const char* caption, bool checked) {
        auto* b = named(new tw::TCheckBox(QString::fromUtf8(caption), parent), name);
        b->setChecked(checked);
        return b;
    };

    GroupBox1 = named(new QGroupBox(QStringLiteral("General settings"), panel), "GroupBox1");
    GroupBox1->setGeometry(16, 8, 272, 257);
    chkAutoconnect = box(GroupBox1, "chkAutoconnect", "Autoconnect on startup", false);
    chkStayOnTop = box(GroupBox1, "chkStayOnTop", "Stay on Top", false);
    chkTransparency = box(GroupBox1, "chkTransparency", "Transparency", false);
    // The name says the opposite of what the box does: checked means the price is shown, as the
    // caption says and as its handler passes the state straight to setVisible.
    chkDontDisplayMarketPrice =
        box(GroupBox1, "chkDontDisplayMarketPrice", "Display marketprice", false);
    chkTaskbarSentiment =
        box(GroupBox1, "chkTaskbarSentiment", "Taskbar sentiment indicator", true);
    chkSentimentIndicator =
        box(GroupBox1, "chkSentimentIndicator", "Toggle Sentiment indicator", true);
    chkResetSentimentIndicator =
        box(GroupBox1, "chkResetSentimentIndicator", "Reset Sentiment indicator on toggle", false);
    chkNoColors = box(GroupBox1, "chkNoColors", "No colors on historic whale activity", false);
    chkShowPriceTaskbar = box(GroupBox1, "chkShowPriceTaskbar", "Show price in taskbar", false);
    chkHideOnMinimize = box(GroupBox1, "chkHideOnMinimize", "Hide on minimize", false);
    addBoxes(GroupBox1, {chkAutoconnect, chkStayOnTop, chkTransparency, chkDontDisplayMarketPrice,
                         chkTaskbarSentiment, chkSentimentIndicator, chkResetSentimentIndicator,
                         chkNoColors, chkShowPriceTaskbar, chkHideOnMinimize});

    GroupBox2 =
        named(new QGroupBox(QStringLiteral("Audio alerts and notifications"), panel), "GroupBox2");
    GroupBox2->setGeometry(296, 8, 362, 257);
    chkOnlyPumpDump = box(GroupBox2, "chkOnlyPumpDump", "Only WHALE pump/dump notifications", true);
    chkLongAlert = box(GroupBox2, "chkLongAlert", "Tradingview Long alert", true);
    chkShortAlert = box(GroupBox2, "chkShortAlert", "Tradingview Short alert", true);
    ChkLevel1 = box(GroupBox2, "ChkLevel1", "Alert level 1 weaker orders 100k 399k", true);
    ChkLevel2 = box(GroupBox2, "ChkLevel2", "Alert level 2 medium orders 400k - 999k", true);
    ChkLevel3 = box(GroupBox2, "ChkLevel3", "Alert level 3 Stronger orders 1M - 3.99M", true);
    ChkLevel4 = box(GroupBox2, "ChkLevel4", "Alert level 4 Monstrous orders 4M - 8.5M", true);
    ChkLevel5 =
        box(GroupBox2, "ChkLevel5", "Alert level 5 God level orders. everything above 8.5M", true);
    chkNotifications = box(GroupBox2, "chkNotifications", "windows notification alert", true);
    addBoxes(GroupBox2, {chkOnlyPumpDump, chkLongAlert, chkShortAlert, ChkLevel1, ChkLevel2,
                         ChkLevel3, ChkLevel4, ChkLevel5, chkNotifications});
    // The first box stands apart from the rest.
    static_cast<QVBoxLayout*>(GroupBox2->layout())->insertSpacing(1, 10);

    GroupBox3 = named(new QGroupBox(QStringLiteral("Secret box"), panel), "GroupBox3");
    GroupBox3->setGeometry(16, 272, 616, 113);
    chkLimit = named(new tw::TRadioGroup(
                         QStringLiteral("shortcut key to buy"),
                         {QStringLiteral("Limit Sale"), QStringLiteral("Market sale")}, GroupBox3),
                     "chkLimit");
    chkLimit->setGeometry(296, 41, 113, 56);
    chkLimit->setItemIndex(0);
    chkAutoCopy = named(new tw::TRadioGroup(QStringLiteral("AutoCopy latest ask/bid"),
                                            {QStringLiteral("Off"), QStringLiteral("Latest Ask"),
                                             QStringLiteral("Latest Bid")},
                                            GroupBox3),
                        "chkAutoCopy");
    chkAutoCopy->setGeometry(475, 17, 138, 88);
    chkAutoCopy->setItemIndex(0);

    auto* bottomBar = new QWidget(TabSheet4);
    bottomBar->setFixedHeight(40);
    auto* bottomRow = new QHBoxLayout(bottomBar);
    bottomRow->setContentsMargins(3, 5, 3, 5);
    RzButton1 = button(bottomBar, "RzButton1", QStringLiteral("Save && Go Back"), 152);
    RzButton1->setFixedHeight(30);
    bottomRow->addStretch(1);
    // Both calls come after TabSheet4 has joined the stack, so a page added by them cannot take
    // its index 1. They also come before the row is filled, since btnMarkets and btnForwarding
    // must exist when the row takes them.
    BuildForwardingPage();
    BuildMarketsPage();
    bottomRow->addWidget(btnMarkets);
    bottomRow->addWidget(btnForwarding);
    bottomRow->addWidget(RzButton1);
    page->addWidget(bottomBar);
}

void TfrmMain::BuildStatusBar() {
    Statusbar = named(new tw::TStatusBar(centralWidget()), "Statusbar");
    Statusbar->setFixedHeight(StatusBarHeight);

    TxtMarketPrice = named(new tw::TStatusPane(QStringLiteral("Market Price : $0"), Statusbar),
                           "TxtMarketPrice");
    TxtMarketPrice->setFixedWidth(169);
    TxtMarketPrice->setFont(tahoma(11, true));
    TxtMarketPrice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TxtMarketPrice->setCursor(Qt::PointingHandCursor);
    TxtMarketPrice->setAccessibleDescription(QStringLiteral("Click to copy the price"));
    TxtMarketPrice->hide();

    BullGauge = named(new TVCDProgress(Statusbar), "BullGauge");
    BullGauge->setCursor(Qt::PointingHandCursor);
    BullGauge->setProgressMax(1000);
    // Halfway along the range of 1000, so the gauge starts out balanced, favouring neither side.
    BullGauge->setProgressPosition(500);
    BullGauge->setColorBackground(tw::clGray);
    BullGauge->setColorProgress(tw::clSellers);
    BullGauge->setColorFaded(tw::clWhite);
    BullGauge->setCaptionLeft(QStringLiteral("Progress Indicator"));
    BullGauge->setFontLeft(tahoma(11, true));
    BullGauge->setFontRight(tahoma(11, true));
    BullGauge->setAccessibleDescription(QStringLiteral("Sentiment gauge"));

    txtReplay = named(new tw::TStatusPane(QString(), Statusbar), "txtReplay");
    txtReplay->setFont(tahoma(11, true));
    txtReplay->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A long text loses its middle, so both its beginning and its end stay readable.
    txtReplay->setElideMode(Qt::ElideMiddle);
    txtReplay->hide();

    btnToggle = button(Statusbar, "btnToggle", QStringLiteral("Reverse"), 75);
    cmdExpand = button(Statusbar, "cmdExpand", QStringLiteral("Expand"), 75);
    txtLimitOrder =
        named(new tw::TStatusPane(QStringLiteral("Limit order"), Statusbar), "txtLimitOrder");
    txtLimitOrder->setFixedWidth(100);
    txtLimitOrder->setAlignment(Qt::AlignCenter);
    txtLimitOrder->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* gaugeMargins = new QHBoxLayout;
    gaugeMargins->setContentsMargins(3, 3, 3, 3);
    gaugeMargins->addWidget(BullGauge);
    QHBoxLayout* row = Statusbar->row();
    row->addWidget(TxtMarketPrice);
    row->addWidget(txtReplay);
    // Only the gauge has a stretch factor, so it takes the width the other panes and buttons leave
    // over, and gains or loses width as panes are shown or hidden.
    row->addLayout(gaugeMargins, 1);
    row->addWidget(btnToggle);
    row->addWidget(cmdExpand);
    row->addWidget(txtLimitOrder);
}

// Makes the tray icon, then the monitor, then the feeds. The monitor must come before BuildFeeds
// and the lines that read from it, and the event model must already be there.
void TfrmMain::BuildComponents() {
    MyTrayicon = new QSystemTrayIcon(tw::appIcon(), this);
    MyTrayicon->setObjectName(QStringLiteral("MyTrayicon"));
    MyTrayicon->setToolTip(QStringLiteral("Tidewatch"));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        MyTrayicon->show();

    // The window itself fills all six view roles, so the monitor's calls for display come straight
    // back to methods of this class. That ties their lifetimes: the monitor must be gone before
    // the window is.
    Monitor_ = std::make_unique<tw::Monitor>(
        Platform_, Config_, tw::MonitorViews{*this, *this, *this, *this, *this, *this},
        *EventModel_, DataFunctions_, this);
    PurchaseCounter = Monitor_->analytics().PurchaseCounter;
    Taskbar1 = Monitor_->analytics().Taskbar1;
    BuildFeeds();
    BitmexReconnect = Monitor_->stream().BitmexReconnect;
    // The timer fires once per start and has to be started again for the next flush, so it does
    // not tick while there is nothing to show.
    FlushTimer_.setSingleShot(true);
    // A coarse timer may fire 5 % late, past the promised interval.
    FlushTimer_.setTimerType(Qt::PreciseTimer);
    connect(&FlushTimer_, &QTimer::timeout, this, [this] { flushDisplay(); });

    Platform_.setHotkeyHandler([this](int id) { WMHotKey(id); });
    // Shows the message as a balloon of the tray icon. Without a visible icon in a present tray
    // the message is dropped here without notice. The duration comes in seconds and Qt wants
    // milliseconds: 5 becomes 5000.
    Platform_.setNotificationFallback([this](const QString& title, const QString& text, int secs) {
        if (MyTrayicon && QSystemTrayIcon::isSystemTrayAvailable() && MyTrayicon->isVisible())
            MyTrayicon->showMessage(title, text, QSystemTrayIcon::Information, secs * 1000);
    });
}

void TfrmMain::ConnectHandlers() {
    // A box's handler runs on every change of state, by the user or by code.
    const auto onToggle = [this](tw::TCheckBox* box, void (TfrmMain::*handler)(QObject*)) {
        // The box is captured and passed as the sender, so a handler can read its state from the
        // argument. This is also why FormCreate can call such a handler directly, without a
        // signal. toggled fires only when the state really changes; setting a box to the state it
        // already has runs nothing.
        connect(box, &QCheckBox::toggled, this, [this, box, handler] { (this->*handler)(box); });
    };
    onToggle(chkStayOnTop, &TfrmMain::chkStayOnTopClick);
    onToggle(chkTransparency, &TfrmMain::chkTransparencyClick);
    onToggle(chkDontDisplayMarketPrice, &TfrmMain::chkDontDisplayMarketPriceClick);
    onToggle(chkTaskbarSentiment, &TfrmMain::chkTaskbarSentimentClick);
    onToggle(chkSentimentIndicator, &TfrmMain::chkSentimentIndicatorClick);
    // Shares the handler of the box above, so a change of either one runs the same code; the
    // handler can tell them apart only by its sender.
    onToggle(chkResetSentimentIndicator, &TfrmMain::chkSentimentIndicatorClick);
    onToggle(chkShowPriceTaskbar, &TfrmMain::chkShowPriceTaskbarClick);
    onToggle(chkHideOnMinimize, &TfrmMain::chkHideOnMinimizeClick);

    const auto onClick = [this](QPushButton* b, void (TfrmMain::*handler)(QObject*)) {
        connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
    };
    onClick(btnConnect, &TfrmMain::btnConnectClick);
    onClick(Button8, &TfrmMain::Button8Click);
    onClick(Button7, &TfrmMain::Button7Click);
    onClick(Button2, &TfrmMain::Button2Click);
    onClick(Button3, &TfrmMain::Button3Click);
    onClick(RzButton3, &TfrmMain::RzButton3Click);
    onClick(RzButton1, &TfrmMain::RzButton1Click);
    onClick(btnToggle, &TfrmMain::btnToggleClick);
    onClick(cmdExpand, &TfrmMain::cmdExpandClick);

    // A click on the gauge does the same as the Reverse button, with the gauge as the sender.
    connect(BullGauge, &TVCDProgress::clicked, this, [this] { btnToggleClick(BullGauge); });
    connect(TxtMarketPrice, &tw::TStatusPane::clicked, this,
            [this] { TxtMarketPriceClick(TxtMarketPrice); });
    connect(chkLimit, &tw::TRadioGroup::clicked, this, [this] { chkLimitClick(chkLimit); });
    connect(MyTrayicon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Single and double clicks are told apart here; other reasons, such as a middle
                // click or a request for the context menu, do nothing.
                if (reason == QSystemTrayIcon::Trigger)
                    MyTrayiconClick(MyTrayicon);
                else if (reason == QSystemTrayIcon::DoubleClick)
                    BringToFront();
            });
    // The view asks this for the style of a cell as it draws. The handler acts through the style
    // it is given; what it writes to defaultDraw is not used afterwards.
    LstMarketSentiment->setCustomDraw([this](int row, int column, tw::CellStyle& style) {
        bool defaultDraw = true;
        LstMarketSentimentCustomDrawSubItem(LstMarketSentiment, row, column, style, defaultDraw);
    });
}

// Brings the built window to its starting state. The defaults are applied first, then history and
// replay start, then the settings are loaded over the defaults, and only after that are the
// displays flushed and the opening rows added.
void TfrmMain::FormCreate() {
    BullBuy = 50;
    MainPageControl->setCurrentIndex(0);
    // A folder does not count; a link counts when its target exists.
    RiskyFunctions = QFileInfo(QString::fromLatin1(tw::TradingKeysMarker)).isFile();
    chkLimit->setVisible(RiskyFunctions);
    InitRiskyFunctions();
    // Called by hand because a box that keeps its default sends no toggled signal, not even when
    // the settings load the same value; without these two calls such a default would never be
    // applied.
    chkDontDisplayMarketPriceClick(chkDontDisplayMarketPrice);
    chkSentimentIndicatorClick(chkSentimentIndicator);
    SetMainCaption();
    StartHistoryAndReplay(); // before the settings: a replay keeps autoconnect off
    StartForwarding();
    StartListenerSecret();
    // The power panel is double-buffered by Qt's backing store already.
    LoadSettings();
    LoadChartSettings();
    LoadTapeSettings();
    if (Config_.reportMissingSounds)
        ReportMissingSounds();
    flushDisplay(); // the window opens with the values the settings left

    const QString port = QString::number(Config_.listener.port);
    // No data functions at all is reported like a server that failed to start: in both cases
    // nothing is listening for alerts. The row names the configured port either way.
    if (!DataFunctions_ || DataFunctions_->SocketServerDown)
        AddEventRowNow({QStringLiteral("Socket error"), QString(), QString(),
                        QStringLiteral("Unable to listen on port ") + port});
    else
        AddEventRowNow({QStringLiteral("Socket"), QStringLiteral("listening"),
                        QStringLiteral("for alerts "), QStringLiteral("on port ") + port});
    ShowFirstStartNotice();
}

// The row goes to the monitor, not straight into the list. rowAdded is the method that puts a row
// into the list's model.
void TfrmMain::AddEventRow(const QString& caption, const QStringList& subItems) {
    Monitor_->addRow(caption, subItems, false);
}

void TfrmMain::AddEventRowNow(const QStringList& subItems) {
    Monitor_->addRowNow(subItems);
}

// An empty optional means the write succeeded and adds no row; otherwise the failure text becomes
// a row in the event list.
void TfrmMain::ReportSettingsWrite(const std::optional<QString>& failure) {
    if (failure)
        AddEventRowNow(tw::SettingsFile::failureRow(*failure));
}

// New rows go in at the top. The tag is applied to whatever row is on top, so it has to follow the
// insertion directly; another row in between would get it instead. An id of 0 means the row
// belongs to no cascade.
void TfrmMain::rowAdded(const QString& caption, const QStringList& subItems, bool,
                        std::uint64_t cascadeId) {
    EventModel_->insertTop(caption, subItems);
    if (cascadeId != 0) // the tag is on this row before any other comes
        EventModel_->tagTopRowCascade(cascadeId);
}

// Read from the boxes at each call, so a changed box counts from the next signal on, with no copy
// to keep up to date.
bool TfrmMain::signalAlertWanted(bool Long) const {
    return (Long ? chkLongAlert : chkShortAlert)->isChecked();
}

void TfrmMain::Button3Click(QObject*) {
    // The state is remembered only on the way in. Doing it again with the page already open would
    // replace it with half-made edits, and Esc would then have nothing older to go back to.
    if (MainPageControl->currentIndex() != 1)
        RememberSettingsPage(); // what Esc goes back to
    MainPageControl->setCurrentIndex(1);
}

void TfrmMain::RzButton3Click(QObject*) {
    // The list and the history are separate stores; clearing one leaves the other filled, so both
    // are cleared here.
    EventModel_->clear();
    Monitor_->history().clear();
}

// Switches between the full window and a compact strip; Statusbar->Tag holds the mode, 0 for full
// and 1 for compact. Leaving compact mode does not bring back the earlier height: a window 549
// high shrinks to 85 and comes back at 334. The width is kept throughout.
void TfrmMain::cmdExpandClick(QObject*) {
    // The cast holds only as long as BuildControls gives the central widget a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
    if (Statusbar->Tag == 0) {
        MainPageControl->hide();
        if (chartShown()) {
            // The strip keeps a small chart above the status bar.
            StripChart->show();
            column->setStretchFactor(StripChart, 1);
        } else {
            // With no chart to fill the strip, the bar's fixed height is lifted and the bar itself
            // stretches over the whole window.
            Statusbar->setMinimumHeight(0);
            Statusbar->setMaximumHeight(QWIDGETSIZE_MAX);
            column->setStretchFactor(Statusbar, 1);
        }
        Statusbar->Tag = 1;
        BaseMinHeight_ = CompactHeight;
        // The minimum must drop before the resize. Qt does not size a window below its minimum, so
        // with 334 still in force the request for 85 would have no effect.
        setMinimumHeight(CompactHeight);
        resize(width(), CompactHeight);
    } else {
        StripChart->hide();
        // These two lines undo the stretched bar. They run for the chart strip as well, where they
        // change nothing, so it does not matter if the chart was switched on or off while the
        // window was compact.
        column->setStretchFactor(Statusbar, 0);
        Statusbar->setFixedHeight(StatusBarHeight);
        MainPageControl->show();
        resize(width(), NormalMinHeight);
        BaseMinHeight_ = NormalMinHeight;
        setMinimumHeight(NormalMinHeight);
        Statusbar->Tag = 0;
    }
}

// A null sender, or one that is not a button, counts as unchecked.
static bool isChecked(QObject* sender) {
    const auto* box = qobject_cast<const QAbstractButton*>(sender);
    return box && box->isChecked();
}

void TfrmMain::chkStayOnTopClick(QObject* Sender) {
    const bool onTop = isChecked(Sender);
    // Nothing is touched when the flag already has the wanted value, since setting window flags
    // hides a visible window and would make it flicker.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Has to be read before the flag is set, because afterwards the window is hidden in any case.
    // A window not yet shown, as while the settings load, is not shown early by this.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show(); // changing the flags hides a shown window
}

void TfrmMain::chkTransparencyClick(QObject* Sender) {
    setWindowOpacity(isChecked(Sender) ? TransparentAlpha : 1.0);
}

void TfrmMain::chkHideOnMinimizeClick(QObject* Sender) {
    // Only stored here; changeEvent reads it at the next change of window state, so a window that
    // is already minimised stays as it is.
    HideOnMinimize_ = isChecked(Sender);
}

void TfrmMain::chkDontDisplayMarketPriceClick(QObject* Sender) {
    TxtMarketPrice->setVisible(isChecked(Sender));
    // Back to the left end of the status bar, ahead of the gauge.
    QHBoxLayout* row = Statusbar->row();
    row->removeWidget(TxtMarketPrice);
    row->insertWidget(0, TxtMarketPrice);
}

void TfrmMain::chkShowPriceTaskbarClick(QObject*) {
    SetMainCaption();
}

void TfrmMain::SetMainCaption() {
    // The string pieces are joined by the compiler, so TW_VERSION must be a string literal. The
    // title is worked out only when this method runs; whatever changes the suffix has to call it
    // again.
    setWindowTitle(QStringLiteral("Tidewatch " TW_VERSION) + titleSuffix());
}

QString TfrmMain::titleSuffix() const {
    return ReplayStandsIn() ? QStringLiteral(" [replay]") : QString();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The answer starts as yes, and FormCloseQuery can turn it into no. The geometry is saved only
    // for a close that goes ahead; the aboutToQuit handler may then save it once more.
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (canClose) {
        SaveWindowGeometry();
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Without a tray nothing could bring a hidden window back: minimise normally.
    if (event->type() == QEvent::WindowStateChange && HideOnMinimize_ && isMinimized() &&
        TrayIconShown())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && TrayIconShown())
                hide(); // only the tray icon is left; its double-click brings the window back
        });
}

// Asked anew each time, because the desktop's tray can disappear while the program runs. An icon
// that is set visible is not enough; there must also be a tray to hold it.
bool TfrmMain::TrayIconShown() const {
    return MyTrayicon && MyTrayicon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

// Runs its body once. Several paints can each queue a call before the first of them is carried
// out, so the flag is tested here as well as in paintEvent. Autoconnect goes through the Connect
// button's own handler, after FormCreate has loaded the box's state.
void TfrmMain::StartAfterFirstPaint() {
    if (StartedAfterFirstPaint_)
        return;
    StartedAfterFirstPaint_ = true;
    WebSockets = &Monitor_->stream().session().socket();
    if (chkAutoconnect->isChecked())
        btnConnectClick(btnConnect);
}

void TfrmMain::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    RefitIfFramed();
    // Once this paint is on screen, not inside it.
    if (!StartedAfterFirstPaint_)
        QTimer::singleShot(0, this, [this] { StartAfterFirstPaint(); });
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window is shown again after hiding in the tray or changing its stay-on-top flag. Only the
    // first showing places it, so later ones leave it where the user put it.
    if (Centred_)
        return;
    Centred_ = true;
    PlaceOnFirstShow();
}

// The window's side of the feeds: one feed per followed venue besides
// BitMEX (whose connection is the stream's own), the market chooser in the
// contract box, and one status indicator per venue, all only when the
// settings follow more than BitMEX XBTUSD.

#include "Controls.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueList.h"
#include "unit1.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <algorithm>

namespace {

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

} // namespace

void TfrmMain::BuildFeeds() {
    for (const tw::FollowedMarket& market : Pipeline_->markets()) {
        if (market.venue == "bitmex")
            continue;
        const bool known = std::any_of(Feeds_.begin(), Feeds_.end(), [&](const auto& feed) {
            return feed->adapter().id() == market.venue;
        });
        if (known)
            continue;
        auto adapter = tw::venues::makeAdapter(market.venue);
        if (!adapter)
            continue;
        tw::venues::Endpoint endpoint = adapter->defaultEndpoint();
        QString caFile;
        for (const tw::VenueStreamConfig& stream : Config_.venueStreams) {
            if (stream.venue.toStdString() != market.venue)
                continue;
            if (!stream.host.isEmpty())
                endpoint.host = stream.host.toStdString();
            if (stream.port)
                endpoint.port = stream.port;
            if (!stream.path.isEmpty())
                endpoint.path = stream.path.toStdString();
            caFile = stream.caFile;
        }
        std::vector<std::string> symbols;
        for (const tw::FollowedMarket& m : Pipeline_->markets())
            if (m.venue == market.venue)
                symbols.push_back(m.symbol);
        auto feed = std::make_unique<tw::VenueFeed>(std::move(adapter), std::move(endpoint), caFile,
                                                    std::move(symbols), *Pipeline_, this);
        feed->statusChanged = [this] { RefreshFeedIndicators(); };
        FollowLiquidations(*feed);
        Feeds_.push_back(std::move(feed));
    }
    FeedTick_.setInterval(IndicatorTickMs);
    connect(&FeedTick_, &QTimer::timeout, this, [this] {
        RefreshFeedIndicators();
        ShowMarketStates();
    });
    if (!Pipeline_->severalMarkets())
        return;

    // "All markets" and each followed market; the text's list stays otherwise.
    txtCOuples->clear();
    txtCOuples->addItem(QStringLiteral("All markets"));
    for (const tw::FollowedMarket& market : Pipeline_->markets())
        txtCOuples->addItem(market.name);
    txtCOuples->setCurrentIndex(0);
    txtCOuples->setFixedWidth(txtCOuples->sizeHint().width());
    txtCOuples->setEnabled(true);
    connect(txtCOuples, &QComboBox::currentIndexChanged, this,
            [this](int index) { txtCOuplesChange(index); });

    QHBoxLayout* row = Statusbar->row();
    const auto addIndicator = [&](const QString& venue, const QString& name) {
        auto* pane = new tw::TStatusPane(name, Statusbar);
        pane->setObjectName(QStringLiteral("txtFeed_") + venue);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        row->insertWidget(row->count() - 1, pane);
        FeedIndicators_.push_back(pane);
    };
    if (bitmexFollowed())
        addIndicator(QStringLiteral("bitmex"), QStringLiteral("BitMEX"));
    for (const auto& feed : Feeds_) {
        const std::string_view id = feed->adapter().id();
        const std::string_view name = feed->adapter().name();
        addIndicator(QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())),
                     QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    FeedTick_.start();
    RefreshFeedIndicators();
}

bool TfrmMain::bitmexFollowed() const {
    return std::any_of(Pipeline_->markets().begin(), Pipeline_->markets().end(),
                       [](const tw::FollowedMarket& m) { return m.venue == "bitmex"; });
}

void TfrmMain::StartFeeds() {
    if (ReplayStandsIn())
        return;
    for (const auto& feed : Feeds_)
        if (feed->status().state == tw::VenueFeed::State::Idle)
            feed->start();
}

void TfrmMain::txtCOuplesChange(int index) {
    Pipeline_->showMarket(index <= 0
                              ? std::nullopt
                              : std::optional<std::size_t>(static_cast<std::size_t>(index - 1)));
}

QString TfrmMain::bitmexStateText() const {
    tw::StreamSession& session = Stream_->session();
    if (session.attemptActive())
        return session.reading() ? QStringLiteral("live") : QStringLiteral("connecting");
    if (Stream_->BitmexReconnect->isActive())
        return QStringLiteral("waiting to retry, next attempt in %1 s")
            .arg((Stream_->BitmexReconnect->remainingTime() + 999) / 1000);
    return QStringLiteral("not connected");
}

void TfrmMain::RefreshFeedIndicators() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::size_t next = 0;
    const auto show = [&](const QString& name, const QString& shortText, const QString& full) {
        if (next >= FeedIndicators_.size())
            return;
        tw::TStatusPane* pane = FeedIndicators_[next++];
        pane->setCaption(name + u": " + shortText);
        const QString tip = name + u": " + full;
        if (pane->toolTip() != tip) {
            pane->setToolTip(tip);
            pane->setAccessibleDescription(tip);
        }
    };
    if (bitmexFollowed()) {
        const QString full = bitmexStateText();
        const QString shortText = full.startsWith(u"waiting") ? QStringLiteral("retrying")
                                  : full.startsWith(u"not")   ? QStringLiteral("off")
                                                              : full;
        show(QStringLiteral("BitMEX"), shortText, full);
    }
    for (const auto& feed : Feeds_) {
        const std::string_view name = feed->adapter().name();
        show(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
             shortState(feed->status().state), tw::feedStateText(feed->status(), now));
    }
}

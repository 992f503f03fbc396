// SPDX-License-Identifier: GPL-3.0-or-later
#include "VenueFeeds.h"

#include "BitmexAdapter.h"
#include "VenueList.h"

#include <algorithm>

namespace tw {

namespace {

// Matches the venues the pipeline follows with the feeds that serve them. makeVenueFeeds reads its
// markets from the pipeline, so applyMarkets sets them there first and builds the feeds after;
// feeds that can run on are then moved over from the old list. marketsToFollow merges running and
// saved markets into such a list. BitMEX gets no VenueFeed here: its replayed messages go to the
// StreamConnection's session, those of other venues to the feed whose adapter has their id.
QLatin1StringView bitmexId() {
    return {venues::BitmexAdapter::Id.data(), qsizetype(venues::BitmexAdapter::Id.size())};
}

} // namespace

std::vector<std::unique_ptr<VenueFeed>>
makeVenueFeeds(TradePipeline& pipeline, const std::vector<VenueStreamConfig>& streams,
               QObject* parent) {
    std::vector<std::unique_ptr<VenueFeed>> feeds;
    for (const FollowedMarket& market : pipeline.markets()) {
        if (market.venue == venues::BitmexAdapter::Id)
            continue;
        // A venue is listed once per followed market. Its first entry builds the feed with all its
        // symbols, so later entries are skipped: A/x, B/y, A/z give two feeds, and A's has x and
        // z.
        const bool known = std::any_of(feeds.begin(), feeds.end(), [&](const auto& feed) {
            return feed->adapter().id() == market.venue;
        });
        if (known)
            continue;
        auto adapter = venues::makeAdapter(market.venue);
        if (!adapter)
            continue;
        venues::Endpoint endpoint = adapter->defaultEndpoint();
        QString caFile;
        // Each setting replaces its default alone: a section with just a port keeps the default
        // host and path. If several sections name the venue, the last one that sets a field wins,
        // but caFile comes from the last match even when empty there.
        for (const VenueStreamConfig& stream : streams) {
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
        for (const FollowedMarket& m : pipeline.markets())
            if (m.venue == market.venue)
                symbols.push_back(m.symbol);
        feeds.push_back(std::make_unique<VenueFeed>(std::move(adapter), std::move(endpoint), caFile,
                                                    std::move(symbols), pipeline, parent));
    }
    return feeds;
}

std::vector<FollowedMarket> marketsToFollow(const std::vector<FollowedMarket>& running,
                                            const std::vector<MarketConfig>& saved) {
    std::vector<FollowedMarket> markets;
    for (const FollowedMarket& market : running) {
        if (market.venue != venues::BitmexAdapter::Id)
            continue;
        markets.push_back(market);
        // A running market without a saved entry keeps its threshold.
        for (const MarketConfig& s : saved)
            if (s.venue == bitmexId() && s.symbol.toStdString() == market.symbol)
                markets.back().thresholdUsd = s.thresholdUsd;
    }
    // A BitMEX market found only in saved is not added, and another venue's running market missing
    // from saved falls out.
    for (const MarketConfig& s : saved) {
        if (s.venue == bitmexId())
            continue;
        const std::string venue = s.venue.toStdString();
        const std::string symbol = s.symbol.toStdString();
        markets.push_back({venue, symbol, s.thresholdUsd, marketName(venue, symbol)});
    }
    return markets;
}

std::vector<VenueFeed*> applyMarkets(TradePipeline& pipeline, std::vector<FollowedMarket> markets,
                                     std::vector<std::unique_ptr<VenueFeed>>& feeds,
                                     const std::vector<VenueStreamConfig>& streams,
                                     QObject* parent) {
    for (const auto& feed : feeds)
        feed->flushOrders();
    pipeline.setMarkets(std::move(markets));
    std::vector<std::unique_ptr<VenueFeed>> wanted = makeVenueFeeds(pipeline, streams, parent);
    std::vector<VenueFeed*> added;
    for (auto& feed : wanted) {
        const auto running = std::find_if(feeds.begin(), feeds.end(), [&](const auto& f) {
            // Feeds already taken over below leave null pointers in the list, so f is tested
            // before its adapter is asked.
            return f && f->adapter().id() == feed->adapter().id();
        });
        // Only the symbols decide. The feed taken over keeps the endpoint it was built with, and
        // the new one, never started, is destroyed by the assignment.
        if (running != feeds.end() && (*running)->symbols() == feed->symbols())
            feed = std::move(*running);
        else
            added.push_back(feed.get());
    }
    // The feeds left behind close with their connections here.
    feeds = std::move(wanted);
    // The pointers stay good after the move, since only the unique_ptrs changed place; feeds owns
    // the objects.
    return added;
}

void deliverReplayed(const QByteArray& venue, const QByteArray& message, StreamConnection& stream,
                     MonitorState& state, const std::vector<std::unique_ptr<VenueFeed>>& feeds) {
    const std::string_view text(message.constData(), static_cast<std::size_t>(message.size()));
    if (venue.isEmpty() || std::string_view(venue.constData(), std::size_t(venue.size())) ==
                               venues::BitmexAdapter::Id) {
        state.CanReceiveJson = true;
        stream.session().deliverMessage(text);
        return;
    }
    const std::string_view id(venue.constData(), static_cast<std::size_t>(venue.size()));
    for (const auto& feed : feeds)
        if (feed->adapter().id() == id)
            feed->deliverMessage(text);
}

} // namespace tw

#include "VenueFeeds.h"

#include "VenueList.h"

#include <algorithm>

namespace tw {

std::vector<std::unique_ptr<VenueFeed>>
makeVenueFeeds(TradePipeline& pipeline, const std::vector<VenueStreamConfig>& streams,
               QObject* parent) {
    std::vector<std::unique_ptr<VenueFeed>> feeds;
    for (const FollowedMarket& market : pipeline.markets()) {
        if (market.venue == "bitmex")
            continue;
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

void deliverReplayed(const QByteArray& venue, const QByteArray& message, StreamConnection& stream,
                     MonitorState& state, const std::vector<std::unique_ptr<VenueFeed>>& feeds) {
    const std::string_view text(message.constData(), static_cast<std::size_t>(message.size()));
    if (venue.isEmpty() || venue == "bitmex") {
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

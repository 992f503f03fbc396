// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppConfig.h"
#include "MonitorState.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeed.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace tw {

// One feed per venue the pipeline follows besides BitMEX (whose connection is
// the stream's own), at its default endpoint unless [venue.*] settings move
// it. Venues without an adapter are left out. The feeds are not started.
std::vector<std::unique_ptr<VenueFeed>>
makeVenueFeeds(TradePipeline& pipeline, const std::vector<VenueStreamConfig>& streams,
               QObject* parent);

// The markets to follow once `saved` is in use: BitMEX's connection belongs
// to the Connect button, so its markets stay as they run (taking the saved
// thresholds); the other venues' markets are the saved ones.
std::vector<FollowedMarket> marketsToFollow(const std::vector<FollowedMarket>& running,
                                            const std::vector<MarketConfig>& saved);

// Hands `markets` to the pipeline and brings the feeds in line: pending
// orders go on first, against the markets they were read for; a venue no
// longer followed loses its feed; one whose symbols changed gets a fresh feed
// (a new subscription is a new connection); one newly followed gets a feed.
// The others run on untouched. Returns the new feeds, not started.
std::vector<VenueFeed*> applyMarkets(TradePipeline& pipeline, std::vector<FollowedMarket> markets,
                                     std::vector<std::unique_ptr<VenueFeed>>& feeds,
                                     const std::vector<VenueStreamConfig>& streams,
                                     QObject* parent);

// A replayed line goes to the feed of its venue (none named: BitMEX's
// stream); a venue this run does not follow has no feed and is skipped, as
// its orders would count for no market.
void deliverReplayed(const QByteArray& venue, const QByteArray& message, StreamConnection& stream,
                     MonitorState& state, const std::vector<std::unique_ptr<VenueFeed>>& feeds);

} // namespace tw

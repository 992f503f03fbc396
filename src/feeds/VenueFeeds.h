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

// A replayed line goes to the feed of its venue (none named: BitMEX's
// stream); a venue this run does not follow has no feed and is skipped, as
// its orders would count for no market.
void deliverReplayed(const QByteArray& venue, const QByteArray& message, StreamConnection& stream,
                     MonitorState& state, const std::vector<std::unique_ptr<VenueFeed>>& feeds);

} // namespace tw

#pragma once

#include "AppConfig.h"
#include "TradePipeline.h"
#include "VenueFeed.h"

#include <memory>
#include <vector>

namespace tw {

// One feed per venue the pipeline follows besides BitMEX (whose connection is
// the stream's own), at its default endpoint unless [venue.*] settings move
// it. Venues without an adapter are left out. The feeds are not started.
std::vector<std::unique_ptr<VenueFeed>>
makeVenueFeeds(TradePipeline& pipeline, const std::vector<VenueStreamConfig>& streams,
               QObject* parent);

} // namespace tw

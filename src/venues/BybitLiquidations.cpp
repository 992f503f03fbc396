#include "BybitLiquidations.h"

#include "BybitAdapter.h"
#include "FieldReader.h"

namespace tw::venues {

std::string BybitLiquidations::channel(std::string_view symbol) const {
    return "allLiquidation." + std::string(symbol);
}

LiquidationRead BybitLiquidations::parse(std::string_view message, std::int64_t receivedMs,
                                         std::vector<Liquidation>& out) {
    const json::Value root = doc_.parse(message);
    if (!root.exists() || root.kind() != json::Kind::Object ||
        !textOf(root.member("topic")).starts_with("allLiquidation."))
        return LiquidationRead::Other;
    const json::Value data = root.member("data");
    if (!data.exists() || data.kind() != json::Kind::Array)
        return LiquidationRead::Bad;

    const std::size_t start = out.size();
    for (const json::Value entry : data.elements()) {
        const std::string_view symbol = textOf(entry.member("s"));
        const std::string_view side = textOf(entry.member("S"));
        const auto size = decimalOf(entry.member("v"));
        const auto price = decimalOf(entry.member("p"));
        if (symbol.empty() || (side != "Buy" && side != "Sell") || !size || *size < 0 || !price ||
            *price <= 0) {
            out.resize(start);
            return LiquidationRead::Bad;
        }
        const auto time = wholeOf(entry.member("T"));
        out.push_back({std::string(BybitAdapter::Id), std::string(symbol),
                       side == "Buy" ? LiquidatedSide::Long : LiquidatedSide::Short, *size * *price,
                       *price, time && *time > 0 ? *time : receivedMs});
    }
    return LiquidationRead::Liquidations;
}

} // namespace tw::venues

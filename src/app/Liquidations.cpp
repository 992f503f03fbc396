// The window's side of liquidations: built only when [liquidations] turns
// them on for a followed market, so without it nothing is subscribed and
// the rows stay as they were.

#include "EventHistory.h"
#include "EventListModel.h"
#include "LiquidationPipeline.h"
#include "LiquidationRows.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "unit1.h"

void TfrmMain::BuildLiquidations() {
    if (Config_.liquidations.empty())
        return;
    tw::LiquidationRows::RowStore store{
        [this](const QStringList& texts, std::uint64_t cascadeId) -> qint64 {
            // As AddEventRowNow, with the tag on this row before any other comes.
            const QString caption = tw::DateTimeToStr(tw::Now());
            EventModel_->insertTop(caption, texts);
            EventModel_->tagTopRowCascade(cascadeId);
            if (!History_)
                return 0;
            if (const auto failure = History_->keep(caption, texts)) {
                AddEventRowNow({*failure});
                return 0;
            }
            return History_->lastKeptId();
        },
        [this](qint64 id, const QStringList& texts) {
            if (History_)
                History_->replace(id, texts);
        }};
    LiquidationRows_ = std::make_unique<tw::LiquidationRows>(
        std::move(store), *EventModel_, *Analytics_, Pipeline_->severalMarkets());
    Liquidations_ = std::make_unique<tw::LiquidationPipeline>(
        tw::liquidationMarkets(Config_.liquidations), *LiquidationRows_);
    Liquidations_->setOutput(this);
    if (std::vector<std::string> bitmex = Liquidations_->symbolsOf("bitmex"); !bitmex.empty())
        Stream_->followLiquidations(std::move(bitmex), *Liquidations_);
}

void TfrmMain::FollowLiquidations(tw::VenueFeed& feed) {
    if (Liquidations_)
        tw::followLiquidations(*Liquidations_, feed);
}

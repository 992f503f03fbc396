// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneBuilder.h"

#include "AxisSteps.h"
#include "ColumnReduction.h"
#include "Counted.h"
#include "NumberFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tw::chart {

namespace {

// Turns the chart data and a request into a scene of positioned lines, markers, spans, axis ticks
// and texts. The work runs in a fixed order: plot and time range, then the price range from what
// falls inside them, then positions, because these are computed from the finished view. Whales and
// liquidations are walked twice under the same filter, once to widen the price range and once to
// be placed. Windows are placed by time alone and do not affect the price range.
constexpr double MinPriceTickSpacing = 28; // pixels
constexpr double MinTimeTickSpacing = 70;
constexpr double RangePadding = 0.08;  // of the price range, above and below
constexpr double FlatPadding = 0.0005; // of the price, when every price is the same
constexpr std::int64_t Minute = 60 * 1000;

QString clockText(std::int64_t ms, std::int64_t utcOffsetMs, bool seconds) {
    const std::int64_t day = 24 * 60 * Minute;
    // Shifts to local time and keeps the part within the day: 25 hours at offset 0 reads 01:00. A
    // time before the epoch leaves a negative remainder, which is moved up by one day.
    std::int64_t ofDay = (ms + utcOffsetMs) % day;
    if (ofDay < 0)
        ofDay += day;
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ofDay));
    return time.toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString priceText(double price) {
    // Small prices need more digits to be told apart: 1 decimal from 1000, 2 from 1 and 6 below
    // that.
    return QLocale().toString(price, 'f', price >= 1000 ? 1 : (price >= 1 ? 2 : 6));
}

QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString marketName(const std::string& key) {
    // "venue:symbol" reads as "symbol (venue)".
    const auto colon = key.find(':');
    // Only the first colon separates, so a symbol may contain colons itself. A key without one is
    // shown whole.
    if (colon == std::string::npos)
        return fromStd(key);
    return fromStd(key.substr(colon + 1)) + QStringLiteral(" (") + fromStd(key.substr(0, colon)) +
           u')';
}

QString marketOf(const ChartData& data, int index) {
    const auto& markets = data.markets();
    // An index outside the table gives an empty name instead of reading past its end.
    return index >= 0 && static_cast<std::size_t>(index) < markets.size()
               ? marketName(markets[static_cast<std::size_t>(index)])
               : QString();
}

QString whaleDetails(const ChartData& data, const WhaleMark& w, std::int64_t offset) {
    const QString market = marketOf(data, w.market);
    const QString fills = w.fills == 1 ? QStringLiteral("1 fill")
                                       : QString::number(w.fills) + QStringLiteral(" fills");
    // All values go in with one arg call, so a percent sign inside a market name is not taken for
    // a placeholder.
    return QStringLiteral("%1\n%2 $%3 at %4\n%5, %6")
        .arg(market, w.side == TakerSide::Buy ? QStringLiteral("Buy") : QStringLiteral("Sell"),
             formatN(w.usd), priceText(w.price), fills, clockText(w.timeMs, offset, true));
}

QString liquidationDetails(const ChartData& data, const LiquidationMark& l, std::int64_t offset) {
    return QStringLiteral("%1\nLiquidation %2 $%3 at %4\n%5")
        .arg(marketOf(data, l.market),
             l.side == LiquidatedSide::Long ? QStringLiteral("Long") : QStringLiteral("Short"),
             formatN(l.usd), priceText(l.price), clockText(l.timeMs, offset, true));
}

// The market drawn, or one trading the same asset near its last price.
bool onTheAxis(const ChartData& data, int market, double price) {
    const auto& markets = data.markets();
    // A negative index becomes a huge number here and fails the bounds check below.
    const auto index = static_cast<std::size_t>(market);
    if (index < markets.size() && markets[index] == data.priceMarket())
        return true;
    const auto last = data.prices().lastPrice();
    // Measured relative to the last price: 101 against 100 is 0.01 away. Without a last price,
    // another market cannot be compared and is left out.
    return last && *last > 0 && std::abs(price / *last - 1.0) <= SameAssetBand;
}

QString windowDetails(const WindowSpan& w, std::int64_t offset) {
    const QString from = clockText(w.openMs, offset, true);
    // An open window has no closing time or totals to show yet.
    if (w.open())
        return QStringLiteral("Whale window open since %1").arg(from);
    return QStringLiteral("%1\n%2 to %3\nContracts bought %4, sold %5")
        .arg(w.word.empty() ? QStringLiteral("Whale window") : fromStd(w.word), from,
             clockText(w.closeMs, offset, true), formatN(static_cast<double>(w.bought)),
             formatN(static_cast<double>(w.sold)));
}

// Rounds each edge inwards to a whole device pixel: at a ratio of 2, a left edge of 10.3 becomes
// 10.5 and a right edge of 99.8 becomes 99.5. A plot too small to hold a pixel collapses to zero
// size instead of turning inside out.
QRectF onDevicePixels(const QRectF& plot, double dpr) {
    const double left = std::ceil(plot.left() * dpr) / dpr;
    const double top = std::ceil(plot.top() * dpr) / dpr;
    const double right = std::max(left, std::floor(plot.right() * dpr) / dpr);
    const double bottom = std::max(top, std::floor(plot.bottom() * dpr) / dpr);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Step must be positive. With step 100, 1050 goes up to 1100 and -1050 goes up to -1000, since a
// negative remainder only has to be taken off.
std::int64_t ceilToMultiple(std::int64_t value, std::int64_t step) {
    const std::int64_t rest = value % step;
    return rest == 0 ? value : value + (rest > 0 ? step - rest : -rest);
}

} // namespace

bool whaleShown(const ChartData& data, const WhaleMark& whale) {
    return onTheAxis(data, whale.market, whale.price);
}

bool liquidationShown(const ChartData& data, const LiquidationMark& liquidation) {
    return onTheAxis(data, liquidation.market, liquidation.price);
}

double bubbleRadius(double usd) {
    // Written as a negation so that a value that is not a number also gets the smallest bubble.
    if (!(usd > 0))
        return MinBubbleRadius;
    // The area, not the radius, follows the amount: four times the dollars doubles the radius,
    // within the limits below.
    const double radius = std::sqrt(usd / UsdPerSquarePixel / 3.14159265358979);
    return std::clamp(radius, MinBubbleRadius, MaxBubbleRadius);
}

std::optional<SpanPlacement> placeSpan(const Viewport& view, std::int64_t openMs,
                                       std::int64_t closeMs) {
    // A window still open reaches to the right edge of the view.
    const std::int64_t end = closeMs == 0 ? view.endMs : closeMs;
    if (end < view.startMs || openMs > view.endMs || end < openMs)
        return std::nullopt;
    double left = view.xOf(openMs);
    double right = view.xOf(end);
    // Widened evenly around its middle, so a very short window stays visible at its true place.
    if (right - left < MinSpanWidth) {
        const double middle = (left + right) / 2;
        left = middle - MinSpanWidth / 2;
        right = middle + MinSpanWidth / 2;
    }
    // Clipping comes after widening, so a span at the edge of the plot can end up narrower than
    // the minimum.
    left = std::max(left, view.plot.left());
    right = std::min(right, view.plot.right());
    if (right <= left)
        return std::nullopt;
    return SpanPlacement{left, right};
}

Scene buildScene(const ChartData& data, const SceneRequest& request) {
    Scene scene;
    Viewport& view = scene.view;
    const double dpr = std::max(request.devicePixelRatio, 1.0);
    view.plot = request.steady ? onDevicePixels(request.plot, dpr) : request.plot;
    // One column per device pixel: a plot 400 wide at ratio 2 has 800. At least one is kept,
    // because the column count is divided by below.
    const int columns = std::max(1, static_cast<int>(std::lround(view.plot.width() * dpr)));
    const std::int64_t rangeMs = std::max<std::int64_t>(request.rangeMs, 1);
    if (request.steady) {
        // Moves the view in whole columns, so a bucket stays in its column while time advances.
        // For 900000 ms over 800 columns a column is 1125 ms, and an end of 1000000 goes up to
        // 1000125. Rounding the column can change the range slightly: 700 columns of 1286 ms cover
        // 900200 ms.
        const std::int64_t columnMs =
            std::max<std::int64_t>(1, std::llround(double(rangeMs) / columns));
        view.endMs = ceilToMultiple(request.endMs, columnMs);
        view.startMs = view.endMs - columnMs * columns;
    } else {
        view.endMs = request.endMs;
        view.startMs = request.endMs - rangeMs;
    }
    view.utcOffsetMs = request.utcOffsetMs;
    scene.title = fromStd(data.priceSymbol()) + u' ' + QString::number(request.rangeMs / Minute) +
                  QStringLiteral(" min");
    scene.market = marketName(data.priceMarket());
    if (const auto last = data.prices().lastPrice())
        scene.lastPrice = priceText(*last);

    const std::vector<PriceColumn> reduced =
        reduceColumns(data.prices(), view.startMs, view.endMs, columns);

    // The price range: the line and the whales in the time shown.
    double low = std::numeric_limits<double>::max();
    // For a double, min() would be the smallest positive value, so lowest() is needed as the
    // starting point of a maximum.
    double high = std::numeric_limits<double>::lowest();
    for (const PriceColumn& c : reduced) {
        low = std::min(low, c.low);
        high = std::max(high, c.high);
    }
    const auto& whales = data.whales();
    // The ring is in time order, so a binary search skips everything before the view.
    const std::size_t firstWhale = whales.lowerBound(
        view.startMs, [](const WhaleMark& w, std::int64_t t) { return w.timeMs < t; });
    const auto shown = [&data](const WhaleMark& w) { return whaleShown(data, w); };
    for (std::size_t i = firstWhale; i < whales.size() && whales[i].timeMs <= view.endMs; ++i) {
        if (!shown(whales[i]))
            continue;
        low = std::min(low, whales[i].price);
        high = std::max(high, whales[i].price);
    }
    const auto& liquidations = data.liquidations();
    const std::size_t firstLiquidation = liquidations.lowerBound(
        view.startMs, [](const LiquidationMark& l, std::int64_t t) { return l.timeMs < t; });
    const auto liquidationInView = [&](std::size_t i) {
        return i < liquidations.size() && liquidations[i].timeMs <= view.endMs;
    };
    for (std::size_t i = firstLiquidation; liquidationInView(i); ++i) {
        if (!liquidationShown(data, liquidations[i]))
            continue;
        low = std::min(low, liquidations[i].price);
        high = std::max(high, liquidations[i].price);
    }
    // The starting values are still crossed only when no column, whale or liquidation was found.
    // The range 0 to 1 then gives the axis something to divide.
    if (low > high) {
        scene.empty = QStringLiteral("Waiting for prices");
        low = 0;
        high = 1;
    } else if (high - low <= 0) {
        // Equal prices would leave a range of zero height: 50000 is padded by 25, while 10 gets
        // the minimum of 0.01.
        const double pad = std::max(std::abs(low) * FlatPadding, 0.01);
        low -= pad;
        high += pad;
    } else {
        // Prices from 100 to 200 get 8 on either side, giving 92 to 208.
        const double pad = (high - low) * RangePadding;
        low -= pad;
        high += pad;
    }
    // Rounds outwards to whole steps, so small price moves leave the axis where it is. With a step
    // of 20, 92 to 208 becomes 80 to 220.
    if (request.steady && scene.empty.isEmpty()) {
        const double step = priceStep(low, high, view.plot.height(), MinPriceTickSpacing);
        low = std::floor(low / step) * step;
        high = std::ceil(high / step) * step;
    }
    view.low = low;
    view.high = high;

    const double columnWidth = view.plot.width() / columns;
    scene.line.reserve(reduced.size());
    // Each point sits in the middle of its column: with columns 0.5 wide, column 3 lies 1.75 from
    // the left edge.
    for (const PriceColumn& c : reduced)
        scene.line.push_back({view.plot.left() + (c.column + 0.5) * columnWidth, view.yOf(c.low),
                              view.yOf(c.high), view.yOf(c.open), view.yOf(c.close), c.joined});

    // The second walk uses the filter of the first, so each marker's price was counted in the
    // range it is placed on.
    for (std::size_t i = firstWhale; i < whales.size() && whales[i].timeMs <= view.endMs; ++i) {
        const WhaleMark& w = whales[i];
        if (!shown(w))
            continue;
        scene.markers.push_back(
            {w.side == TakerSide::Buy ? MarkerKind::WhaleBuy : MarkerKind::WhaleSell,
             view.xOf(w.timeMs), view.yOf(w.price), bubbleRadius(w.usd), w.market,
             whaleDetails(data, w, request.utcOffsetMs)});
    }

    for (std::size_t i = firstLiquidation; liquidationInView(i); ++i) {
        const LiquidationMark& l = liquidations[i];
        if (!liquidationShown(data, l))
            continue;
        scene.markers.push_back({l.side == LiquidatedSide::Long ? MarkerKind::LongLiquidated
                                                                : MarkerKind::ShortLiquidated,
                                 view.xOf(l.timeMs), view.yOf(l.price), bubbleRadius(l.usd),
                                 l.market, liquidationDetails(data, l, request.utcOffsetMs)});
    }

    bool highlightSeen = false;
    const auto& windows = data.windows();
    // Starts from the oldest window, because one that opened before the view may still reach into
    // it. placeSpan drops those that do not.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const WindowSpan& w = windows[i];
        const auto placed = placeSpan(view, w.openMs, w.closeMs);
        if (!placed)
            continue;
        Span span;
        span.left = placed->left;
        span.right = placed->right;
        span.word = fromStd(w.word);
        span.details = windowDetails(w, request.utcOffsetMs);
        span.neutral = w.bought == w.sold;
        // A tie also lands on the sellers' colour, so neutral has to be looked at as well. A
        // window still open has both totals at 0 and counts as neutral.
        span.colour = w.bought > w.sold ? clBuyers : clSellers;
        span.id = w.openMs;
        span.highlighted = request.highlightedWindow && *request.highlightedWindow == w.openMs;
        highlightSeen = highlightSeen || span.highlighted;
        scene.spans.push_back(std::move(span));
    }
    // Only a window that lies before the view and was not placed gets the notice.
    if (request.highlightedWindow && !highlightSeen && *request.highlightedWindow < view.startMs)
        scene.notice = QStringLiteral("The whale window of %1 is older than the %2 shown")
                           .arg(clockText(*request.highlightedWindow, request.utcOffsetMs, false),
                                counted(request.rangeMs / Minute, u"minute", u"minutes"));

    // Worked out from the final range, because padding and rounding may have changed which step
    // fits.
    const double pStep = priceStep(low, high, view.plot.height(), MinPriceTickSpacing);
    const int decimals = stepDecimals(pStep);
    for (const double p : priceTicks(low, high, pStep))
        scene.priceTicks.push_back({view.yOf(p), QLocale().toString(p, 'f', decimals)});
    const std::int64_t tStep =
        timeStep(view.startMs, view.endMs, view.plot.width(), MinTimeTickSpacing);
    // Labels show seconds only when the step is not whole minutes: a 30 s step does, a 5 min step
    // does not.
    for (const std::int64_t t : timeTicks(view.startMs, view.endMs, tStep, request.utcOffsetMs))
        scene.timeTicks.push_back(
            {view.xOf(t), clockText(t, request.utcOffsetMs, tStep % Minute != 0)});
    return scene;
}

// Keeps the current range when it already reaches back to the opening. Otherwise it takes the
// first longer choice that does: a window opened 20 minutes ago with 15 shown needs one of at
// least 20. Empty when no choice reaches far enough.
std::optional<int> rangeShowing(std::int64_t openMs, std::int64_t nowMs, int shownMinutes) {
    if (openMs >= nowMs - shownMinutes * Minute)
        return shownMinutes;
    for (const int minutes : RangeChoices)
        if (minutes > shownMinutes && openMs >= nowMs - minutes * Minute)
            return minutes;
    return std::nullopt;
}

std::int64_t localUtcOffsetMs(std::int64_t atMs) {
    // Asked for the given moment, since daylight saving changes the offset over the year. Qt gives
    // seconds, and the chart counts in milliseconds.
    return static_cast<std::int64_t>(QDateTime::fromMSecsSinceEpoch(atMs).offsetFromUtc()) * 1000;
}

} // namespace tw::chart

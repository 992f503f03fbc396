// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentimentColours.h"

#include <array>
#include <optional>

namespace tw {

namespace {

// Colours a cell by running two texts of its row, the sentiment and the side, through one table of
// exact matches. The enum tells which of the two a rule looks at. Side rules stand last, so where
// both texts match, the side's settings win.
enum class Text { Sentiment, Side };

// An empty colour leaves the cell's present one, and a false bold does not clear bold already set.
struct ColourRule {
    Text text;
    std::u16string_view equals; // whole text, case-sensitive
    std::optional<TColor> background;
    std::optional<TColor> textColor;
    bool bold;
};

// The low byte is red and the high byte blue: 0x0080FF is red 255, green 128, blue 0.
constexpr TColor ShortSignal = 33023;   // 0x0080FF, orange
constexpr TColor LongSignal = 16753920; // 0xFFA500, blue
constexpr std::optional<TColor> Keep;

// "Raging Bear" keeps the list's text colour, unlike the other bear words.
// clang-format off
constexpr std::array<ColourRule, 13> ColourRules{{
    {Text::Sentiment, u"Bearish",           clSellers,   clWhite, false},
    {Text::Sentiment, u"Extremely Bearish", clSellers,   clWhite, false},
    {Text::Sentiment, u"Insanely Bearish",  clSellers,   clWhite, false},
    {Text::Sentiment, u"Bearish Rampage",   clSellers,   clWhite, false},
    {Text::Sentiment, u"Raging Bear",       clSellers,   Keep,    true},
    {Text::Sentiment, u"Bullish",           clBuyers,    Keep,    false},
    {Text::Sentiment, u"Extremely Bullish", clBuyers,    Keep,    false},
    {Text::Sentiment, u"Insanely Bullish",  clBuyers,    Keep,    false},
    {Text::Sentiment, u"Bullish Rampage",   clBuyers,    Keep,    false},
    {Text::Sentiment, u"Raging Bull",       clBuyers,    Keep,    true},
    {Text::Sentiment, u"Borish",            clWhite,     Keep,    false},
    {Text::Side,      u"SHORT",             ShortSignal, Keep,    true},
    {Text::Side,      u"LONG",              LongSignal,  Keep,    true},
}};
// clang-format on

} // namespace

// There is no early exit, so matches add up. "Bearish" with "SHORT" first gives clSellers and
// white text; the side rule then replaces the background with ShortSignal and sets bold, while the
// text stays white.
void applySentimentColours(QStringView sentiment, QStringView side, CellStyle& cell) {
    for (const ColourRule& rule : ColourRules) {
        const QStringView text = rule.text == Text::Sentiment ? sentiment : side;
        // Whole texts are compared, so "Extremely Bearish" does not also trigger the "Bearish"
        // rule.
        if (text != QStringView(rule.equals.data(), static_cast<qsizetype>(rule.equals.size())))
            continue;
        if (rule.background)
            cell.background = *rule.background;
        if (rule.textColor)
            cell.textColor = *rule.textColor;
        if (rule.bold)
            cell.bold = true;
    }
}

} // namespace tw

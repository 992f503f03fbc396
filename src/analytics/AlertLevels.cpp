// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertLevels.h"

#include "BandTable.h"

#include <array>

namespace tw {

namespace {

// Table lookups that turn a running side total into a level alert, a level and side into a sound
// file name, and a whale count caption into a milestone. The level rows must leave no gaps: a
// total from the threshold up that matches no row gets TopLevel.
struct LevelRow {
    std::int32_t from; // inclusive
    std::int32_t to;   // inclusive
    LevelAlert alert;
};

// clang-format off
constexpr std::array<LevelRow, 5> LevelRows{{
    {  100000,   399999, {1, false, true}},
    {  400000,   999999, {2, true,  true}},
    { 1000000,  3999999, {3, true,  true}},
    { 4000000,  8500000, {4, true,  true}},
    { 8500001, 10000000, {5, true,  true}},
}};
// Above the table, or a total whose low 32 bits read negative: level 5, whose
// weight goes to the sell total.
constexpr LevelAlert TopLevel{5, true, false};

constexpr std::array<std::string_view, 5> BullSounds{
    "Level1Bull.wav", "Level2Bull.wav", "Level3Bull.wav", "Level4Bull.wav", "Level5Bull.wav"};
constexpr std::array<std::string_view, 5> BearSounds{
    "Level1Bear.wav", "Level2Bear.wav", "Level3Bear.wav", "Level4Bear.wav", "Level5Bear.wav"};

struct MilestoneRow {
    std::u16string_view caption;
    Milestone milestone;
};
constexpr std::array<MilestoneRow, 5> MilestoneRows{{
    {u"5",  Milestone::BigMove},
    {u"10", Milestone::Plain},
    {u"20", Milestone::Plain},
    {u"49", Milestone::Plain},
    {u"99", Milestone::Plain},
}};
// clang-format on

} // namespace

std::optional<LevelAlert> levelAlertFor(std::int32_t sideTotal) {
    // Negative totals must get past this test: no row holds them, so they end at TopLevel. 99999
    // gives nothing, 250000 level 1 without a notification, 10000001 level 5 on the sell side.
    if (sideTotal >= 0 && sideTotal < WhaleThreshold)
        return std::nullopt;
    if (const LevelRow* row = findBand(LevelRows, sideTotal))
        return row->alert;
    return TopLevel;
}

std::string_view levelSoundFile(int level, bool buySide) {
    // Keeps the array index below in range; level 0 or 6 gives an empty name.
    if (level < 1 || level > 5)
        return {};
    const auto index = static_cast<std::size_t>(level - 1);
    return buySide ? BullSounds[index] : BearSounds[index];
}

Milestone milestoneFor(std::u16string_view whaleCountCaption) {
    // Only the exact caption matches, so "50" gives None.
    for (const MilestoneRow& row : MilestoneRows)
        if (row.caption == whaleCountCaption)
            return row.milestone;
    return Milestone::None;
}

} // namespace tw

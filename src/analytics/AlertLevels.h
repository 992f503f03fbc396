// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tw {

// A message of this many contracts or more is a whale order.
inline constexpr std::int32_t WhaleThreshold = 100000;

// The level alert a running side total asks for. `alert` says whether the
// level wants a notification; `buySide` says which side total receives the
// level weight, independent of the message's side.
struct LevelAlert {
    int level = 0;
    bool alert = false;
    bool buySide = true;

    friend bool operator==(const LevelAlert&, const LevelAlert&) = default;
};

// The level of a side total read as its low 32 bits; none below the whale
// threshold.
std::optional<LevelAlert> levelAlertFor(std::int32_t sideTotal);

// "Level<n>Bull.wav" on the buy side, "Level<n>Bear.wav" on the sell side.
std::string_view levelSoundFile(int level, bool buySide);

// The weight a level alert adds to a side total.
constexpr std::int64_t levelWeight(std::int32_t level) {
    return 2 * std::int64_t{level};
}

// Impact notifications raised by the whale count shown before a whale order.
enum class Milestone { None, BigMove, Plain };
Milestone milestoneFor(std::u16string_view whaleCountCaption);

} // namespace tw

// What every program knows of a game directory: the player numbers, how a
// per-player file is named, and the layout of INIT.TMP, the record of
// unpacked players that QVSPLIT sets and QVCLEAN clears. Header only, so that
// QVSPLIT and QVCLEAN, which link nothing of common/, share it too.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/little_endian.h"

namespace qv {

inline constexpr int kFirstPlayer = 1;
inline constexpr int kLastPlayer = 11;

// A per-player file name: the player (or race) number in decimal, without
// leading zeros, between the name's base and its extension: ("SHIP", 3,
// ".DAT") gives SHIP3.DAT, ("PLAYER", 11, ".RST") PLAYER11.RST.
inline std::string PlayerFileName(std::string_view base, int player, std::string_view extension) {
  std::string name(base);
  name += std::to_string(player);
  name += extension;
  return name;
}

// The same for a name with its one dot: the number goes directly in front of
// it (BDATA.DAT gives BDATA3.DAT, chart.qv gives chart3.qv); a name without a
// dot gets the number at its end.
inline std::string PlayerFileName(std::string_view name, int player) {
  size_t dot = std::min(name.find('.'), name.size());
  return PlayerFileName(name.substr(0, dot), player, name.substr(dot));
}

// INIT.TMP: 11 little-endian words, the word of player n at bytes 2n-2 and
// 2n-1. A word that is not 0 means that the player's files are present.
inline constexpr std::string_view kInitFileName = "INIT.TMP";
inline constexpr size_t kInitFileSize = 2 * kLastPlayer;
using InitFileBytes = std::array<uint8_t, kInitFileSize>;

inline uint16_t InitWord(const InitFileBytes& bytes, int player) {
  return GetU16(bytes.data() + 2 * (player - kFirstPlayer));
}
inline void SetInitWord(InitFileBytes& bytes, int player, uint16_t word) {
  PutU16(bytes.data() + 2 * (player - kFirstPlayer), word);
}

}  // namespace qv

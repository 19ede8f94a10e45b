// What every program knows of a game directory: the player numbers and the
// layout of INIT.TMP, the record of unpacked players that QVSPLIT sets and
// QVCLEAN clears. Header only, so that QVSPLIT and QVCLEAN, which link nothing
// of common/, share it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/little_endian.h"

namespace qv {

inline constexpr int kFirstPlayer = 1;
inline constexpr int kLastPlayer = 11;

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

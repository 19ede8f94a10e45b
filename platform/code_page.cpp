#include "platform/code_page.h"

#include <algorithm>
#include <cstdint>

namespace qv {
namespace {

// Code page 437, bytes 0x80 to 0xFF, as Unicode code points, as the Unicode
// Consortium's mapping table of code page 437 gives them. Bytes 0x00 to 0x7F
// are ASCII.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr char kEscape = '\r';

uint8_t ByteAt(std::string_view text, size_t at) { return static_cast<uint8_t>(text[at]); }

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `lead` begins, or 0 when no valid
// sequence begins with it.
size_t SequenceLengthOf(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow `lead` as the second byte of a sequence: the
// ranges that keep out overlong forms, surrogates and code points past
// U+10FFFF.
bool IsValidSecond(uint8_t lead, uint8_t byte) {
  switch (lead) {
    case 0xE0:
      return byte >= 0xA0 && byte <= 0xBF;
    case 0xED:
      return byte >= 0x80 && byte <= 0x9F;
    case 0xF0:
      return byte >= 0x90 && byte <= 0xBF;
    case 0xF4:
      return byte >= 0x80 && byte <= 0x8F;
    default:
      return IsContinuation(byte);
  }
}

// How many of the bytes of `text` from `at` on agree with a valid sequence,
// up to its length: `length` gets the length the lead byte asks for (0 for a
// byte that leads none).
size_t ValidPrefix(std::string_view text, size_t at, size_t& length) {
  length = SequenceLengthOf(ByteAt(text, at));
  if (length == 0) return 0;
  size_t agreed = 1;
  while (agreed < length && at + agreed < text.size()) {
    uint8_t byte = ByteAt(text, at + agreed);
    bool ok = agreed == 1 ? IsValidSecond(ByteAt(text, at), byte) : IsContinuation(byte);
    if (!ok) break;
    ++agreed;
  }
  return agreed;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
size_t ValidSequenceAt(std::string_view text, size_t at) {
  size_t length = 0;
  return ValidPrefix(text, at, length) == length ? length : 0;
}

char32_t CodePointOf(std::string_view text, size_t at, size_t length) {
  uint8_t lead = ByteAt(text, at);
  char32_t code = length == 1   ? lead
                  : length == 2 ? lead & 0x1F
                  : length == 3 ? lead & 0x0F
                                : lead & 0x07;
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (ByteAt(text, at + i) & 0x3F);
  return code;
}

// The code page 437 byte of a character beyond ASCII, or 0 when there is none.
uint8_t Cp437ByteOf(char32_t code) {
  for (size_t i = 0; i < 128; ++i) {
    if (kCp437High[i] == code) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

}  // namespace

std::string Cp437ToUtf8(unsigned char byte) {
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  char16_t code = kCp437High[byte - 0x80];
  std::string utf8;
  if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | (code >> 6));
  } else {
    utf8 += static_cast<char>(0xE0 | (code >> 12));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  utf8 += static_cast<char>(0x80 | (code & 0x3F));
  return utf8;
}

std::string DosFromHost(std::string_view host) {
  if (IsAscii(host)) return std::string(host);
  std::string text;
  text.reserve(host.size());
  // What the last byte written asks of the next character: after a CR a byte
  // of 0x80 or above would read as an escape, and after an escaped lone byte
  // that may lead a sequence a byte of 0x80 to 0xBF would read as its
  // continuation. Such a character is escaped in its turn.
  bool afterCr = false, afterLoneLead = false;
  size_t at = 0;
  while (at < host.size()) {
    size_t length = ValidSequenceAt(host, at);
    if (length == 0) {
      uint8_t lone = ByteAt(host, at);
      text += kEscape;
      text += static_cast<char>(lone);
      afterCr = false;
      afterLoneLead = SequenceLengthOf(lone) > 1;
      ++at;
      continue;
    }
    if (length == 1) {
      text += host[at];
      afterCr = host[at] == kEscape;
      afterLoneLead = false;
      ++at;
      continue;
    }
    uint8_t byte = Cp437ByteOf(CodePointOf(host, at, length));
    if (byte == 0 || afterCr || (afterLoneLead && byte <= 0xBF)) {
      text += kEscape;
      text.append(host.substr(at, length));
    } else {
      text += static_cast<char>(byte);
    }
    afterCr = afterLoneLead = false;
    at += length;
  }
  return text;
}

std::string HostFromDos(std::string_view text, bool consoleLineEnds) {
  std::string host;
  host.reserve(text.size() + text.size() / 2);
  size_t at = 0;
  while (at < text.size()) {
    uint8_t byte = ByteAt(text, at);
    if (size_t length = byte == kEscape ? CharacterLengthAt(text, at) : 1; length > 1) {
      host.append(text.substr(at + 1, length - 1));
      at += length;
      continue;
    }
    if (byte == kEscape && consoleLineEnds && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
      continue;
    }
    if (byte < 0x80) {
      host += static_cast<char>(byte);
    } else {
      host += Cp437ToUtf8(byte);
    }
    ++at;
  }
  return host;
}

size_t CharacterLengthAt(std::string_view text, size_t at) {
  if (ByteAt(text, at) != kEscape || at + 1 >= text.size() || ByteAt(text, at + 1) < 0x80) return 1;
  return 1 + std::max<size_t>(ValidSequenceAt(text, at + 1), 1);
}

size_t UnfinishedEscapeLength(std::string_view text) {
  size_t cr = text.find_last_of(kEscape);
  if (cr == std::string_view::npos || text.size() - cr > 4) return 0;
  if (cr + 1 == text.size()) return 1;
  size_t length = 0;
  size_t agreed = ValidPrefix(text, cr + 1, length);
  bool waiting = length > 1 && agreed == text.size() - cr - 1 && agreed < length;
  return waiting ? text.size() - cr : 0;
}

}  // namespace qv

// Code page 437, the character set the programs work in, and the host's
// names and typed text (UTF-8) translated to it and back. Inside, a name reads
// as DOS would have shown it: "é" is the byte 0x82, so a name's characters
// show and compare as the programs expect, while their own bytes (the bullet
// 0xFE, the angle quotes, help pages) stay as they are.
//
// A host character that code page 437 lacks (Cyrillic, most of Greek, CJK),
// and a byte that is no part of valid UTF-8, travel escaped: a CR (0x0D)
// followed by the character's own UTF-8 bytes, or by the lone byte. The
// programs never write a CR before a byte of 0x80 or above themselves, and
// nothing they do to a name (upper-casing a to z, trimming blanks, finding
// the separators ":", "\" and "/") touches such bytes, so the way back to the
// host gives the name exactly as it came: the right file is found and the
// console shows it as the host spells it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Program text for host text: every byte string comes back unchanged through
// DosFromHost and then HostFromDos.
std::string DosFromHost(std::string_view host);

// Host text (UTF-8) for program text; with `consoleLineEnds`, CR LF becomes
// LF as a terminal expects.
std::string HostFromDos(std::string_view text, bool consoleLineEnds = false);

// How many bytes at the end of `text` may be the start of an escape whose
// rest is still to come (a CR, or a CR and part of a UTF-8 sequence).
size_t UnfinishedEscapeLength(std::string_view text);

// The length of the character at `at` of program text: 1, or for an escaped
// host character the CR and the bytes that follow it.
size_t CharacterLengthAt(std::string_view text, size_t at);

// True when every byte is ASCII: such a text is the same in both forms.
inline bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The UTF-8 form of a code page 437 byte.
std::string Cp437ToUtf8(unsigned char byte);

}  // namespace qv

// The page converter: one help page's bytes, with their markup codes, turned
// into plain text lines with CR LF ends, introduced by "### ". A line marked
// as a heading is underlined by the line after it.
#pragma once

#include <cstdint>

#include "platform/byte_buffer.h"

namespace qv::glossary {

// Markup codes of help page text.
namespace markup {
inline constexpr uint8_t kSkip2 = 0x01;  // with the 2 bytes after it
inline constexpr uint8_t kHeading = 0x02;
inline constexpr uint8_t kDropped03 = 0x03;
inline constexpr uint8_t kDropped05 = 0x05;
inline constexpr uint8_t kSkip6 = 0x07;  // with the 6 bytes after it
inline constexpr uint8_t kLineEnd = 0x0A;
inline constexpr uint8_t kLiteral = 0x0B;  // the next byte as it is
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kDropped10 = 0x10;
inline constexpr uint8_t kCrossReference = 0x11;
inline constexpr uint8_t kTab = 0x14;
inline constexpr uint8_t kArrowUp = 0x18;
inline constexpr uint8_t kArrowDown = 0x19;
inline constexpr uint8_t kSpace = 0x20;
inline constexpr uint8_t kSymbol9C = 0x9C;
inline constexpr uint8_t kSymbol9D = 0x9D;
inline constexpr uint8_t kSymbol9E = 0x9E;
inline constexpr uint8_t kSymbol9F = 0x9F;
inline constexpr uint8_t kRegistered = 0xA9;
inline constexpr uint8_t kTrademark = 0xAA;
inline constexpr uint8_t kPointLeft = 0xDD;
inline constexpr uint8_t kPointRight = 0xDE;
// A cross reference with a prefix has ":" as the third byte after 0x11.
inline constexpr size_t kPrefixColumn = 2;
inline constexpr size_t kReferenceLength = 5;
inline constexpr size_t kPrefixedReferenceLength = 8;
}  // namespace markup

// Appends the text of one page as the glossary holds it to `text`: "### ",
// the converted lines, and two line ends after the last byte. Never reads
// past `size` bytes.
void ConvertPage(const uint8_t* data, uint16_t size, ByteBuffer& text);

}  // namespace qv::glossary

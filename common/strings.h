// The small routines on texts, DOS path names and the heap that the merger,
// the glossary and the registrar share: appending, joining and replacing path
// components, trimming, upper-casing, a file-exists test, heap texts and
// zero-filled blocks.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace qv {

// Appends `c`; a text that already has 255 characters stays unchanged.
void AppendChar(Text& text, char c);
// ":", "\" and "/".
bool IsPathSeparator(char c);
// Replaces the last component of `path` (at most 79 characters) by the first
// 79 characters of `name`; an empty name leaves the directory with its
// closing separator.
void ReplaceFileName(Text& path, const Text& name);
// True when a file of that name (up to a NUL) exists that is
// neither a directory nor a volume label. Every failure counts as absent.
bool FileExists(FileSystem& files, const Text& name);
// The file name as DOS sees it: the text up to its first NUL.
std::string_view DosName(const Text& name);

// Removes spaces (only the character 32) at the end, then at the start.
void TrimSpaces(Text& text);
Text Trimmed(const Text& text);
// The same over a view: the part of `text` without spaces at either end.
std::string_view TrimmedSpaces(std::string_view text);

// NUL, tab and space.
bool IsBlank(char c);
inline constexpr uint16_t kTrimStart = 1;
inline constexpr uint16_t kTrimEnd = 2;
inline constexpr uint16_t kTrimBoth = kTrimStart | kTrimEnd;
// Removes blanks at the start (flag 1) and at the end (flag 2).
void Trim(Text& text, uint16_t sides);

// A copy with "a" to "z" made capitals; every other byte unchanged.
Text UpperCase(const Text& text);

// A heap text: one heap block of length + 1 bytes, the length byte and then
// the characters. The empty text is the null reference.
using HeapText = uint8_t*;

// A heap copy of `text`, or null for the empty text or when memory is short.
HeapText NewString(Heap& heap, std::string_view text);
// Frees the block (with the size its length byte gives); null does nothing.
void DisposeString(Heap& heap, HeapText text);
// The text a heap text holds; null is the empty text.
Text TextOf(HeapText text);

// A block of `size` bytes, all 0, or null when memory is short. Never ends
// the program. The owner frees it with heap.Free(block, size).
void* AllocateZeroed(Heap& heap, uint16_t size);

}  // namespace qv

/*
 * Edits bounded texts in place or through views, and moves them to and from heap blocks that carry
 * their own length. The trimming functions find the surviving range by index before they copy or
 * cut anything. The heap functions depend on the length byte in front of the characters: it alone
 * tells how much to read back or to free.
 */
#include "common/strings.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/dos_error.h"

namespace qv {
namespace {

constexpr size_t kShortPathLength = 79;

}  // namespace

void AppendChar(Text& text, char c) { text.Append(std::string_view(&c, 1)); }

bool IsPathSeparator(char c) { return c == ':' || c == '\\' || c == '/'; }

void ReplaceFileName(Text& path, const Text& name) {
  size_t keep = path.length();
  while (keep > 0 && !IsPathSeparator(path[keep - 1])) --keep;
  path.Cut(keep);
  // The second argument bounds the whole path and not the name: after the directory "D\" only 77
  // characters of a longer name fit.
  path.Append(name.view().substr(0, kShortPathLength), kShortPathLength);
}

std::string_view DosName(const Text& name) {
  std::string_view chars = name.view();
  // Without a NUL, find gives npos and substr keeps the whole name. The result is a view into
  // `name`, which must outlive it.
  return chars.substr(0, chars.find('\0'));
}

bool FileExists(FileSystem& files, const Text& name) {
  // A NUL ends the name as DOS sees it. DOS looked at the first 80
  // characters only; on this host that would look up another file, so the
  // whole text counts.
  return IsExistingFile(files, DosName(name));
}

// The new Text copies the characters before the assignment replaces those the view points to.
void TrimSpaces(Text& text) { text = Text(TrimmedSpaces(text.view())); }

Text Trimmed(const Text& text) { return Text(TrimmedSpaces(text.view())); }

std::string_view TrimmedSpaces(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t start = 0;
  while (start < end && text[start] == ' ') ++start;
  return text.substr(start, end - start);
}

bool IsBlank(char c) { return c == '\0' || c == '\t' || c == ' '; }

void Trim(Text& text, uint16_t sides) {
  if ((sides & kTrimStart) != 0) {
    size_t start = 0;
    while (start < text.length() && IsBlank(text[start])) ++start;
    text.DropFront(start);
  }
  if ((sides & kTrimEnd) != 0) {
    size_t end = text.length();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    text.Cut(end);
  }
}

Text UpperCase(const Text& text) { return Text(AsciiUpperCase(text.view())); }

HeapText NewString(Heap& heap, std::string_view text) {
  // At most 255 characters, so that the count fits the length byte.
  text = text.substr(0, Text::kMaxLength);
  if (text.empty()) return nullptr;
  // Every byte of the block is written below: no zero-filling first.
  auto* block = static_cast<HeapText>(heap.Allocate(text.length() + 1));
  if (block == nullptr) return nullptr;
  block[0] = static_cast<uint8_t>(text.length());
  std::memcpy(block + 1, text.data(), text.length());
  return block;
}

void DisposeString(Heap& heap, HeapText text) {
  if (text != nullptr) heap.Free(text, static_cast<size_t>(text[0]) + 1);
}

Text TextOf(HeapText text) {
  if (text == nullptr) return {};
  return Text(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

void* AllocateZeroed(Heap& heap, uint16_t size) {
  // A request larger than any free block is answered here, before Allocate is asked.
  if (heap.LargestFreeBlock() < size) return nullptr;
  void* block = heap.Allocate(size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

}  // namespace qv

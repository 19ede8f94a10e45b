// The help menu, page 12345: up to 20 lines that each name an output file,
// the pages to take and how to take them, shown with the letters a to t, and
// the choice of one of them by its letter.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text.h"
#include "glossary/resource_file.h"
#include "platform/process.h"

namespace qv::glossary {

inline constexpr int16_t kMenuPage = 12345;
inline constexpr size_t kMaxMenuEntries = 20;
inline constexpr size_t kMaxOutputName = 20;
inline constexpr int16_t kNoLastPage = 32767;
inline constexpr char kIndexEntry = 'g';
inline constexpr char kTreeEntry = 't';

struct MenuEntry {
  int16_t startPage = 0;
  int16_t headerPage = 0;  // 0 or less: no header page
  int16_t lastPage = kNoLastPage;
  char entryType = '\0';  // '\0' when the line ends before it
  Text outputName;
};

// Applies the menu line layout to one line of the menu page: removes the
// start field and, for an entry (taken while `entries` holds fewer than 20),
// its other fields, and records the entry. Returns the text to show, with the
// entry's letter in front.
Text ProcessMenuLine(const Text& line, std::vector<MenuEntry>& entries);

// Whether an answer (trimmed and upper-cased) picks one of `count` entries.
bool IsAcceptedAnswer(const Text& answer, size_t count);

// Shows the menu page and reads answers until one is accepted. Ends the run
// (exit code 0) when the menu has no entry or the input ends first.
MenuEntry ChooseEntry(Host& host, ResourceFile& chain);

}  // namespace qv::glossary

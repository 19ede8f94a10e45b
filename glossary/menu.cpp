/*
 * Reads the menu page line by line, records an entry for each line that starts with a usable page
 * number, and shows the lines with their letters. ChooseEntry then reads answers until one falls
 * in the range of letters given out. An entry's position in the vector is its letter, so entries
 * must stay in the order they were shown.
 */
#include "glossary/menu.h"

#include "common/strings.h"
#include "glossary/chain_messages.h"
#include "glossary/messages.h"
#include "glossary/page_text.h"
#include "platform/message_text.h"

namespace qv::glossary {
namespace {

constexpr size_t kFieldWidth = 5;
constexpr char kLastPageMark = 'l';

// Removes and returns the first `count` characters (fewer when the line is
// shorter).
std::string_view TakeFront(Text& line, size_t count, std::string& holder) {
  // The result points into `holder`, so it is valid only until the next call with the same holder.
  holder = line.view().substr(0, count);
  line.DropFront(count);
  return holder;
}

// Byte-wise comparison by character codes, as texts compare.
int CompareTexts(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

char EntryLetter(size_t index) { return static_cast<char>('a' + index); }

}  // namespace

// As the first entry, "2000020001l20050tRULES.TXT Rules" gives start 20000, header 20001, last
// page 20050, type t and the name RULES.TXT, and is shown as "(a)  RULES.TXT Rules".
Text ProcessMenuLine(const Text& line, std::vector<MenuEntry>& entries) {
  Text rest = line;
  std::string field;
  std::optional<int16_t> start = ParseNumericField(TakeFront(rest, kFieldWidth, field));
  // The start field is already removed here, so such a line is shown without its first five
  // characters and without a letter.
  if (!start || *start == 0 || entries.size() >= kMaxMenuEntries) return rest;
  MenuEntry entry;
  entry.startPage = *start;
  entry.headerPage = NumericFieldValue(TakeFront(rest, kFieldWidth, field));
  if (!rest.empty() && rest[0] == kLastPageMark) {
    rest.DropFront(1);
    entry.lastPage = NumericFieldValue(TakeFront(rest, kFieldWidth, field));
  }
  if (!rest.empty()) {
    entry.entryType = rest[0];
    rest.DropFront(1);
  }
  // The name runs up to the first space; a name with no space after it is
  // empty (and later refused).
  size_t space = rest.view().find(' ');
  if (space != std::string_view::npos) {
    entry.outputName = Text(rest.view().substr(0, std::min(space, kMaxOutputName)));
  }
  Text shown(std::string("(") + EntryLetter(entries.size()) + ")  ");
  shown.Append(rest);
  entries.push_back(entry);
  return shown;
}

bool IsAcceptedAnswer(const Text& answer, size_t count) {
  if (answer.empty() || count == 0) return false;
  std::string last(1, static_cast<char>('A' + count - 1));
  // Whole texts are compared, not just letters: with three entries "AB" lies between "A" and "C"
  // and is accepted, while "CX" is refused. The first character is therefore always a letter in
  // range, which the index in ChooseEntry relies on.
  return CompareTexts(answer, "A") >= 0 && CompareTexts(answer, last) <= 0;
}

MenuEntry ChooseEntry(Host& host, ResourceFile& chain) {
  std::vector<MenuEntry> entries;
  Text prompt;
  {
    Page menu = PageOrEnd(host, chain, kMenuPage, PageUse::kInPassing);
    PageLines lines(menu.data(), menu.size());
    while (!lines.AtEnd()) {
      prompt = ProcessMenuLine(lines.Next(), entries);
      host.console.Write(prompt);
      // The last line stays open so that the answer is typed behind it. It is also what `prompt`
      // holds after the loop, to be shown again after a refused answer.
      if (!lines.AtEnd()) host.console.WriteLine();
    }
  }
  // The leading line end closes that open last line.
  if (entries.empty()) Halt(0, "\r\n" + std::string(messages::kNoEntries) + "\r\n");
  for (;;) {
    std::string line;
    if (!host.console.ReadLine(line)) {
      Halt(0, "\r\n" + std::string(messages::kNoneChosen) + "\r\n");
    }
    Text answer(line);
    Trim(answer, kTrimBoth);
    answer = UpperCase(answer);
    if (IsAcceptedAnswer(answer, entries.size())) return entries[answer[0] - 'A'];
    host.console.Write(prompt);
  }
}

}  // namespace qv::glossary

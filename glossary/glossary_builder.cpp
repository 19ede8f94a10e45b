#include "glossary/glossary_builder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "glossary/chain_messages.h"
#include "glossary/messages.h"
#include "glossary/page_converter.h"
#include "glossary/page_text.h"
#include "platform/message_text.h"

namespace qv::glossary {
namespace {

constexpr size_t kMaxListedPages = 1000;
constexpr int32_t kIndexRange = 1000;
constexpr size_t kSectionSkip = 5;
constexpr size_t kReferenceDigits = 5;

// One glossary being made from the chosen menu entry.
class Glossary {
 public:
  Glossary(Host& host, ResourceFile& chain, const MenuEntry& entry, GlossaryOutput& output)
      : host_(host), chain_(chain), entry_(entry), output_(output) {}

  void WriteHeader() {
    if (entry_.headerPage <= 0) return;
    Page page = Load(entry_.headerPage, PageUse::kInPassing);
    PageLines lines(page.data(), page.size());
    while (!lines.AtEnd()) output_.WriteLine(lines.Next());
  }

  void WriteIndexEntry() {
    // Kept: the pages it lists are loaded while it is read.
    Page page = Load(entry_.startPage, PageUse::kKept);
    output_.Say(". Converting...\r\n");
    PageLines lines(page.data(), page.size());
    std::string scratch;
    while (!lines.AtEnd()) ProcessIndexLine(lines.Next(scratch));
  }

  void WriteTreeEntry() {
    output_.Say(". Scanning...\r\n");
    pages_ = {entry_.startPage};
    List(entry_.startPage);
    for (size_t i = 0; i < pages_.size(); ++i) ScanPage(pages_[i]);
    output_.Say(". Sorting...\r\n");
    SortPages();
    output_.Say(". Writing...\r\n");
    for (int16_t page : pages_) WritePage(page);
  }

 private:
  // A page that cannot be loaded ends the run with the glossary as far as it
  // got: what was written is moved into place.
  Page Load(int16_t number, PageUse use) {
    return PageOrEnd(host_, chain_, number, use, [this] { output_.Close(); });
  }

  void WritePage(int16_t number) {
    Page page = Load(number, PageUse::kInPassing);
    output_.WritePage(page.data(), page.size());
  }

  // An index line, read where the page holds it: "\x11", an optional prefix
  // and ":", then either a section heading (a line holding 0xDE) or the five
  // digits of a page to write.
  void ProcessIndexLine(std::string_view line) {
    if (line.empty() || static_cast<uint8_t>(line[0]) != markup::kCrossReference) return;
    line.remove_prefix(1);
    if (line.size() > markup::kPrefixColumn && line[markup::kPrefixColumn] == ':') {
      line.remove_prefix(3);
    }
    if (line.find(static_cast<char>(markup::kPointRight)) != std::string_view::npos) {
      output_.Write("### " + SectionHeading(line).str() + "\r\n\r\n");
      return;
    }
    if (line.size() < kReferenceDigits + 1) return;
    int16_t number = 0;
    for (size_t i = 0; i < kReferenceDigits; ++i) {
      // No test that these are digits, as in the index pages' own reading.
      int32_t digit = static_cast<uint8_t>(line[i]) - '0';
      number = static_cast<int16_t>(static_cast<uint16_t>(number * 10 + digit));
    }
    if (number >= entry_.startPage && number < int32_t{entry_.startPage} + kIndexRange) {
      WritePage(number);
    }
  }

  static Text SectionHeading(std::string_view line) {
    line.remove_prefix(std::min(kSectionSkip, line.size()));
    std::string text(line);
    for (size_t i = text.size(); i-- > 0;) {
      auto c = static_cast<uint8_t>(text[i]);
      if (c < 0x20) {
        text.erase(i, 1);
      } else if (c == markup::kPointRight) {
        text.replace(i, 1, "->");
        if (text.size() > Text::kMaxLength) text.resize(Text::kMaxLength);
      }
    }
    return Text(text);
  }

  void ScanPage(int16_t number) {
    Page page = Load(number, PageUse::kInPassing);
    PageLines lines(page.data(), page.size());
    std::string scratch;
    // Only the lines that hold a reference mark are read.
    for (lines.SkipToLineWith(markup::kCrossReference); !lines.AtEnd();
         lines.SkipToLineWith(markup::kCrossReference)) {
      // The rest of the line after each reference mark, in place.
      std::string_view line = lines.Next(scratch);
      for (size_t mark; (mark = line.find(static_cast<char>(markup::kCrossReference))) !=
                        std::string_view::npos;) {
        line.remove_prefix(mark + 1);
        if (line.size() > markup::kPrefixColumn && line[markup::kPrefixColumn] == ':') {
          line.remove_prefix(3);
        }
        std::string_view digits = line.substr(0, kReferenceDigits);
        if (std::optional<int16_t> target = ParseNumericField(digits)) {
          AddPage(*target);
        } else {
          output_.Say(Filled(messages::kInvalidCrossReference, {std::to_string(number), digits}) +
                      "\r\n");
        }
      }
    }
  }

  void AddPage(int16_t number) {
    if (pages_.size() >= kMaxListedPages) return;
    if (number < entry_.startPage || number > entry_.lastPage) return;
    if (Listed(number)) return;
    List(number);
    pages_.push_back(number);
  }

  // The listed pages, read off their bits in number order: the order a sort
  // of pages_ gives, since no page is listed twice, without the comparisons.
  void SortPages() {
    pages_.clear();
    constexpr size_t kWords = std::tuple_size_v<decltype(listed_)>;
    for (size_t i = 0; i < kWords; ++i) {
      // From the word of -32768 on: the pages below 0 come first.
      size_t word = (i + kWords / 2) % kWords;
      for (uint64_t bits = listed_[word]; bits != 0; bits &= bits - 1) {
        size_t bit = word * 64 + static_cast<size_t>(std::countr_zero(bits));
        pages_.push_back(static_cast<int16_t>(static_cast<uint16_t>(bit)));
      }
    }
  }

  bool Listed(int16_t number) const {
    auto bit = static_cast<uint16_t>(number);
    return (listed_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  void List(int16_t number) {
    auto bit = static_cast<uint16_t>(number);
    listed_[bit / 64] |= uint64_t{1} << (bit % 64);
  }

  Host& host_;
  ResourceFile& chain_;
  const MenuEntry& entry_;
  GlossaryOutput& output_;
  std::vector<int16_t> pages_;  // in the order found, until sorted
  // A bit for each page number as a 16-bit word: the pages in pages_.
  std::array<uint64_t, 65536 / 64> listed_{};
};

}  // namespace

void WriteEntry(Host& host, ResourceFile& chain, const MenuEntry& entry, GlossaryOutput& output) {
  Glossary glossary(host, chain, entry, output);
  glossary.WriteHeader();
  switch (entry.entryType) {
    case kIndexEntry:
      glossary.WriteIndexEntry();
      break;
    case kTreeEntry:
      glossary.WriteTreeEntry();
      break;
    default: {
      std::string type = entry.entryType == '\0' ? "" : std::string(1, entry.entryType);
      output.Say(Filled(messages::kInvalidEntryType, {type}) + "\r\n");
    }
  }
}

}  // namespace qv::glossary

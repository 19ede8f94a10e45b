// Reading page text: lines, numeric fields, menu lines, answers, and the page
// converter at the end of a page.
#include "glossary/page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glossary/fixture/resource_fixture.h"
#include "glossary/menu.h"
#include "glossary/page_converter.h"

namespace qv::glossary {
namespace {

// Tests AtEnd before each Next, so the result has no line beyond the end. The reader points into
// page, which outlives it here, and the result holds copies.
std::vector<std::string> LinesOf(const std::string& page) {
  PageLines lines(reinterpret_cast<const uint8_t*>(page.data()),
                  static_cast<uint16_t>(page.size()));
  std::vector<std::string> result;
  while (!lines.AtEnd()) result.push_back(lines.Next().str());
  return result;
}

// The page in a block of exactly its size, as the resource reader loads it,
// so that a sanitizer build sees a read of a single byte past its end.
std::string Convert(const std::string& page) {
  auto block = std::make_unique<uint8_t[]>(page.size());
  std::memcpy(block.get(), page.data(), page.size());
  ByteBuffer text;
  ConvertPage(block.get(), static_cast<uint16_t>(page.size()), text);
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

TEST(PageLines, SplitsAtLineFeedsDroppingCarriageReturnsAndLongTails) {
  using Lines = std::vector<std::string>;
  // An empty page has no lines at all, not one empty line.
  EXPECT_EQ(LinesOf(""), Lines{});
  EXPECT_EQ(LinesOf("a\r\nb"), (Lines{"a", "b"}));
  // The LF after b ends that line and starts no further one, while the two LFs in a row give an
  // empty line.
  EXPECT_EQ(LinesOf("a\n\nb\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(LinesOf("x\ry\rz\n"), (Lines{"xyz"}));
  // Of the 300 characters 255 are kept; the other 45 go with the LF, so "next" is still a line of
  // its own.
  EXPECT_EQ(LinesOf(std::string(300, 'q') + "\nnext"), (Lines{std::string(255, 'q'), "next"}));
}

// The lines that hold a mark, as SkipToLineWith finds them one after another.
std::vector<std::string> LinesWithMark(const std::string& page) {
  PageLines lines(reinterpret_cast<const uint8_t*>(page.data()),
                  static_cast<uint16_t>(page.size()));
  std::vector<std::string> result;
  std::string scratch;
  for (lines.SkipToLineWith('#'); !lines.AtEnd(); lines.SkipToLineWith('#')) {
    result.emplace_back(lines.Next(scratch));
  }
  return result;
}

TEST(PageLines, SkipsToTheLinesThatHoldAMarkWholeAsNextGivesThem) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(LinesWithMark(""), Lines{});
  EXPECT_EQ(LinesWithMark("a\nb\n"), Lines{});
  EXPECT_EQ(LinesWithMark("#a\nb\nc#d\r\n\nx#"), (Lines{"#a", "c#d", "x#"}));
  EXPECT_EQ(LinesWithMark("a#\n#b#\n"), (Lines{"a#", "#b#"}));
  // A mark past the 255 characters kept still finds its line, cut as Next cuts it.
  EXPECT_EQ(LinesWithMark(std::string(300, 'q') + "#\nz#"), (Lines{std::string(255, 'q'), "z#"}));
}

TEST(NumericField, ReadsDecimalAndHexadecimalFieldsAndRejectsTheRest) {
  struct Case {
    const char* field;
    std::optional<int16_t> value;
  };
  // The value wraps to its low 16 bits: 99999 is 0x1869F, 0x869F is kept, and 34463 - 65536 gives
  // -31073. Spaces are allowed in front but not behind, and a tab does not count as a space.
  const Case cases[] = {
      {"01000", 1000},        {"  123", 123},           {"+0042", 42},
      {"-0042", -42},         {"$7FFF", 32767},         {"$ffff", -1},
      {"-$10", -16},          {"99999", -31073},        {"12345", 12345},
      {"123 ", std::nullopt}, {"", std::nullopt},       {"   ", std::nullopt},
      {"-", std::nullopt},    {"$", std::nullopt},      {"12a45", std::nullopt},
      {"$12G", std::nullopt}, {"\t1234", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumericField(c.field), c.value) << c.field;
}

TEST(MenuLine, EntryLinesGiveTheirFieldsAndOtherLinesLoseFiveCharacters) {
  std::vector<MenuEntry> entries;
  EXPECT_EQ(ProcessMenuLine(Text("01000"
                                 "00000"
                                 "tTREE.TXT All ships"),
                            entries)
                .str(),
            "(a)  TREE.TXT All ships");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].startPage, 1000);
  EXPECT_EQ(entries[0].headerPage, 0);
  // Without an "l" field the last page is the largest signed 16-bit number.
  EXPECT_EQ(entries[0].lastPage, 32767);
  EXPECT_EQ(entries[0].entryType, 't');
  EXPECT_EQ(entries[0].outputName.str(), "TREE.TXT");

  EXPECT_EQ(ProcessMenuLine(Text("00200"
                                 "00300"
                                 "l00250"
                                 "gIDX.TXT x"),
                            entries)
                .str(),
            "(b)  IDX.TXT x");
  // The optional "l00250" between the header page and the type sets the last page.
  EXPECT_EQ(entries[1].lastPage, 250);
  EXPECT_EQ(entries[1].entryType, 'g');

  // Not entries: the number 0, not a number, a short line.
  EXPECT_EQ(ProcessMenuLine(Text("00000Choose one: "), entries).str(), "Choose one: ");
  EXPECT_EQ(ProcessMenuLine(Text("=====Heading"), entries).str(), "Heading");
  // Losing five characters leaves nothing of a line of three.
  EXPECT_EQ(ProcessMenuLine(Text("abc"), entries).str(), "");
  EXPECT_EQ(entries.size(), 2u);

  // A name without a space after it is empty; a long name is cut at 20.
  ProcessMenuLine(Text("00001"
                       "00000"
                       "tNOSPACE"),
                  entries);
  EXPECT_EQ(entries[2].outputName.str(), "");
  ProcessMenuLine(Text("00001"
                       "00000"
                       "t" +
                       std::string(25, 'N') + " d"),
                  entries);
  EXPECT_EQ(entries[3].outputName.str(), std::string(20, 'N'));
  // A line that ends before the type.
  ProcessMenuLine(Text("00001"
                       "00002"),
                  entries);
  EXPECT_EQ(entries[4].entryType, '\0');
}

TEST(MenuLine, TwentyFirstEntryLineIsPlainText) {
  std::vector<MenuEntry> entries;
  for (int i = 0; i < 20; ++i)
    ProcessMenuLine(Text(resource_fixture::MenuLine(1, 0, 't', "N", "d")), entries);
  // The line loses its first five characters, "00001", as plain text does, and shows the rest of
  // its fields as they stand.
  EXPECT_EQ(ProcessMenuLine(Text(resource_fixture::MenuLine(1, 0, 't', "N", "d")), entries).str(),
            "00000tN d");
  EXPECT_EQ(entries.size(), 20u);
}

TEST(Answer, AcceptsTheLettersOfTheEntriesAsStringsCompare) {
  struct Case {
    const char* answer;
    bool accepted;
  };
  // With three entries the answer must lie between "A" and "C" as strings: "BXY" sorts before "C"
  // and passes, "CA" sorts after it and fails.
  const Case cases[] = {{"A", true},  {"B", true}, {"C", true},  {"BXY", true}, {"CA", false},
                        {"D", false}, {"", false}, {"@", false}, {"1", false},  {"\xC1", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsAcceptedAnswer(Text(c.answer), 3), c.accepted) << c.answer;
  EXPECT_FALSE(IsAcceptedAnswer(Text("A"), 0));
}

TEST(PageConverter, CodesAtTheEndOfThePageNeverReadPastIt) {
  struct Case {
    std::string page;
    std::string text;
  };
  // A code whose bytes are cut off by the page end gives no output. "12:4567" is one byte short of
  // the 8 of a prefixed reference, while "12:45678b" has them all and shows b. The literals are
  // split after \x11 because a digit right behind it would join the hexadecimal escape.
  const Case cases[] = {
      {"a\x01", "### a"},
      {"a\x07", "### a"},
      {"a\x11", "### a"},
      {"a\x11"
       "1",
       "### a"},
      {"a\x11"
       "12:4567",
       "### a"},
      {"a\x01x", "### a"},
      {"a\x07xyz", "### a"},
      {"a\x0B", "### a"},
      {"a\x14", "### a"},
      {"a\x11"
       "12",
       "### a"},
      {"a\x11"
       "12:4",
       "### a"},
      {"a\x11"
       "12:45678b",
       "### ab"},
      {"a\x11"
       "12345b",
       "### ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.page), c.text + "\r\n\r\n") << c.page;
  }
}

// On the line under a heading every space before the heading's width becomes
// "-", and the space at exactly that width (the first column past it) stays a
// space, whether it comes alone, ends a run of spaces or follows a word.
TEST(PageConverter, TheUnderlineEndsAtTheHeadingsWidth) {
  struct Case {
    std::string page;
    std::string text;
  };
  const Case cases[] = {
      // "### Title" is 9 columns wide.
      {"\x02Title\nabcdefghi j", "### Title\r\nabcdefghi j"},
      {"\x02Title\nab        x", "### Title\r\nab------- x"},
      {"\x02Title\n          x", "### Title\r\n--------- x"},
      {"\x02Title\nabcdefgh  x", "### Title\r\nabcdefgh- x"},
      // A heading further down is as wide as its own line.
      {"top\n\x02Head\nabcd e", "### top\r\nHead\r\nabcd e"},
      {"top\n\x02Head\nab   e", "### top\r\nHead\r\nab-- e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.page), c.text + "\r\n\r\n") << c.page;
  }
}

}  // namespace
}  // namespace qv::glossary

// The manual page against the program: every line that the options add to a
// run, checksum errors included, is either a count line or one of the
// messages that the page lists, and the page says which options bring it.
#include "tests/support/manual_page.h"

#include <gtest/gtest.h>

#include <regex>

#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::ResultContents;

std::string RegexQuoted(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  // `$&` is the matched character, put back behind a backslash: `(off` becomes `\(off`.
  return std::regex_replace(text, special, R"(\$&)");
}

// The messages of the page's MESSAGES section as patterns: the tag of each
// entry, its italic words standing for any text.
std::vector<std::regex> ListedMessages(const std::string& page) {
  std::vector<std::regex> messages;
  for (const std::string& line : EntryTagLines(page, "MESSAGES")) {
    std::string macro = line.substr(0, line.find(' '));
    if (macro != ".B" && macro != ".BI" && macro != ".IB") continue;
    std::vector<std::string> arguments = MacroArguments(line);
    std::string pattern;
    bool italic = macro == ".IB";
    for (const std::string& argument : arguments) {
      if (macro == ".B") {
        if (!pattern.empty()) pattern += ' ';
        pattern += RegexQuoted(Unescaped(argument));
        continue;
      }
      pattern += italic ? std::string(".+") : RegexQuoted(Unescaped(argument));
      italic = !italic;
    }
    messages.emplace_back(pattern);
  }
  return messages;
}

// One run with its options and result file; `line` proves that the case really brought out the
// message it is meant to check.
struct Case {
  std::vector<std::string> args;
  bool winplan;
  int32_t planetChecksumError;
  std::string line;  // one of the lines the run prints
};

TEST(QvsplitManualPage, ListsEveryLineThatTheOptionsAdd) {
  std::optional<std::string> page = ReadFile(QV_SOURCE_DIR "/man/qvsplit.1");
  ASSERT_TRUE(page.has_value());
  std::vector<std::regex> listed = ListedMessages(*page);
  ASSERT_FALSE(listed.empty());
  const Case cases[] = {
      {{"/x"}, false, 3, "ERROR: Checksum error in planets."},
      {{"/f"}, false, 3, "WARNING: Ignoring checksum error in planets (off by 3)."},
      {{"/f", "/x"}, false, -3, "WARNING: Ignoring checksum error in planets (off by -3)."},
      {{"/x", "/t"}, true, 0, "   2 contacts in TARGETx.EXT"},
  };
  // The whole line must match, so the capitals and the dot in "   2 contacts in TARGETx.EXT" keep
  // it from passing as a count line, and the page has to list it.
  const std::regex countLine(R"( *\d+ [a-z ]+)");
  const std::regex fixedLine(R"(VGAP Result file unpacker v1\.6.*|Unpacking PLAYER1\.RST:|)"
                             R"(Erasing PLAYER1\.RST|1 RST file unpacked\.|)");
  for (const Case& c : cases) {
    Game game;
    ResultContents contents = result_fixture::SampleResult(c.winplan);
    contents.planetChecksumError = c.planetChecksumError;
    // The two extra targets go with the 2 contacts in the expected line.
    if (c.winplan) {
      contents.targetSignature = "1120";
      contents.additionalTargets = {result_fixture::Target(70), result_fixture::Target(71)};
    }
    game.PutResult(1, contents);
    RunResult run = game.Run(c.args);
    // The line feeds on both sides demand a complete line, not part of a longer one.
    EXPECT_NE(run.output.find("\n" + c.line + "\n"), std::string::npos) << run.output;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
      if (std::regex_match(line, fixedLine) || std::regex_match(line, countLine)) continue;
      bool found = false;
      for (const std::regex& message : listed) found = found || std::regex_match(line, message);
      EXPECT_TRUE(found) << "the manual page does not list \"" << line << "\"";
    }
  }
}

}  // namespace
}  // namespace qv::testing

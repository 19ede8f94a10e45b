// Each program's option table and message texts against its manual page:
// every option of the table has its entry in the page's OPTIONS section, and
// the page describes no option letter that the table lacks; every message
// text of the program is in the page's MESSAGES section, and the page lists
// no message that the program lacks. Likewise the options that the sample
// game generator's help lists.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cleaner/command_line.h"
#include "cleaner/messages.h"
#include "glossary/messages.h"
#include "merger/command_line.h"
#include "merger/messages.h"
#include "platform/ascii.h"
#include "registrar/messages.h"
#include "tests/support/manual_page.h"
#include "tests/support/test_support.h"
#include "unpacker/command_line.h"
#include "unpacker/messages.h"

namespace qv {
namespace {

// The option letters of the page's entries, upper-cased: a tag of one letter,
// after a "-" or "/" where the page writes one.
std::set<char> LettersOfThePage(const std::string& page) {
  std::set<char> letters;
  for (std::string tag : testing::OptionTags(page)) {
    if (!tag.empty() && (tag[0] == '/' || tag[0] == '-')) tag.erase(0, 1);
    if (tag.size() == 1 && tag != "?") letters.insert(AsciiUpper(tag[0]));
  }
  return letters;
}

TEST(ManualPages, ListEveryOptionOfTheProgramsTableAndNoOther) {
  struct Case {
    const char* program;
    std::string letters;
  };
  const Case cases[] = {
      {"qvsplit", unpacker::OptionLetters()},
      {"qvfuse", merger::OptionLetters()},
      {"qvclean", cleaner::OptionLetters()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::optional<std::string> page =
        testing::ReadFile(QV_SOURCE_DIR "/man/" + std::string(c.program) + ".1");
    ASSERT_TRUE(page.has_value());
    ASSERT_FALSE(c.letters.empty());
    EXPECT_EQ(LettersOfThePage(*page), std::set<char>(c.letters.begin(), c.letters.end()));
  }
}

TEST(ManualPages, ListEveryOptionOfTheSampleGameGeneratorsHelpAndNoOther) {
  testing::TempDir dir;
  testing::RunResult help =
      testing::RunExecutable(testing::ProgramPath("qvsample"), {"--help"}, dir.path());
  ASSERT_EQ(help.exitCode, 0);
  static const std::regex option(R"(\n  (--[a-z-]+))");
  std::vector<std::string> listed;
  for (std::sregex_iterator at(help.output.begin(), help.output.end(), option), end; at != end;
       ++at) {
    listed.push_back((*at)[1]);
  }
  std::optional<std::string> page = testing::ReadFile(QV_SOURCE_DIR "/man/qvsample.1");
  ASSERT_TRUE(page.has_value());
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(testing::OptionTags(*page), listed);
}

// The first line of each text: a page lists a message of several lines by it.
std::set<std::string> FirstLines(std::span<const std::string_view> texts) {
  std::set<std::string> lines;
  for (std::string_view text : texts) lines.emplace(text.substr(0, text.find("\r\n")));
  return lines;
}

TEST(ManualPages, ListEveryMessageOfTheProgramAndNoOther) {
  struct Case {
    const char* program;
    std::span<const std::string_view> messages;
  };
  const Case cases[] = {
      {"qvclean", cleaner::messages::kAll},   {"qvenrol", registrar::messages::kAll},
      {"qvtopics", glossary::messages::kAll}, {"qvfuse", merger::messages::kAll},
      {"qvsplit", unpacker::messages::kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::optional<std::string> page =
        testing::ReadFile(QV_SOURCE_DIR "/man/" + std::string(c.program) + ".1");
    ASSERT_TRUE(page.has_value());
    std::vector<std::string> listed = testing::MessageTexts(*page);
    std::set<std::string> onThePage(listed.begin(), listed.end());
    std::set<std::string> ofTheProgram = FirstLines(c.messages);
    EXPECT_EQ(onThePage.size(), listed.size()) << "a message listed twice";
    for (const std::string& text : onThePage) {
      EXPECT_TRUE(ofTheProgram.contains(text)) << "the page lists \"" << text << "\"";
    }
    for (const std::string& text : ofTheProgram) {
      EXPECT_TRUE(onThePage.contains(text)) << "the page lacks \"" << text << "\"";
    }
  }
}

}  // namespace
}  // namespace qv
